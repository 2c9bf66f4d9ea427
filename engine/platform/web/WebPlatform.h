// The browser platform: a WebGL canvas, html5 input, Web Audio, fetch and localStorage,
// driven by the page's animation frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/EventSink.h"
#include "engine/core/Geometry.h"
#include "engine/core/Texture.h"
#include "engine/platform/LaunchOptions.h"

namespace tiplow {
class GLRenderer;
class HostOverlay;
class TouchDispatcher;
class WebSoundEngine;
}

namespace tiplow::web {

// The launch options the page passes from its address (?seed=3&store=KEY=int:5&stats=1),
// named as the headless runner's flags.
struct Options {
    LaunchOptions launch;  // from the page address: store, seed, analytics-endpoint, tracking-id
    bool stats = false;  // the renderer's counters in the page log, once a second
};

bool parseOptions(int argc, char** argv, Options& out, std::string& error);

// Appends each event, stamped with the seconds since start-up, to the page's event log
// (window.tiplowEvents), which the browser tests read.
class PageEventSink : public EventSink {
public:
    void emit(nlohmann::json event) override;
};

// The platform's hooks, in the order every platform implements them:
//   createFrame()  the drawing surface and its GL context (false: cannot run)
//   pollInput()    here: html5 call-backs registered once, delivered as the browser fires them
//   frame size     the canvas's CSS size times the pixel ratio (at most 3), re-read every frame
//   swap           the browser presents the canvas when the animation frame returns
//   now()          the page clock, in seconds
//   quit()         stops the animation frames and tells the page
class WebPlatform {
public:
    explicit WebPlatform(Options options);
    ~WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // Builds the engine context and starts the application; false (with the reason on the
    // page) when the browser lacks WebGL or start-up fails.
    bool start(std::unique_ptr<Application> app);
    // Hands the loop to the browser's animation frames; returns at once.
    void run();
    void quit();

    // One animation frame.
    void frame();

    enum class Phase { Began, Moved, Ended, Cancelled };
    using TouchPoints = std::vector<std::pair<int, Vec2>>;  // finger id, frame pixels (y down)

    // Input entry points, called from the html5 call-backs.
    void touches(Phase phase, const TouchPoints& points);
    void backKey();
    // The page has written every chunk of a group of the pack ("chooser", "activity-2") into
    // the file system. Until the chooser's is in, the splash and title play but take no input
    // (a touch shows the waiting animation instead), so the game never asks for a file not yet
    // there; an activity asked for before its group is in opens when it arrives, and the title
    // follows a splash that has shown its time once the title's group is in.
    void partPresent(const std::string& part);
    // Engine::whenPartPresent, for a pack that streams.
    void waitForPart(const std::string& part, std::function<void()> then);
    // The title's exit request: the browser goes back past the page.
    void leavePage();
    void visibility(bool hidden);
    // The browser took the WebGL context away (a GPU reset, too many contexts) / gave it back.
    // While it is lost the game runs on undrawn; on its return a new renderer uploads every
    // texture again as it is next drawn.
    void contextLost();
    void contextRestored();
    // A diagnostics command from the page; false for an unknown name.
    bool command(const std::string& name);

    // Page coordinates (CSS pixels from the viewport's corner) to frame pixels.
    [[nodiscard]] float toFrameX(double clientX) const;
    [[nodiscard]] float toFrameY(double clientY) const;

private:
    bool createFrame();
    void pollInput();
    void updateFrameSize();
    // Queues the pack's pictures not seen before for decoding ahead of their first draw.
    void decodeAheadArrived();
    // Uploads a picture decoded ahead, if one waits and there is time; true when it did.
    bool prepareAhead(const std::function<bool()>& moreTime);
    [[nodiscard]] static double now();
    // The host's camera and look-book (WebOverlay.cpp).
    void installOverlay();
    [[nodiscard]] float pixelsPerMm() const;
    [[nodiscard]] TouchPoints routeThroughOverlay(Phase phase, const TouchPoints& points);
    void drawWithOverlay();
    [[nodiscard]] nlohmann::json overlayState() const;

    Options options_;
    PageEventSink sink_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<GLRenderer> renderer_;
    WebSoundEngine* webSound_ = nullptr;  // owned by the engine; null when the page is silent
    int context_ = 0;  // the WebGL context handle
    bool contextLost_ = false;
    bool rendererDue_ = false;  // the context is there, the renderer to be made next frame
    TouchDispatcher* dispatcher_ = nullptr;  // owned by the engine
    int frameW_ = 0, frameH_ = 0;            // canvas pixels
    double cssLeft_ = 0, cssTop_ = 0, cssW_ = 1, cssH_ = 1;
    double lastTime_ = 0;
    double statsSince_ = 0;
    bool hidden_ = false;
    bool firstFrameShown_ = false;
    bool firstSceneReady_ = false;  // the pictures of the scene drawn first are decoded and sent
    bool mouseDown_ = false;
    bool chooserPresent_ = false;
    std::string waitingFor_;           // the group an activity waits for ("" when none)
    std::function<void()> whenThere_;  // run at the start of the frame after it arrives
    bool waitingOver_ = false;
    std::vector<int> swallowed_;  // fingers that began while no touch could count
    std::unique_ptr<HostOverlay> overlay_;
    bool afterFrameQueued_ = false;
    bool flashShown_ = false;  // the photo's flash is on the screen; the next frame captures
    std::set<std::string> aheadSeen_;  // pictures already queued for decoding ahead
    RefPtr<Texture> uploading_;        // a picture decoded ahead being sent in bands
};

}  // namespace tiplow::web
