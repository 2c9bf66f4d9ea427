// Invisible node that sends one Google Analytics (Measurement Protocol v1) screen-view hit.
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/Scene.h"

namespace tiplow {
class HttpClient;
struct HttpResponse;
}  // namespace tiplow

class GoogleAnalytics : public tiplow::Layer {
public:
    // Where hits go ("http://host:port", no trailing path) and the property id: the launch
    // options "analytics-endpoint" and "tracking-id" the platform read from its flags and
    // environment. With no endpoint a hit is built and logged but never sent.
    [[nodiscard]] static std::string endpoint();
    [[nodiscard]] static std::string trackingId();
    // Where the answer's body is dumped (standard output unless the platform needs that
    // stream for itself). The stream must outlive every hit.
    static void setDumpStream(std::FILE* stream);

    // The request URL of a hit for `screen` on a window of `width` x `height`.
    [[nodiscard]] static std::string hitUrl(const char* screen, int width, int height);

    GoogleAnalytics();
    [[nodiscard]] const char* className() const override { return "GoogleAnalytics"; }

    void call_google_analytics(const char* screen);
    void onHttpRequestCompleted(tiplow::HttpClient* sender, const tiplow::HttpResponse* response);
};
