// HTTP backend on libcurl: the worker thread, its transfers and the hand-back of answers.
#include "engine/net/curl/CurlHttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <functional>
#include <unordered_map>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpRequestEvent.h"

namespace tiplow {

struct CurlHttpClient::Waiting {
    struct Entry {
        std::string tag;
        RefPtr<Ref> target;
        std::function<void(const HttpResponse&)> onComplete;
    };
    std::unordered_map<std::uint64_t, Entry> entries;

    void complete(std::uint64_t id, HttpResponse response) {
        auto found = entries.find(id);
        if (found == entries.end()) return;
        // Taken out first: the completion may send a new request and so change the table.
        Entry entry = std::move(found->second);
        entries.erase(found);
        response.tag = entry.tag;
        if (entry.onComplete) entry.onComplete(response);
    }  // the target is released here, after its completion ran
};

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool hasWebScheme(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

struct BodySink {
    std::string text;
    std::size_t cap = 0;
    bool overflowed = false;
};

// Returning less than was given aborts the transfer.
std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* sinkData) {
    auto& sink = *static_cast<BodySink*>(sinkData);
    const std::size_t bytes = size * count;
    if (bytes > sink.cap - sink.text.size()) {
        sink.overflowed = true;
        return 0;
    }
    sink.text.append(data, bytes);
    return bytes;
}

// Non-zero aborts the transfer; libcurl calls this at least once a second, even while waiting.
int checkAbort(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(abort)->load() ? 1 : 0;
}

HttpResponse failure(std::string errorText) {
    HttpResponse response;
    response.failed = true;
    response.errorText = std::move(errorText);
    return response;
}

}  // namespace

CurlHttpClient::CurlHttpClient(CurlHttpOptions options)
    : options_(options), waiting_(std::make_shared<Waiting>()), waitingForWorker_(waiting_) {
    // Reference-counted inside libcurl; paired with the clean-up in the destructor.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    worker_ = std::thread([this] { workerLoop(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    abort_ = true;
    wake_.notify_all();
    worker_.join();
    curl_global_cleanup();
    // waiting_ goes with the client, on the main thread: targets of unfinished requests are
    // released here and answers already queued find nothing to complete.
}

void CurlHttpClient::send(HttpRequest request) {
    reportHttpRequest(request);

    const std::uint64_t id = nextId_++;
    MainThreadQueue& queue = Engine::get().mainThread();
    waiting_->entries.emplace(
        id, Waiting::Entry{request.tag, std::move(request.target), std::move(request.onComplete)});

    const char* refused = nullptr;
    if (!hasWebScheme(request.url)) {
        refused = "unsupported URL (only http:// and https:// are sent)";
    } else if (waiting_->entries.size() > options_.maxWaiting) {
        refused = "too many requests waiting";
    }
    if (refused != nullptr) {
        queue.post([waiting = waitingForWorker_, id, refused] {
            if (auto table = waiting.lock()) table->complete(id, failure(refused));
        });
        return;
    }

    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(
            Job{id, std::move(request.url), request.method, std::move(request.body), &queue});
    }
    wake_.notify_one();
}

void CurlHttpClient::workerLoop() {
    CURL* easy = curl_easy_init();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResponse response = easy ? perform(easy, job) : failure("could not start a transfer");
        if (abort_) break;  // the client is going away: nobody waits for this answer
        job.queue->post([waiting = waitingForWorker_, id = job.id, response = std::move(response)] {
            if (auto table = waiting.lock()) table->complete(id, response);
        });
    }
    if (easy) curl_easy_cleanup(easy);
}

HttpResponse CurlHttpClient::perform(void* handle, const Job& job) {
    CURL* easy = static_cast<CURL*>(handle);
    // One handle for every request keeps the connection cache; reset drops the last options.
    curl_easy_reset(easy);

    BodySink body;
    body.cap = options_.maxBodyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL,
                     1L);  // signals cannot serve time-outs off the main thread
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options_.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    // Refuses an announced length over the cap before any of the body arrives.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &checkAbort);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &abort_);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    if (job.method == HttpRequest::Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(job.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.body.data());  // job outlives the transfer
    }

    const CURLcode result = curl_easy_perform(easy);
    if (result == CURLE_FILESIZE_EXCEEDED || (result == CURLE_WRITE_ERROR && body.overflowed)) {
        std::string text = "answer larger than ";
        text.append(std::to_string(options_.maxBodyBytes)).append(" bytes");
        return failure(std::move(text));
    }
    if (result != CURLE_OK)
        return failure(errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result));

    HttpResponse response;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
    response.body = std::move(body.text);
    return response;
}

}  // namespace tiplow
