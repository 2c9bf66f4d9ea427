// The headless platform and script runner.
#include "engine/platform/headless/HeadlessRunner.h"

#include <cmath>
#include <cstdlib>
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
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/storage/file/FileSettings.h"
#include "engine/storage/null/NullSettings.h"

namespace tiplow::headless {

namespace {

constexpr double kDesignW = 768, kDesignH = 1024;

nlohmann::json nodeEvent(Node& node, const std::string& path) {
    const Rect box = node.getBoundingBox();
    const Vec2 world = node.convertToWorldSpace(node.getAnchorPointInPoints());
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
           "  -h, --help                print this text and exit\n"
           "script, one command a line (points: design points of the 768x1024 canvas, y up):\n"
           "  wait S | frames N\n"
           "  down X Y [ID] | move X Y [ID] | up X Y [ID] | cancel X Y [ID]\n"
           "      finger ID 0..9 (default 0); cancel: the system took the finger away\n"
           "  tap X Y | drag X1 Y1 X2 Y2 N\n"
           "  back | background | foreground | host NAME [ARG] | seed N\n"
           "  dump | globals | settings | shot FILE.png | quit\n"
           "output: one JSON event a line on standard output; a script error exits with status 2\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error, bool& help) {
    help = false;
    o.launch.readEnvironment();
    for (int i = 1; i < argc; ++i) {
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

void JsonLineSink::emit(nlohmann::json event) {
    event["t"] = std::round(double(frame_) * HeadlessRunner::kFrameSeconds * 1000.0) / 1000.0;
    // Invalid UTF-8 in a logged text must not abort the run.
    out_ << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
}

HeadlessRunner::HeadlessRunner(Options options, std::ostream& out)
    : options_(std::move(options)), out_(out), sink_(out) {}

HeadlessRunner::~HeadlessRunner() {
    Engine& engine = Engine::get();
    engine.director().end();
    app_.reset();
    engine.setEventSink(nullptr);
    engine.reset();
    engine.setLayerInput(nullptr);
    // Both sinks point into this runner.
    engine.setLogSink(nullptr);
    engine.setMessageBoxSink(nullptr);
}

bool HeadlessRunner::start(std::unique_ptr<Application> app) {
    Engine& engine = Engine::get();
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
    engine.install(std::move(services));

    const std::string& pack = options_.launch.packDir;
    std::string error;
    if (!options_.launch.apply(engine, pack.empty() ? std::string(TIPLOW_DEFAULT_PACK_DIR) : pack, error)) {
        reportError(0, error);
        return false;
    }

    auto dispatcher = std::make_unique<TouchDispatcher>();
    dispatcher_ = dispatcher.get();
    engine.setLayerInput(std::move(dispatcher));

    engine.setEventSink(events_);
    engine.setMessageBoxSink([this](const std::string& title, const std::string& text) {
        events_->emit({{"ev", "message_box"}, {"title", title}, {"text", text}});
    });
    engine.director().setFrameSize({float(options_.frameW), float(options_.frameH)});
    engine.director().setSceneListener([this](Scene* scene) {
        // A screen's scene holds its layer as the first child; report that class.
        const auto& children = scene->getChildren();
        const char* name = children.empty() ? scene->className() : children.front()->className();
        events_->emit({{"ev", "scene"}, {"name", name}});
    });

    app_ = std::move(app);
    if (!app_ || !app_->applicationDidFinishLaunching()) {
        log("Start-up failed");
        return false;
    }
    return true;
}

void HeadlessRunner::advanceFrames(std::uint64_t n) {
    Director& director = Engine::get().director();
    for (std::uint64_t i = 0; i < n && !quit_; ++i) {
        ++frame_;
        sink_.setFrame(frame_);
        director.mainLoop(float(kFrameSeconds));
    }
}

void HeadlessRunner::reportError(int line, const std::string& text) {
    events_->emit({{"ev", "error"}, {"line", line}, {"text", text}});
}

void HeadlessRunner::touch(TouchPhase phase, double x, double y, int finger) {
    Director& director = Engine::get().director();
    const Size win = director.getWinSize();
    const Vec2 window{float(x * win.width / kDesignW), float(y * win.height / kDesignH)};
    const std::vector<std::pair<int, Vec2>> touches{{finger, director.windowToFrame(window)}};
    if (!dispatcher_) return;
    switch (phase) {
        case TouchPhase::Began: dispatcher_->touchesBegan(touches); break;
        case TouchPhase::Moved: dispatcher_->touchesMoved(touches); break;
        case TouchPhase::Ended: dispatcher_->touchesEnded(touches); break;
        case TouchPhase::Cancelled: dispatcher_->touchesCancelled(touches); break;
    }
}

void HeadlessRunner::dump() {
    Scene* scene = Engine::get().director().getRunningScene();
    if (!scene) return;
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

bool HeadlessRunner::execute(const Command& cmd) {
    using K = Command::Kind;
    Engine& engine = Engine::get();
    const auto& n = cmd.numbers;
    switch (cmd.kind) {
        case K::Wait: advanceFrames(std::uint64_t(std::llround(n[0] / kFrameSeconds))); break;
        case K::Frames: advanceFrames(std::uint64_t(n[0])); break;
        case K::Down: touch(TouchPhase::Began, n[0], n[1], cmd.finger); break;
        case K::Move: touch(TouchPhase::Moved, n[0], n[1], cmd.finger); break;
        case K::Up: touch(TouchPhase::Ended, n[0], n[1], cmd.finger); break;
        case K::Cancel: touch(TouchPhase::Cancelled, n[0], n[1], cmd.finger); break;
        case K::Tap:
            touch(TouchPhase::Began, n[0], n[1]);
            advanceFrames(1);
            touch(TouchPhase::Ended, n[0], n[1]);
            break;
        case K::Drag: {
            const int moves = int(n[4]);
            touch(TouchPhase::Began, n[0], n[1]);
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
            if (dispatcher_) dispatcher_->backKey();
            break;
        case K::Background:
            if (dispatcher_) dispatcher_->cancelAllTouches();
            if (app_) app_->applicationDidEnterBackground();
            break;
        case K::Foreground:
            if (app_) app_->applicationWillEnterForeground();
            break;
        case K::Host: {
            // Like a real call-back from another thread: handed over to the main thread, it
            // runs at the start of the next frame.
            Application* app = app_.get();
            const std::string name = cmd.name, arg = cmd.argument;
            engine.mainThread().post([app, name, arg] {
                if (app && !app->onHostCallback(name, arg)) logf("Unknown host call-back: %s", name.c_str());
            });
            break;
        }
        case K::Seed: engine.random().seed(std::uint32_t(n[0])); break;
        case K::Dump: dump(); break;
        case K::Globals: {
            nlohmann::json ev = app_ ? app_->globals() : nlohmann::json::object();
            ev["ev"] = "globals";
            events_->emit(ev);
            break;
        }
        case K::Settings: {
            nlohmann::json ev = engine.settings().snapshot();
            if (!ev.is_object()) ev = nlohmann::json::object();
            ev["ev"] = "settings";
            events_->emit(ev);
            break;
        }
        case K::Shot: {
            SoftwareRenderer renderer;
            engine.director().drawScene(renderer);
            if (!renderer.writePng(cmd.name)) {
                reportError(cmd.line, "shot: cannot write " + cmd.name);
                return false;
            }
            break;
        }
        case K::Quit: quit_ = true; break;
    }
    return true;
}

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
