// The browser platform: engine set-up with the web backends, the canvas, input and the loop.
#include "engine/platform/web/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/null/NullSoundEngine.h"
#include "engine/audio/web/WebSoundEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Texture.h"
#include "engine/host/web/WebHostCalls.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/net/web/FetchHttpClient.h"
#include "engine/overlay/HostOverlay.h"
#include "engine/render/gl/GLLinkedProcs.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/storage/web/LocalStorageSettings.h"

namespace {

// Where the page's loader mounts the preloaded asset pack.
constexpr const char* kPackFolder = "/assets";
constexpr const char* kCanvas = "#canvas";
// The mouse is one more finger, with an id no browser gives a touch point.
constexpr int kMouseFinger = -1;
// Drawn at the screen's own density, so lines stay sharp on 3x phones; above 3 no eye tells
// the difference and the frame's memory grows with the square. A 390 x 844 phone's 390 x 585
// canvas at 3 is 1170 x 1755 pixels: 8.2 MB a colour buffer, about 16 MB with the copy the
// browser presents (at 2: 3.7 MB, 7.3 MB); an 820 x 1180 tablet at 2: 14 MB a buffer, as before.
constexpr double kMaxPixelRatio = 3.0;
constexpr int kMaxFrameSide = 4096;
// A longer gap (a stalled tab, a debugger stop) is not played back as one huge step.
constexpr double kMaxFrameSeconds = 0.1;
// Pictures are decoded ahead of their first draw in what a frame leaves of this much time from
// its start: with the browser's own share of a frame, at a slow phone's quarter speed still
// under the 50 ms that make a frame a long task, which would hold up a tap.
constexpr double kFrameWorkSeconds = 0.004;

tiplow::web::WebPlatform* thePlatform = nullptr;

EM_JS(void, tiplowPageEvent, (const char* json), {
    const event = JSON.parse(UTF8ToString(json));
    const log = window.tiplowEvents || (window.tiplowEvents = []);
    // The title and chooser call the host every frame: a page left open must not grow its log.
    // A test that reads the log (window.tiplowKeepEvents) keeps a long one; a player's page
    // keeps the latest few hundred.
    if (window.tiplowKeepEvents ? log.length >= 50000 : log.length >= 400) log.splice(0, log.length >> 2);
    log.push(event);
    if (event.ev === 'log') console.log('[tiplow] ' + event.text);
    if (Module.onTiplowEvent) Module.onTiplowEvent(event);
});

EM_JS(void, tiplowPageError, (const char* text), {
    const message = UTF8ToString(text);
    console.error('[tiplow] ' + message);
    if (Module.showError) Module.showError(message);
});

EM_JS(void, tiplowPageFirstFrame, (), {
    window.tiplowFirstFrameMs = performance.now();
    if (Module.onFirstFrame) Module.onFirstFrame();
});

EM_JS(void, tiplowPageEnded, (), {
    if (Module.showError) Module.showError('The game has ended. Reload the page to play again.');
});

// left, top, width, height (CSS pixels), the device pixel ratio and the drawing buffer's width
// and height. The page's own note of the canvas's place, where it keeps one: the canvas's
// rectangle would make the browser lay the page out again whenever anything on it changed.
EM_JS(void, tiplowCanvasMetrics, (double* out), {
    const canvas = document.querySelector('#canvas');
    const rect = window.tiplowCanvasBox || canvas.getBoundingClientRect();
    const at = out >> 3;
    HEAPF64[at] = rect.left;
    HEAPF64[at + 1] = rect.top;
    HEAPF64[at + 2] = rect.width;
    HEAPF64[at + 3] = rect.height;
    HEAPF64[at + 4] = window.devicePixelRatio || 1;
    HEAPF64[at + 5] = canvas.width;
    HEAPF64[at + 6] = canvas.height;
});

// The browser's back button: an extra history entry that each press consumes and we put back,
// unless the game asked to leave (the title's back), when the browser goes on back.
// Also the page's handles on the diagnostics commands (Module.tiplowCommand("settings")) and
// on the pack's arrival (Module.tiplowPartPresent("activity-2")).
EM_JS(void, tiplowInstallPageHooks, (), {
    const guard = { tiplow: 'back-guard' };
    history.pushState(guard, "");
    window.addEventListener('popstate', () => {
        Module.tiplowInBack = true;
        Module.tiplowLeaving = false;
        Module._tiplowWebBack();
        Module.tiplowInBack = false;
        if (Module.tiplowLeaving) history.back();
        else history.pushState(guard, "");
    });
    const withText = (name, call) => {
        const size = lengthBytesUTF8(name) + 1;
        const text = _malloc(size);
        stringToUTF8(name, text, size);
        const result = call(text);
        _free(text);
        return result;
    };
    Module.tiplowPartPresent = (name) => withText(name, (text) => Module._tiplowWebPartPresent(text));
    Module.tiplowCommand = (name) => withText(name, (text) => Module._tiplowWebCommand(text)) === 1;
    if (Module.onGameStarted) Module.onGameStarted();
});

// From the back button, the history listener goes on back; from a key, past the guard entry.
EM_JS(void, tiplowLeavePage, (), {
    Module.tiplowLeaving = true;
    if (!Module.tiplowInBack) history.go(-2);
});

EM_JS(int, tiplowPagePartPresent, (const char* name), {
    // A page that does not stream its pack has every part.
    const pack = window.tiplowPack;
    return !pack || pack.isPresent(UTF8ToString(name)) ? 1 : 0;
});

EM_JS(void, tiplowPageWantPart, (const char* name), {
    if (window.tiplowPack) window.tiplowPack.want(UTF8ToString(name));
});

EM_JS(void, tiplowPageWaiting, (int on), {
    if (Module.onWaiting) Module.onWaiting(!!on);
});

using tiplow::web::WebPlatform;

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* user) {
    auto* platform = static_cast<WebPlatform*>(user);
    WebPlatform::TouchPoints points;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& t = event->touches[i];
        if (!t.isChanged) continue;
        points.push_back({int(t.identifier),
                          {platform->toFrameX(double(t.clientX)), platform->toFrameY(double(t.clientY))}});
    }
    WebPlatform::Phase phase = WebPlatform::Phase::Cancelled;
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: phase = WebPlatform::Phase::Began; break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE: phase = WebPlatform::Phase::Moved; break;
        case EMSCRIPTEN_EVENT_TOUCHEND: phase = WebPlatform::Phase::Ended; break;
        default: break;
    }
    if (!points.empty()) platform->touches(phase, points);
    // Handled: the browser neither scrolls, zooms nor makes mouse events of it.
    return EM_TRUE;
}

}  // namespace

