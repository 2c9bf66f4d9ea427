// HTTP backend for the browser: the page's own fetch machinery (emscripten_fetch).
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/net/HttpClient.h"

struct emscripten_fetch_t;

namespace tiplow {

// Only http:// and https:// URLs are sent; any other completes as failed. The browser sends
// the request while the page runs its frames; the completion is handed to the main-thread
// queue, so it runs at the start of a later frame like every backend's. A cross-origin
// endpoint must allow the page's origin (CORS), or the request completes as failed with
// status 0. Destroying the client aborts the requests in flight and drops the completions not
// yet run (their targets are released). Main thread only.
class FetchHttpClient final : public HttpClient {
public:
    FetchHttpClient();
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    void send(HttpRequest request) override;

    [[nodiscard]] std::size_t inFlight() const { return inFlight_.size(); }

private:
    static void finished(emscripten_fetch_t* fetch);
    void complete(std::uint64_t id, HttpResponse response);

    // By request id: the browser's call-back carries only the id, which may outlive us.
    std::map<std::uint64_t, HttpRequest> inFlight_;
    std::shared_ptr<bool> alive_;  // queued completions check it before they run
};

}  // namespace tiplow
