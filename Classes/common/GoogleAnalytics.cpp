// Screen-view hits: the URL, the request, and the logging of the answer.
#include "Classes/common/GoogleAnalytics.h"

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace {

constexpr const char* kAppName = "Tiplow%20Spa%20Salon";  // already URL-encoded
constexpr const char* kAppId = "com.zorbel.tiplowspasalon";
constexpr const char* kAppVersion = "1.0.8";

// Where the body dump goes; null means standard output.
std::FILE* dumpStream = nullptr;

}  // namespace

std::string GoogleAnalytics::endpoint() { return tiplow::Engine::get().option("analytics-endpoint"); }
std::string GoogleAnalytics::trackingId() { return tiplow::Engine::get().option("tracking-id"); }
void GoogleAnalytics::setDumpStream(std::FILE* stream) { dumpStream = stream; }

std::string GoogleAnalytics::hitUrl(const char* screen, int width, int height) {
    const std::string tid = trackingId();
    std::string url = endpoint();
    url += "/collect?v=1&ul=en-us&t=appview&sr=";
    url += std::to_string(width) + "x" + std::to_string(height);
    url += "&an=";
    url += kAppName;
    url += "&a=164707304&tid=" + tid;
    url += "&aid=";
    url += kAppId;
    // Every installation reports the same client: the app name followed by the property id.
    url += "&cid=";
    url += kAppName;
    url += tid;
    url += "&_u=.sB&av=";
    url += kAppVersion;
    url += "&_v=ma1b3&cd=";
    url += screen;
    url += "&qt=2500&z=185";
    return url;
}

GoogleAnalytics::GoogleAnalytics() = default;

void GoogleAnalytics::call_google_analytics(const char* screen) {
    const tiplow::Size win = tiplow::Engine::get().director().getWinSize();
    const std::string url = hitUrl(screen, static_cast<int>(win.width), static_cast<int>(win.height));
    if (endpoint().empty()) {
        // Nothing leaves the device unless an endpoint was configured.
        tiplow::log("analytics hit not sent (no endpoint): " + url);
        return;
    }
    tiplow::HttpRequest request;
    request.url = url;
    request.method = tiplow::HttpRequest::Method::Get;
    request.tag = "POST test1";
    request.target = tiplow::RefPtr<tiplow::Ref>(this);
    tiplow::HttpClient* client = &tiplow::Engine::get().http();
    // The request's own reference keeps this node alive; the lambda only borrows it.
    request.onComplete = [this, client](const tiplow::HttpResponse& response) {
        onHttpRequestCompleted(client, &response);
    };
    client->send(std::move(request));
}

void GoogleAnalytics::onHttpRequestCompleted(tiplow::HttpClient* /*sender*/,
                                             const tiplow::HttpResponse* response) {
    if (!response) return;
    const char* tag = response->tag.c_str();
    if (!response->tag.empty()) tiplow::logf("%s completed", tag);
    const int statusCode = static_cast<int>(response->statusCode);
    char statusString[64] = {};
    // snprintf truncates a long tag to the buffer, never past it.
    std::snprintf(statusString, sizeof statusString, "HTTP Status Code: %d, tag = %s", statusCode,
                  tag);
    tiplow::logf("response code: %d", statusCode);
    tiplow::logf("response code: %s", statusString);
    if (statusCode == 200) tiplow::log("Success. Thank You");
    if (response->failed) {
        tiplow::log("response failed");
        tiplow::logf("error buffer: %s", response->errorText.c_str());
        return;
    }
    std::FILE* out = dumpStream ? dumpStream : stdout;
    std::fputs("Http Test, dump data: ", out);
    for (const char byte : response->body) std::fputc(static_cast<unsigned char>(byte), out);
    std::fputc('\n', out);
    std::fflush(out);
}