// Called by the page's history listener.
extern "C" EMSCRIPTEN_KEEPALIVE void tiplowWebBack() {
    if (thePlatform != nullptr) thePlatform->backKey();
}

// Called by the page once every chunk of a group of the pack is in the file system.
extern "C" EMSCRIPTEN_KEEPALIVE void tiplowWebPartPresent(const char* part) {
    if (thePlatform != nullptr) thePlatform->partPresent(part);
}

// Diagnostics from the page (the browser tests): "settings" or "globals" puts one event of
// that name in the event log, as the headless runner's commands of the same name do.
extern "C" EMSCRIPTEN_KEEPALIVE int tiplowWebCommand(const char* name) {
    return thePlatform != nullptr && thePlatform->command(name) ? 1 : 0;
}

namespace tiplow::web {

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        switch (o.launch.parse(argc, argv, i, error)) {
            case LaunchOptions::Parsed::Taken: continue;
            case LaunchOptions::Parsed::Failed: return false;
            case LaunchOptions::Parsed::NotShared: break;
        }
        const std::string arg = argv[i];
        if (arg != "--stats") {
            error = "unknown option: " + arg;
            return false;
        }
        o.stats = true;
    }
    return true;
}

void PageEventSink::emit(nlohmann::json event) {
    const double seconds = Engine::get().director().getTotalTime();
    event["t"] = std::round(seconds * 1000.0) / 1000.0;
    tiplowPageEvent(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

WebPlatform::WebPlatform(Options options) : options_(std::move(options)) {}

WebPlatform::~WebPlatform() {
    if (thePlatform == this) thePlatform = nullptr;
    Engine& engine = Engine::get();
    engine.setPartWaiter(nullptr);
    engine.director().end();
    app_.reset();
    overlay_.reset();
    engine.setEventSink(nullptr);
    engine.reset();
    engine.setLayerInput(nullptr);
}

bool WebPlatform::createFrame() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;  // the frame is opaque; the page behind never shows through
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.majorVersion = 1;
    // The renderer uses WebGL 1 alone; enabling every extension the browser offers (the
    // default) took half the context's creation.
    attributes.enableExtensionsByDefault = EM_FALSE;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        tiplowPageError("This browser cannot draw the game: WebGL is switched off or missing.");
        return false;
    }
    context_ = int(context);
    // The renderer (its shaders) is made in the first animation frame, a task of its own: the
    // start's is long enough.
    rendererDue_ = true;
    // Returning true from the loss handler is what lets the browser give the context back.
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE,
        [](int, const void*, void* user) -> EM_BOOL {
            static_cast<WebPlatform*>(user)->contextLost();
            return EM_TRUE;
        });
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_FALSE,
        [](int, const void*, void* user) -> EM_BOOL {
            static_cast<WebPlatform*>(user)->contextRestored();
            return EM_TRUE;
        });
    updateFrameSize();
    return true;
}

