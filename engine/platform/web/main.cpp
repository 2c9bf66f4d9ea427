// tiplow for the browser: starts the game on the page's canvas once the asset pack is loaded.
#include <emscripten.h>

#include "engine/platform/web/WebPlatform.h"

namespace {

EM_JS(void, tiplowStartFailed, (const char* text), {
    const message = UTF8ToString(text);
    console.error('[tiplow] ' + message);
    if (Module.showError) Module.showError(message);
});

}  // namespace

int main(int argc, char** argv) {
    using namespace tiplow::web;
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        tiplowStartFailed(error.c_str());
        return 2;
    }
    // The platform lives as long as the page: the browser calls its frames after main returns.
    auto* platform = new WebPlatform(options);
    if (!platform->start(tiplow::createApplication())) return 1;
    platform->run();
    return 0;
}
