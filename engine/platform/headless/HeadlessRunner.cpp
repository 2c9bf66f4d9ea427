// The headless platform and script runner.
#include "engine/platform/headless/HeadlessRunner.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "engine/audio/null/NullSoundEngine.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Texture.h"
#include "engine/host/null/NullHostCalls.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/net/curl/CurlHttpClient.h"
#include "engine/overlay/HostOverlay.h"
#include "engine/platform/HostOverlayScenes.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/storage/file/FileSettings.h"
#include "engine/storage/null/NullSettings.h"

namespace tiplow::headless {

namespace {

// The canvas that script coordinates are given in; touch() scales from it to the director's window
// size.
constexpr double kDesignW = 768, kDesignH = 1024;

// Describes one node for dump(). `path` is the chain of child indices that leads to the node, and
// "world" is its anchor point converted to world space.
nlohmann::json nodeEvent(Node& node, const std::string& path) {
    const Rect box = node.getBoundingBox();
    const Vec2 world = node.convertToWorldSpace(node.getAnchorPointInPoints());
    // An empty image name becomes JSON null, so a reader can tell a node without an image by type.
    const std::string image = node.imageName();
    const Color3B c = node.getColor();
    return {{"ev", "node"},
            {"path", path},
            {"class", node.className()},
            {"image", image.empty() ? nlohmann::json(nullptr) : nlohmann::json(image)},
            {"tag", node.getTag()},
            {"z", node.getLocalZOrder()},
            {"x", eventNumber(node.getPositionX())},
            {"y", eventNumber(node.getPositionY())},
            {"sx", eventNumber(node.getScaleX())},
            {"sy", eventNumber(node.getScaleY())},
            {"rot", eventNumber(node.getRotation())},
            {"opacity", node.getOpacity()},
            {"tint", {c.r, c.g, c.b}},
            {"flipx", node.isFlipX()},
            {"visible", node.isVisible()},
            {"ax", eventNumber(node.getAnchorPoint().x)},
            {"ay", eventNumber(node.getAnchorPoint().y)},
            {"bbox", {eventNumber(box.origin.x), eventNumber(box.origin.y), eventNumber(box.size.width),
                      eventNumber(box.size.height)}},
            {"actions", node.getNumberOfRunningActions()},
            {"world", {eventNumber(world.x), eventNumber(world.y)}}};
}

}  // namespace

const char* usage() {
    return "usage: tiplow-headless [options] < SCRIPT\n"
           "  --script FILE             read the script from FILE instead of standard input\n"
           "  --assets DIR              drop-in art folder, searched before the generated pack\n"
           "  --pack DIR                the generated pack (default: the build's assets)\n"
           "  --settings FILE           stored-settings file (default: in memory)\n"
           "  --store KEY=TYPE:VALUE    write a stored setting before start-up (repeatable)\n"
           "  --seed N                  seed of the random source\n"
           "  --frame WxH               frame size in pixels (default 768x1024)\n"
           "  --analytics-endpoint URL  collection endpoint (also TIPLOW_ANALYTICS_ENDPOINT)\n"
           "  --tracking-id ID          tracking id (also TIPLOW_TRACKING_ID)\n"
           "  --camera                  the host's camera and look-book above the activities\n"
           "  -h, --help                print this text and exit\n"
           "script, one command a line (points: design points of the 768x1024 canvas, y up):\n"
           "  wait S | frames N\n"
           "  down X Y [ID] | move X Y [ID] | up X Y [ID] | cancel X Y [ID]\n"
           "      finger ID 0..9 (default 0); cancel: the system took the finger away\n"
           "  tap X Y | drag X1 Y1 X2 Y2 N\n"
           "  back | background | foreground | host NAME [ARG] | seed N\n"
           "  dump | globals | settings | shot FILE.png | quit\n"
           "  camera | book   (with --camera) press the camera; open or close the look-book\n"
           "output: one JSON event a line on standard output; a script error exits with status 2\n";
}

// The environment is read before the flags so that a flag replaces the variable's value. --help
// does not end the parse: a bad option after it still returns false. On failure `o` keeps whatever
// was taken up to that point.
bool parseOptions(int argc, char** argv, Options& o, std::string& error, bool& help) {
    help = false;
    o.launch.readEnvironment();
    for (int i = 1; i < argc; ++i) {
        // The shared flags are tried first. `continue` inside this switch goes on with the for
        // loop, and `break` only leaves the switch, so just the NotShared case reaches the
        // headless options below.
        switch (o.launch.parse(argc, argv, i, error)) {
            case LaunchOptions::Parsed::Taken: continue;
            case LaunchOptions::Parsed::Failed: return false;
            case LaunchOptions::Parsed::NotShared: break;
        }
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        if (arg == "--camera") {
            o.camera = true;
            continue;
        }
        // Covers both options that take a value, so the `argv[++i]` reads below stay within the
        // arguments.
        if ((arg == "--script" || arg == "--frame") && i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        if (arg == "--script") {
            o.scriptFile = argv[++i];
        } else if (arg == "--frame") {
            const std::string v = argv[++i];
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // Exactly three conversions must succeed. "800x600" gives 3, "800" gives 1, and
            // "800x600p" gives 4 because `extra` picks up the trailing letter. The separator has
            // to be a lower-case x.
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 1 ||
                h < 1 || w > 8192 || h > 8192) {
                error = "--frame expects WxH (1..8192 each), got: " + v;
                return false;
            }
            o.frameW = w;
            o.frameH = h;
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    return true;
}

// The time comes from the frame count, not from a clock, so the same script gives the same stamps.
// It is rounded to milliseconds: frame 1 is 0.017 and frame 60 is 1.0.
void JsonLineSink::emit(nlohmann::json event) {
    event["t"] = std::round(double(frame_) * HeadlessRunner::kFrameSeconds * 1000.0) / 1000.0;
    // Invalid UTF-8 in a logged text must not abort the run.
    out_ << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushing after each event lets a reader on a pipe see it at once and keeps the lines already
    // emitted if the process dies later.
    out_.flush();
}

HeadlessRunner::HeadlessRunner(Options options, std::ostream& out)
    : options_(std::move(options)), out_(out), sink_(out) {}

// Tears down in dependency order. The overlay goes before the application because its hooks call
// into it. The event sink is detached before the engine is reset, but the log sink stays until
// afterwards, so lines logged during the reset still come out as events.
HeadlessRunner::~HeadlessRunner() {
    Engine& engine = Engine::get();
    engine.director().end();
    overlay_.reset();
    app_.reset();
    engine.setEventSink(nullptr);
    engine.reset();
    // The engine owns the dispatcher, so this drops it; `dispatcher_` must not be used afterwards.
    engine.setLayerInput(nullptr);
    // Both sinks point into this runner.
    engine.setLogSink(nullptr);
    engine.setMessageBoxSink(nullptr);
}

// The order matters: log sink, services, launch options, touch input, the other sinks and the
// scene listener, then the overlay, and the application last, so that everything is in place when
// its launch code runs. A false return leaves the parts already set up for the destructor to
// release.
bool HeadlessRunner::start(std::unique_ptr<Application> app) {
    Engine& engine = Engine::get();
    // Engine::get() is shared by the whole process, so state from an earlier runner is cleared
    // first.
    engine.reset();
    engine.setEventSink(nullptr);
    // Before the settings load: what they log on a damaged file must reach the events too.
    engine.setLogSink([this](const std::string& line) { events_->emit({{"ev", "log"}, {"text", line}}); });

    EngineServices services;
    // In memory unless a file is named, so test runs repeat.
    if (!options_.launch.settingsFile.empty()) {
        services.settings = std::make_unique<FileSettings>(options_.launch.settingsFile);
    } else {
        services.settings = std::make_unique<NullSettings>();
    }
    services.sound = std::make_unique<NullSoundEngine>();
    services.http = std::make_unique<CurlHttpClient>();
    services.host = std::make_unique<NullHostCalls>();
    // The services must be installed before the launch options are applied, since those write to
    // the settings.
    engine.install(std::move(services));

    const std::string& pack = options_.launch.packDir;
    std::string error;
    // An empty --pack falls back to the pack folder fixed at build time.
    if (!options_.launch.apply(engine, pack.empty() ? std::string(TIPLOW_DEFAULT_PACK_DIR) : pack, error)) {
        reportError(0, error);
        return false;
    }

    auto dispatcher = std::make_unique<TouchDispatcher>();
    // The raw pointer has to be taken before the move below hands ownership to the engine.
    dispatcher_ = dispatcher.get();
    engine.setLayerInput(std::move(dispatcher));

    engine.setEventSink(events_);
    engine.setMessageBoxSink([this](const std::string& title, const std::string& text) {
        events_->emit({{"ev", "message_box"}, {"title", title}, {"text", text}});
    });
    engine.director().setFrameSize({float(options_.frameW), float(options_.frameH)});
    // Set before the application launches, so its first scene is reported too. `overlay_` is
    // tested on each call, not when the listener is set, which is why the overlay can be created
    // further down.
    engine.director().setSceneListener([this](Scene* scene) {
        // A screen's scene holds its layer as the first child; report that class.
        const auto& children = scene->getChildren();
        // A scene without children is reported under its own class.
        const char* name = children.empty() ? scene->className() : children.front()->className();
        events_->emit({{"ev", "scene"}, {"name", name}});
        if (overlay_) overlay_->sceneStarted(name);
    });
    if (options_.camera) installOverlay();

    app_ = std::move(app);
    // A null application counts as a failed start, just like one whose launch returns false.
    if (!app_ || !app_->applicationDidFinishLaunching()) {
        log("Start-up failed");
        return false;
    }
    return true;
}

// Creates the overlay and gives it hooks into this runner. The hooks capture `this`, so the
// overlay must not outlive it.
void HeadlessRunner::installOverlay() {
    // Photos go beside the settings file; without one they are kept for the run only.
    std::string folder;
    if (!options_.launch.settingsFile.empty()) {
        const std::filesystem::path settings(options_.launch.settingsFile);
        // "saves/game.json" gives "saves/looks". A bare "game.json" has an empty parent path, so
        // "." stands in and the folder is "./looks".
        folder = ((settings.parent_path().empty() ? std::filesystem::path(".") : settings.parent_path()) / "looks").string();
    }
    HostOverlayHooks hooks;
    // Exactly what the background and foreground commands do.
    hooks.pauseScene = [this] {
        // Fingers still down are cancelled before the application is told to pause, so no touch
        // stays open across the pause.
        if (dispatcher_) dispatcher_->cancelAllTouches();
        if (app_) app_->applicationDidEnterBackground();
    };
    hooks.resumeScene = [this] {
        if (app_) app_->applicationWillEnterForeground();
    };
    // The runner draws no frame of its own: the photo is the frame the software renderer draws
    // of the scene as it stands.
    hooks.readFrame = [this](int& w, int& h, std::vector<std::uint8_t>& rgba) {
        SoftwareRenderer renderer;
        // Passing false leaves the overlay out of the picture, so its own buttons do not appear in
        // the photo.
        drawFrame(renderer, false);
        w = renderer.width();
        h = renderer.height();
        rgba = renderer.pixels();
        return true;
    };
    overlay_ = std::make_unique<HostOverlay>(hostOverlayScenes(), hostOverlayPhotoHides(), folder, std::move(hooks));
    // A tablet's density: the buttons keep their design size on the default frame.
    overlay_->setFrame({float(options_.frameW), float(options_.frameH)}, kPixelsPerMm);
}

// The "shot" command asks for the overlay and the photo hook does not. Without --camera there is
// no overlay, and both draw the plain scene.
void HeadlessRunner::drawFrame(SoftwareRenderer& renderer, bool withOverlay) {
    if (withOverlay && overlay_) {
        overlay_->drawSceneAndOverlay(renderer);
    } else {
        Engine::get().director().drawScene(renderer);
    }
}

// Moves virtual time on by up to `n` frames without waiting for real time. Once quit has been
// executed, calls do nothing.
void HeadlessRunner::advanceFrames(std::uint64_t n) {
    Director& director = Engine::get().director();
    for (std::uint64_t i = 0; i < n && !quit_; ++i) {
        // The count goes up before the frame runs, so events from the first frame carry 0.017,
        // while those emitted during start-up carry 0.
        ++frame_;
        sink_.setFrame(frame_);
        director.mainLoop(float(kFrameSeconds));
        if (overlay_) {
            // The overlay's steps follow the main loop, so what it captures includes this frame's
            // changes to the scene.
            overlay_->update(float(kFrameSeconds));
            overlay_->prepareCapture();
            overlay_->captureFrame();
            overlay_->afterFrame();
        }
    }
}

// Reports an error as an event of its own. It does not stop the run; callers do that by returning
// false or status 2.
void HeadlessRunner::reportError(int line, const std::string& text) {
    events_->emit({{"ev", "error"}, {"line", line}, {"text", text}});
}

// Turns a script point into a frame position in two steps: design canvas to window here, then
// window to frame in the director. With a window 1536 wide, x = 100 becomes 100 * 1536 / 768 = 200
// before the second step.
void HeadlessRunner::touch(TouchPhase phase, double x, double y, int finger) {
    Director& director = Engine::get().director();
    const Size win = director.getWinSize();
    const Vec2 window{float(x * win.width / kDesignW), float(y * win.height / kDesignH)};
    std::vector<std::pair<int, Vec2>> touches{{finger, director.windowToFrame(window)}};
    if (overlay_) {
        // Indexed by the numeric value of `phase`, so the entries must stay in the order in which
        // TouchPhase declares its members.
        static constexpr HostOverlay::Phase kPhases[] = {HostOverlay::Phase::Began, HostOverlay::Phase::Moved,
                                                         HostOverlay::Phase::Ended, HostOverlay::Phase::Cancelled};
        // The overlay sees the touch first, and the game gets just what it hands back. An empty
        // list means that nothing is left for the dispatcher.
        touches = overlay_->touches(kPhases[int(phase)], touches);
        if (touches.empty()) return;
    }
    if (!dispatcher_) return;
    switch (phase) {
        case TouchPhase::Began: dispatcher_->touchesBegan(touches); break;
        case TouchPhase::Moved: dispatcher_->touchesMoved(touches); break;
        case TouchPhase::Ended: dispatcher_->touchesEnded(touches); break;
        case TouchPhase::Cancelled: dispatcher_->touchesCancelled(touches); break;
    }
}

// Emits one event per node, each parent before its children. The scene itself is not listed: its
// first child has path "0", and that node's third child has "0/2". With no running scene nothing
// is emitted.
void HeadlessRunner::dump() {
    Scene* scene = Engine::get().director().getRunningScene();
    if (!scene) return;
    // A local struct is used because walk() calls itself, which a plain lambda cannot do by name.
    // It has the same access to the runner's private members as dump().
    struct Walker {
        HeadlessRunner& self;
        void walk(Node& node, const std::string& path) {
            self.events_->emit(nodeEvent(node, path));
            const auto children = node.getChildren();  // a copy: emitting never changes it
            for (std::size_t i = 0; i < children.size(); ++i)
                walk(*children[i], path + "/" + std::to_string(i));
        }
    } walker{*this};
    const auto children = scene->getChildren();
    for (std::size_t i = 0; i < children.size(); ++i) walker.walk(*children[i], std::to_string(i));
}

// Runs one command to its end, including the frames it takes. Each path that returns false has
// reported the error first, so run() need not add a message.
bool HeadlessRunner::execute(const Command& cmd) {
    using K = Command::Kind;
    Engine& engine = Engine::get();
    const auto& n = cmd.numbers;
    switch (cmd.kind) {
        // Rounds to the nearest frame, so floating-point error cannot lose one: "wait 0.5" is 30
        // frames. A wait shorter than half a frame, such as 0.005 s, runs none.
        case K::Wait: advanceFrames(std::uint64_t(std::llround(n[0] / kFrameSeconds))); break;
        case K::Frames: advanceFrames(std::uint64_t(n[0])); break;
        case K::Down: touch(TouchPhase::Began, n[0], n[1], cmd.finger); break;
        case K::Move: touch(TouchPhase::Moved, n[0], n[1], cmd.finger); break;
        case K::Up: touch(TouchPhase::Ended, n[0], n[1], cmd.finger); break;
        case K::Cancel: touch(TouchPhase::Cancelled, n[0], n[1], cmd.finger); break;
        case K::Tap:
            touch(TouchPhase::Began, n[0], n[1]);
            // One frame runs with the finger down, so the game can react to the press before the
            // release arrives.
            advanceFrames(1);
            touch(TouchPhase::Ended, n[0], n[1]);
            break;
        case K::Drag: {
            const int moves = int(n[4]);
            touch(TouchPhase::Began, n[0], n[1]);
            // Move i lands i/N of the way along the line. "drag 0 0 100 0 4" moves to x = 25, 50,
            // 75 and 100, with one frame before each move and one more before the release, so five
            // frames in all. With no moves the loop is skipped and nothing is divided by zero.
            for (int i = 1; i <= moves; ++i) {
                advanceFrames(1);
                const double k = double(i) / moves;
                touch(TouchPhase::Moved, n[0] + (n[2] - n[0]) * k, n[1] + (n[3] - n[1]) * k);
            }
            advanceFrames(1);
            touch(TouchPhase::Ended, n[2], n[3]);
            break;
        }
        case K::Back:
            // The overlay gets the key first; when it reports the key as used, the game does not
            // see it.
            if (overlay_ && overlay_->backKey()) break;
            if (dispatcher_) dispatcher_->backKey();
            break;
        case K::Background:
            // The same order as in the overlay's pause hook: touches are cancelled before the
            // application goes to the background.
            if (dispatcher_) dispatcher_->cancelAllTouches();
            if (app_) app_->applicationDidEnterBackground();
            break;
        case K::Foreground:
            // The open book keeps the scene paused until it closes.
            if (app_ && !(overlay_ && overlay_->isBookOpen())) app_->applicationWillEnterForeground();
            break;
        case K::Host: {
            // Like a real call-back from another thread: handed over to the main thread, it
            // runs at the start of the next frame.
            Application* app = app_.get();
            // Copied because the posted function runs in a later frame, when `cmd` may no longer
            // exist.
            const std::string name = cmd.name, arg = cmd.argument;
            engine.mainThread().post([app, name, arg] {
                // A name the application does not know is logged, and the script carries on.
                if (app && !app->onHostCallback(name, arg)) logf("Unknown host call-back: %s", name.c_str());
            });
            break;
        }
        // Reseeds the same generator that --seed sets, so a script can make a later stretch
        // repeatable regardless of how many numbers were drawn before.
        case K::Seed: engine.random().seed(std::uint32_t(n[0])); break;
        case K::Dump: dump(); break;
        case K::Globals: {
            // Without an application the event still appears, holding nothing but its "ev" name.
            nlohmann::json ev = app_ ? app_->globals() : nlohmann::json::object();
            ev["ev"] = "globals";
            events_->emit(ev);
            break;
        }
        case K::Settings: {
            nlohmann::json ev = engine.settings().snapshot();
            // Setting a string key on a JSON array or plain value would throw, so a snapshot that
            // is not an object is replaced by an empty one.
            if (!ev.is_object()) ev = nlohmann::json::object();
            ev["ev"] = "settings";
            events_->emit(ev);
            break;
        }
        case K::Shot: {
            SoftwareRenderer renderer;
            // Draws the current state, overlay included, without advancing a frame.
            drawFrame(renderer, true);
            if (!renderer.writePng(cmd.name)) {
                reportError(cmd.line, "shot: cannot write " + cmd.name);
                return false;
            }
            break;
        }
        // Sets the flag and nothing more; run() leaves its loop after this command, and
        // advanceFrames() checks it too.
        case K::Quit: quit_ = true; break;
        case K::Camera:
        case K::Book:
            // Both commands need the overlay, which exists when --camera was given; otherwise this
            // is a script error.
            if (!overlay_) {
                reportError(cmd.line, std::string(cmd.kind == K::Camera ? "camera" : "book") + ": needs --camera");
                return false;
            }
            if (cmd.kind == K::Camera) {
                // Acts at once, but the overlay's capture steps run in advanceFrames(), so the
                // script has to let frames pass for them.
                overlay_->pressCamera();
            } else if (overlay_->isBookOpen()) {
                overlay_->closeBook();
            } else {
                overlay_->openBook();
            }
            break;
    }
    return true;
}

// A script that failed to parse is reported before any of its commands run. A failing command ends
// the run with status 2, while quit ends it with status 0, the same as reaching the last command.
int HeadlessRunner::run(const Script& script) {
    if (script.error) {
        reportError(script.error->line, script.error->text);
        return 2;
    }
    for (const Command& cmd : script.commands) {
        if (!execute(cmd)) return 2;
        if (quit_) break;
    }
    return 0;
}

}  // namespace tiplow::headless
