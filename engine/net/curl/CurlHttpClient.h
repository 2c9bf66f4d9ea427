// HTTP backend on libcurl: one worker thread sends the requests one after another.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/HttpClient.h"

namespace tiplow {

class MainThreadQueue;

struct CurlHttpOptions {
    std::chrono::milliseconds connectTimeout{10000};
    // Whole exchange, connection included.
    std::chrono::milliseconds totalTimeout{30000};
    // A longer answer fails the request as soon as it is known to be longer; what the game
    // asks for is a few bytes, and a misbehaving server must not fill the memory.
    std::size_t maxBodyBytes = 256 * 1024;
    // Requests sent and not yet completed; beyond it a request fails at once. Against an
    // endpoint that hangs, each request holds the one worker for the whole time-out, and
    // without a bound every screen change would add one more (with the node it keeps alive).
    std::size_t maxWaiting = 16;
};

// Only http:// and https:// URLs are sent; any other completes as failed. Redirects are not
// followed: a 3xx answer is a completed exchange like any other status. An answer whose body
// exceeds the cap completes as failed, with no body.
// Completions run on the main thread when it drains its queue. Destroying the client aborts
// the transfer in flight and drops every completion not yet run (their targets are released).
// Created, used and destroyed on the main thread.
class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(CurlHttpOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void send(HttpRequest request) override;

private:
    struct Waiting;  // completions not yet run, by request id; main thread only

    // What the worker sees of a request: plain data, no reference-counted object, so nothing
    // on the worker touches a count that the main thread also touches.
    struct Job {
        std::uint64_t id = 0;
        std::string url;
        HttpRequest::Method method = HttpRequest::Method::Get;
        std::string body;
        MainThreadQueue* queue = nullptr;
    };

    void workerLoop();
    [[nodiscard]] HttpResponse perform(void* easy, const Job& job);

    const CurlHttpOptions options_;
    std::shared_ptr<Waiting> waiting_;
    std::weak_ptr<Waiting> waitingForWorker_;
    std::uint64_t nextId_ = 1;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;           // guarded by mutex_
    std::atomic<bool> abort_{false};  // read by the transfer in flight, without the lock
    std::thread worker_;
};

}  // namespace tiplow