void WebPlatform::contextLost() {
    if (contextLost_) return;
    contextLost_ = true;
    rendererDue_ = false;
    // Its objects died with the context; deleting them now is harmless, whereas after the
    // restore the same names would be errors on the new context.
    renderer_.reset();
    log("renderer: the WebGL context was lost; waiting for it to come back");
}

void WebPlatform::contextRestored() {
    if (emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_)) != EMSCRIPTEN_RESULT_SUCCESS) {
        tiplowPageError("The game lost its drawing surface and could not get it back.");
        return;
    }
    // Errors flagged while the context was away would read as the new renderer's own.
    using GetError = unsigned (*)();
    if (auto getError = reinterpret_cast<GetError>(linkedGLProc("glGetError"))) {
        int drained = 0;
        while (drained < 16 && getError() != 0) ++drained;
    }
    auto renderer = std::make_unique<GLRenderer>(&linkedGLProc);
    if (!renderer->ok()) {
        tiplowPageError(("The game cannot draw with this browser's WebGL: " + renderer->error()).c_str());
        return;
    }
    renderer_ = std::move(renderer);
    contextLost_ = false;
    log("renderer: the WebGL context is back; textures are uploaded again");
}

void WebPlatform::pollInput() {
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);

    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE,
        [](int, const EmscriptenMouseEvent* e, void* user) -> EM_BOOL {
            auto* self = static_cast<WebPlatform*>(user);
            if (e->button != 0 || self->mouseDown_) return EM_FALSE;
            self->mouseDown_ = true;
            self->touches(Phase::Began, {{kMouseFinger, {self->toFrameX(double(e->clientX)),
                                                         self->toFrameY(double(e->clientY))}}});
            return EM_TRUE;  // no text selection or drag of the canvas
        });
    // Moves and the release are watched on the whole window, so a drag that leaves the
    // canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
        [](int, const EmscriptenMouseEvent* e, void* user) -> EM_BOOL {
            auto* self = static_cast<WebPlatform*>(user);
            if (!self->mouseDown_) return EM_FALSE;
            self->touches(Phase::Moved, {{kMouseFinger, {self->toFrameX(double(e->clientX)),
                                                         self->toFrameY(double(e->clientY))}}});
            return EM_FALSE;
        });
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
        [](int, const EmscriptenMouseEvent* e, void* user) -> EM_BOOL {
            auto* self = static_cast<WebPlatform*>(user);
            if (e->button != 0 || !self->mouseDown_) return EM_FALSE;
            self->mouseDown_ = false;
            self->touches(Phase::Ended, {{kMouseFinger, {self->toFrameX(double(e->clientX)),
                                                         self->toFrameY(double(e->clientY))}}});
            return EM_FALSE;
        });

    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE,
        [](int, const EmscriptenKeyboardEvent* e, void* user) -> EM_BOOL {
            const std::string key = e->key;
            if (key != "Escape" && key != "Backspace") return EM_FALSE;
            if (!e->repeat) static_cast<WebPlatform*>(user)->backKey();
            return EM_TRUE;  // Backspace must not navigate the page away
        });

    emscripten_set_visibilitychange_callback(this, EM_FALSE,
        [](int, const EmscriptenVisibilityChangeEvent* e, void* user) -> EM_BOOL {
            static_cast<WebPlatform*>(user)->visibility(e->hidden != 0);
            return EM_FALSE;
        });

    tiplowInstallPageHooks();
}

