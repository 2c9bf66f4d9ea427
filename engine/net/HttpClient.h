// HTTP requests sent off the main thread, completed on it.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"

namespace tiplow {

struct HttpResponse {
    std::string tag;        // the request's tag
    long statusCode = 0;    // HTTP status; 0 when there was no answer
    std::string body;       // raw bytes of the answer
    std::string errorText;  // the client's error text when failed
    bool failed = false;    // no HTTP answer at all (refused, time-out, DNS)
};

struct HttpRequest {
    enum class Method { Get, Post };

    std::string url;
    Method method = Method::Get;
    std::string tag;
    std::string body;  // sent with POST
    // Kept alive until the completion has run, even if its scene was released meanwhile.
    RefPtr<Ref> target;
    std::function<void(const HttpResponse&)> onComplete;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Never blocks. The completion runs on the main thread at the start of a later frame.
    virtual void send(HttpRequest request) = 0;
};

}  // namespace tiplow
