// tiplow: plays the game in a desktop window.
#include <chrono>
#include <iostream>

#include "engine/platform/sdl/SdlPlatform.h"

int main(int argc, char** argv) {
    // Taken before the options are parsed, so the start-up time report counts that work too.
    const auto started = std::chrono::steady_clock::now();
    using namespace tiplow::sdl;
    Options options;
    std::string error;
    bool help = false;
    if (!parseOptions(argc, argv, options, error, help)) {
        std::cerr << "tiplow: " << error << "\n" << usage();
        // Status 2 means a bad command line; run() returns 3 when there is no window or GL
        // context.
        return 2;
    }
    if (help) {
        std::cout << usage();
        return 0;
    }
    SdlPlatform platform(std::move(options), started);
    return platform.run(tiplow::createApplication());
}