void WebPlatform::updateFrameSize() {
    double metrics[7] = {0, 0, 1, 1, 1, 0, 0};
    tiplowCanvasMetrics(metrics);
    cssLeft_ = metrics[0];
    cssTop_ = metrics[1];
    // A hidden or collapsed canvas still counts as one pixel, so nothing divides by zero.
    cssW_ = std::max(metrics[2], 1.0);
    cssH_ = std::max(metrics[3], 1.0);
    const double ratio = std::clamp(std::isfinite(metrics[4]) ? metrics[4] : 1.0, 0.25, kMaxPixelRatio);
    const int w = int(std::clamp(std::lround(cssW_ * ratio), 1L, long(kMaxFrameSide)));
    const int h = int(std::clamp(std::lround(cssH_ * ratio), 1L, long(kMaxFrameSide)));
    if (w == frameW_ && h == frameH_) return;
    frameW_ = w;
    frameH_ = h;
    // Setting a size, even the same, clears and reallocates the drawing buffer.
    if (metrics[5] != w || metrics[6] != h) emscripten_set_canvas_element_size(kCanvas, w, h);
    Engine::get().director().setFrameSize({float(w), float(h)});
    if (overlay_) overlay_->setFrame({float(w), float(h)}, pixelsPerMm());
}

float WebPlatform::toFrameX(double clientX) const { return float((clientX - cssLeft_) * frameW_ / cssW_); }
float WebPlatform::toFrameY(double clientY) const { return float((clientY - cssTop_) * frameH_ / cssH_); }

double WebPlatform::now() { return emscripten_get_now() / 1000.0; }

bool WebPlatform::start(std::unique_ptr<Application> app) {
    Engine& engine = Engine::get();
    engine.reset();
    engine.setEventSink(nullptr);
    engine.setLogSink([this](const std::string& line) { sink_.emit({{"ev", "log"}, {"text", line}}); });
    engine.setMessageBoxSink([this](const std::string& title, const std::string& text) {
        sink_.emit({{"ev", "message_box"}, {"title", title}, {"text", text}});
    });
    engine.setEventSink(&sink_);

    EngineServices services;
    services.settings = std::make_unique<LocalStorageSettings>();
    if (WebSoundEngine::available()) {
        auto sound = std::make_unique<WebSoundEngine>();
        webSound_ = sound.get();
        services.sound = std::move(sound);
    } else {
        log("sound: this browser has no Web Audio; the game plays silent");
        services.sound = std::make_unique<NullSoundEngine>();
    }
    services.http = std::make_unique<FetchHttpClient>();
    services.host = std::make_unique<WebHostCalls>([this] { leavePage(); });
    engine.install(std::move(services));

    // The pack is preloaded into the page's file system; there is no drop-in folder here.
    std::string error;
    if (!options_.launch.apply(engine, kPackFolder, error)) {
        tiplowPageError(error.c_str());
        return false;
    }

    auto dispatcher = std::make_unique<TouchDispatcher>();
    dispatcher_ = dispatcher.get();
    engine.setLayerInput(std::move(dispatcher));

    if (!createFrame()) return false;
    engine.director().setSceneListener([this](Scene* scene) {
        // A screen's scene holds its layer as the first child; report that class.
        const auto& children = scene->getChildren();
        const char* name = children.empty() ? scene->className() : children.front()->className();
        sink_.emit({{"ev", "scene"}, {"name", name}});
        if (overlay_) overlay_->sceneStarted(name);
    });
    installOverlay();

    engine.setPartWaiter([this](const std::string& part, std::function<void()> then) {
        waitForPart(part, std::move(then));
    });
    thePlatform = this;
    // The page may have mounted the chooser's chunks before the program ran.
    chooserPresent_ = tiplowPagePartPresent("chooser") != 0;
    // What is in the pack at start (the splash's picture) is decoded ahead.
    decodeAheadArrived();
    pollInput();
    app_ = std::move(app);
    if (!app_ || !app_->applicationDidFinishLaunching()) {
        tiplowPageError("The game could not start (see the log).");
        return false;
    }
    return true;
}

