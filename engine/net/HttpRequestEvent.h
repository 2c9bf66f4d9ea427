// The `http` event every backend reports when a request is handed to it.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "engine/net/HttpClient.h"

namespace tiplow {

[[nodiscard]] inline const char* httpMethodName(HttpRequest::Method method) {
    return method == HttpRequest::Method::Post ? "POST" : "GET";
}

// Main thread only (the sink is not thread-safe).
inline void reportHttpRequest(const HttpRequest& request) {
    EventSink* sink = Engine::get().events();
    if (!sink) return;
    sink->emit(nlohmann::json{{"ev", "http"},
                              {"method", httpMethodName(request.method)},
                              {"url", request.url},
                              {"tag", request.tag}});
}

}  // namespace tiplow
