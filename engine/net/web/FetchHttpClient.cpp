// HTTP through emscripten_fetch: requests in flight, their completion via the main-thread queue.
#include "engine/net/web/FetchHttpClient.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpRequestEvent.h"

namespace tiplow {

namespace {

bool isHttpUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Which client sent each request id; a call-back whose client is gone finds nothing.
std::map<std::uint64_t, FetchHttpClient*>& senders() {
    static std::map<std::uint64_t, FetchHttpClient*> table;
    return table;
}

std::uint64_t nextRequestId() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

FetchHttpClient::FetchHttpClient() : alive_(std::make_shared<bool>(true)) {}

FetchHttpClient::~FetchHttpClient() {
    // The browser may still answer; its call-back then finds no sender and only frees the fetch.
    for (const auto& entry : inFlight_) senders().erase(entry.first);
}

void FetchHttpClient::send(HttpRequest request) {
    reportHttpRequest(request);
    const std::uint64_t id = nextRequestId();
    HttpRequest& kept = inFlight_.emplace(id, std::move(request)).first->second;
    senders()[id] = this;
    if (!isHttpUrl(kept.url)) {
        HttpResponse response;
        response.failed = true;
        response.errorText = "only http:// and https:// URLs are sent";
        complete(id, std::move(response));
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    const bool post = kept.method == HttpRequest::Method::Post;
    std::strcpy(attr.requestMethod, post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = 30000;
    attr.userData = reinterpret_cast<void*>(std::uintptr_t(id));
    attr.onsuccess = &FetchHttpClient::finished;
    attr.onerror = &FetchHttpClient::finished;
    if (post) {
        // `kept` stays in inFlight_ until the answer, so the body outlives the send.
        attr.requestData = kept.body.data();
        attr.requestDataSize = kept.body.size();
    }
    emscripten_fetch(&attr, kept.url.c_str());
}

void FetchHttpClient::finished(emscripten_fetch_t* fetch) {
    const auto id = std::uint64_t(reinterpret_cast<std::uintptr_t>(fetch->userData));
    const auto sender = senders().find(id);
    if (sender != senders().end()) {
        HttpResponse response;
        response.statusCode = long(fetch->status);
        // Status 0: the browser got no answer (refused, time-out, blocked by CORS).
        response.failed = fetch->status == 0;
        if (response.failed) {
            response.errorText = fetch->statusText[0] ? fetch->statusText : "no answer";
        } else if (fetch->data != nullptr && fetch->numBytes > 0) {
            response.body.assign(fetch->data, std::size_t(fetch->numBytes));
        }
        sender->second->complete(id, std::move(response));
    }
    emscripten_fetch_close(fetch);
}

void FetchHttpClient::complete(std::uint64_t id, HttpResponse response) {
    senders().erase(id);
    const auto found = inFlight_.find(id);
    if (found == inFlight_.end()) return;
    // The queued completion owns the request from here on, so its target lives until it ran.
    auto request = std::make_shared<HttpRequest>(std::move(found->second));
    inFlight_.erase(found);
    response.tag = request->tag;
    std::weak_ptr<bool> alive = alive_;
    Engine::get().mainThread().post([alive, request, response = std::move(response)] {
        if (alive.expired()) return;
        if (request->onComplete) request->onComplete(response);
    });
}

}  // namespace tiplow