void WebPlatform::run() {
    lastTime_ = now();
    statsSince_ = lastTime_;
    emscripten_set_main_loop_arg([](void* user) { static_cast<WebPlatform*>(user)->frame(); }, this, 0,
                                 EM_FALSE);
}

void WebPlatform::quit() {
    emscripten_cancel_main_loop();
    tiplowPageEnded();
}

void WebPlatform::frame() {
    updateFrameSize();
    const double t = now();
    Engine& engine = Engine::get();
    const auto moreTime = [until = t + kFrameWorkSeconds] { return now() < until; };
    if (rendererDue_) {
        rendererDue_ = false;
        renderer_ = std::make_unique<GLRenderer>(&linkedGLProc);
        if (!renderer_->ok()) {
            tiplowPageError(("The game cannot draw with this browser's WebGL: " + renderer_->error()).c_str());
            renderer_.reset();
            emscripten_cancel_main_loop();  // the game cannot run: the page says why
            return;
        }
        log("renderer: " + renderer_->describe());
        lastTime_ = t;
        return;
    }
    if (!firstFrameShown_ && !firstSceneReady_) {
        // The first scene's pictures are decoded (and uploaded) over several frames behind the
        // loading screen, with the clock held, so the splash appears whole and shows its full
        // time.
        if (!prepareAhead(moreTime)) engine.textures().decodeQueued(moreTime);
        firstSceneReady_ = !renderer_ || (!uploading_ && !engine.textures().heldWaiting());
        lastTime_ = t;
        return;
    }
    const double dt = std::clamp(t - lastTime_, 0.0, kMaxFrameSeconds);
    lastTime_ = t;

    if (waitingOver_) {
        // Outside any input or page call-back, as a touch would have opened it.
        waitingOver_ = false;
        waitingFor_.clear();
        tiplowPageWaiting(0);
        if (auto then = std::move(whenThere_)) then();
    }
    engine.director().mainLoop(float(dt));
    if (overlay_) overlay_->update(float(dt));
    engine.sound().update();
    if (contextLost_ || !renderer_) return;
    if (overlay_) drawWithOverlay();
    else engine.director().drawScene(*renderer_);

    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        tiplowPageFirstFrame();
    }
    // What the next screens show, in the time this frame leaves; a picture drawn before its
    // turn is decoded whole when drawn.
    if (!prepareAhead(moreTime)) engine.textures().decodeQueued(moreTime);
    if (options_.stats && t - statsSince_ >= 1.0) {
        statsSince_ = t;
        const RenderStats& s = renderer_->lastFrameStats();
        sink_.emit({{"ev", "render_stats"},
                    {"draw_calls", s.drawCalls},
                    {"quads", s.quads},
                    {"culled", s.culled},
                    {"texture_switches", s.textureSwitches},
                    {"still_quads", s.stillQuads},
                    {"frame", {frameW_, frameH_}}});
    }
}

