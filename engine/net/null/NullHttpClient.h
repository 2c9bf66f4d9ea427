// HTTP backend for platforms without one: every request is reported and then fails.
#pragma once

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequestEvent.h"

namespace tiplow {

class NullHttpClient final : public HttpClient {
public:
    static constexpr const char* kErrorText = "HTTP not supported on this platform";

    void send(HttpRequest request) override {
        reportHttpRequest(request);
        if (!loggedOnce_) {
            log(kErrorText);
            loggedOnce_ = true;
        }
        // Failing on a later frame, not inside send(), keeps callers on the same path as a
        // real answer; the lambda holds the target alive until then.
        Engine::get().mainThread().post([request = std::move(request)]() {
            if (!request.onComplete) return;
            HttpResponse response;
            response.tag = request.tag;
            response.failed = true;
            response.errorText = kErrorText;
            request.onComplete(response);
        });
    }

private:
    bool loggedOnce_ = false;
};

}  // namespace tiplow
