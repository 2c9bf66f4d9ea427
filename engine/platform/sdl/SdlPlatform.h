// The desktop platform: an SDL2 window with a GL ES 2 (or GL 2.1) context, mouse and fingers as
// touches, keys as the back key, minimise and focus as background and foreground.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/EventSink.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/LaunchOptions.h"

struct SDL_Window;
union SDL_Event;

namespace tiplow {
class GLRenderer;
class HostOverlay;
}

namespace tiplow::sdl {

struct Options {
    // Shared flags; the pack defaults to "assets" next to the program, the settings file to
    // the user's data folder.
    LaunchOptions launch;
    int windowW = 0, windowH = 0;  // 0: fit the screen
    std::string gl = "auto";       // auto (GL 2.1 on a software rasteriser, else ES 2), es2, gl21
    bool stats = false;            // print the renderer's counters each second
    bool fullscreen = false;       // start in fullscreen
    bool events = false;           // print engine events as JSON lines on standard output
    bool fixedStep = false;        // every frame advances exactly 1/60 s (repeatable runs)
    std::uint64_t frames = 0;      // stop after this many frames (0: run until closed)
    struct Shot {
        double seconds;
        std::string file;
        bool taken = false;
    };
    std::vector<Shot> shots;  // PNG of the frame drawn at that game time
};

// On error returns false with a message. `help` is set for --help.
bool parseOptions(int argc, char** argv, Options& out, std::string& error, bool& help);
[[nodiscard]] const char* usage();

class SdlPlatform {
public:
    // `started` is when the process began, for the start-up time report.
    SdlPlatform(Options options, std::chrono::steady_clock::time_point started);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // The whole run; the process exit status (0; 3 when no window or GL context).
    int run(std::unique_ptr<Application> app);

private:
    class LineSink : public EventSink {
    public:
        void emit(nlohmann::json event) override;
        double time = 0;
    };

    bool createFrame();
    bool tryContext(bool es);
    void installServices();
    void pollInput();
    void handle(const SDL_Event& e);
    void enterBackground();
    void enterForeground();
    void updateFrameSize();
    void setIcon();
    void toggleFullscreen();
    [[nodiscard]] bool insideFrame(Vec2 framePoint) const;
    void drawFrame();
    void swap();
    double now() const;
    void quit();
    void takeShots();
    void reportStats();
    int touchId(std::int64_t finger);

    // The host's camera and look-book (SdlOverlay.cpp).
    void installOverlay();
    void routeThroughOverlay();
    [[nodiscard]] float pixelsPerMm() const;
    std::unique_ptr<HostOverlay> overlay_;

    Options options_;
    std::chrono::steady_clock::time_point started_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GLRenderer> renderer_;
    std::unique_ptr<Application> app_;
    TouchDispatcher* dispatcher_ = nullptr;  // owned by the engine
    LineSink sink_;
    bool sdlStarted_ = false;
    bool quit_ = false;
    bool background_ = false;
    bool focused_ = false;
    int frameW_ = 1, frameH_ = 1;          // the frame the game draws into, drawable pixels
    int frameX_ = 0, frameY_ = 0;          // its top-left corner on the drawable
    int surfaceW_ = 1, surfaceH_ = 1;      // the window's drawable

    // Touches gathered during one poll, sent as one set per phase.
    TouchDispatcher::TouchPoints began_, moved_, ended_;
    bool mouseDown_ = false;
    std::map<std::int64_t, int> fingers_;  // SDL finger id → our touch id (mouse is 0)
    int nextFinger_ = 1;

    std::uint64_t frame_ = 0;
    double gameTime_ = 0;
    double statsSince_ = 0;
    std::uint64_t statsFrames_ = 0;
};

}  // namespace tiplow::sdl