void WebPlatform::touches(Phase phase, const TouchPoints& points) {
    if (dispatcher_ == nullptr || hidden_) return;
    TouchPoints kept;
    for (const auto& point : points) {
        const auto it = std::find(swallowed_.begin(), swallowed_.end(), point.first);
        if (phase == Phase::Began && (!chooserPresent_ || !waitingFor_.empty())) {
            // Something is on its way: the touch shows that, and counts for nothing.
            if (it == swallowed_.end()) swallowed_.push_back(point.first);
            tiplowPageWaiting(1);
        } else if (it != swallowed_.end()) {
            // The rest of a touch the game never saw begin stays unseen too.
            if (phase == Phase::Ended || phase == Phase::Cancelled) {
                swallowed_.erase(it);
                if (waitingFor_.empty() && swallowed_.empty()) tiplowPageWaiting(0);
            }
        } else {
            kept.push_back(point);
        }
    }
    if (overlay_ && !kept.empty()) kept = routeThroughOverlay(phase, kept);
    if (kept.empty()) return;
    switch (phase) {
        case Phase::Began: dispatcher_->touchesBegan(kept); break;
        case Phase::Moved: dispatcher_->touchesMoved(kept); break;
        case Phase::Ended: dispatcher_->touchesEnded(kept); break;
        case Phase::Cancelled: dispatcher_->touchesCancelled(kept); break;
    }
}

bool WebPlatform::command(const std::string& name) {
    nlohmann::json event;
    if (name == "settings") {
        event = Engine::get().settings().snapshot();
    } else if (name == "globals") {
        if (app_) event = app_->globals();
    } else if (name == "overlay" && overlay_) {
        event = overlayState();
    } else {
        return false;
    }
    if (!event.is_object()) event = nlohmann::json::object();
    event["ev"] = name;
    sink_.emit(std::move(event));
    return true;
}

void WebPlatform::backKey() {
    if (dispatcher_ != nullptr && !hidden_ && chooserPresent_ && waitingFor_.empty() &&
        !(overlay_ && overlay_->backKey()))
        dispatcher_->backKey();
}

bool WebPlatform::prepareAhead(const std::function<bool()>& moreTime) {
    // One upload a frame at most, a large picture's in bands of 512 KiB (a millisecond or two).
    constexpr std::size_t kBandBytes = 512 * 1024;
    if (!renderer_ || !moreTime()) return false;
    if (!uploading_) uploading_ = Engine::get().textures().takeDecodedAhead();
    if (!uploading_) return false;
    if (renderer_->upload(*uploading_, kBandBytes)) uploading_ = nullptr;
    return true;
}

void WebPlatform::decodeAheadArrived() {
    // Only the splash's, the title's and the chooser's: the activities' art is many times more,
    // and held decoded it would sit in memory until the activity is opened.
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kPackFolder, error)) {
        std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 && aheadSeen_.insert(name).second)
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) Engine::get().textures().decodeAhead(name);
}

void WebPlatform::partPresent(const std::string& part) {
    sink_.emit({{"ev", "part_present"}, {"part", part}});
    if (webSound_ != nullptr) webSound_->filesArrived();
    // The title's and the chooser's pictures are decoded ahead of their first frames.
    if (part == "title" || part == "chooser") decodeAheadArrived();
    if (part == "chooser") chooserPresent_ = true;
    if (!waitingFor_.empty() && part == waitingFor_) waitingOver_ = true;
}

void WebPlatform::waitForPart(const std::string& part, std::function<void()> then) {
    if (tiplowPagePartPresent(part.c_str()) != 0 || !waitingFor_.empty()) {
        // Present, or a name the page does not know; a second wait cannot start while the
        // first holds input, so it would be a call from outside a touch: run it as it is.
        if (then) then();
        return;
    }
    sink_.emit({{"ev", "waiting"}, {"part", part}});
    waitingFor_ = part;
    whenThere_ = std::move(then);
    tiplowPageWantPart(part.c_str());
    tiplowPageWaiting(1);
}

void WebPlatform::leavePage() { tiplowLeavePage(); }

void WebPlatform::visibility(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
        mouseDown_ = false;
        swallowed_.clear();
        if (waitingFor_.empty()) tiplowPageWaiting(0);
        if (dispatcher_ != nullptr) dispatcher_->cancelAllTouches();
        if (app_) app_->applicationDidEnterBackground();
    } else {
        lastTime_ = now();
        // The open book keeps the scene paused until it closes.
        if (app_ && !(overlay_ && overlay_->isBookOpen())) app_->applicationWillEnterForeground();
    }
}

}  // namespace tiplow::web
