// The desktop platform on SDL2: window, GL context, input, timing and the main loop.
#include "engine/platform/sdl/SdlPlatform.h"

#include "engine/platform/sdl/GLContextChoice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "engine/audio/sdl/SdlSoundEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Texture.h"
#include "engine/host/desktop/DesktopHostCalls.h"
#include "engine/net/curl/CurlHttpClient.h"
#include "engine/overlay/HostOverlay.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/storage/UserSettings.h"
#include "engine/storage/file/FileSettings.h"

// The PNG writer's code is compiled into the software renderer's library.
#include <stb_image.h>
#include <stb_image_write.h>

namespace tiplow::sdl {

namespace {

// Opens a window with a GL context, starts the engine's services and runs the game until something
// sets the quit flag. Each turn of the loop in run gathers SDL events into touch lists, hands them
// over phase by phase, advances the game, then draws and swaps unless the game is in the
// background. Window sizes pass through updateFrameSize, which fits a frame inside the surface;
// touch positions and drawing both rely on that placement. Start-up order matters: frame,
// services, touch dispatcher, overlay, application. quit takes them down again and also serves
// failed starts and the destructor.
constexpr double kFrameSeconds = 1.0 / 60.0;
// A longer stall (a dragged window, a debugger) advances the game by this much only.
constexpr double kMaxStep = 0.1;
// The art is drawn for frames from 2:3 to 3:4 (width:height); a window of another shape shows
// the frame centred on bars of the page's calm plum.
constexpr double kNarrowest = 2.0 / 3.0, kWidest = 3.0 / 4.0;
constexpr Color4B kBars{43, 23, 54, 255};
constexpr int kMinWindowW = 240, kMinWindowH = 320;
// The window's icon: the title's play button, from the pack.
constexpr const char* kIconImage = "play-button.png";

// Exactly three conversions must succeed: "800x600" gives 3, while "800x600px" gives 4 because the
// extra character is read too. w and h may be overwritten even when the text is refused.
bool parseSize(const std::string& v, int& w, int& h) {
    char x = 0, extra = 0;
    return std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 && x == 'x' && w >= 1 &&
           h >= 1 && w <= 8192 && h <= 8192;
}

// rgba must hold exactly w * h * 4 bytes, rows packed without padding, so an empty read-back is
// refused here. The result also takes in the stream's state, since the encoder itself cannot see a
// failed write.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int w, int h) {
    std::ofstream out(path, std::ios::binary);
    if (!out || rgba.size() != std::size_t(w) * std::size_t(h) * 4) return false;
    // The encoder takes a plain function pointer, so the lambda captures nothing and gets the
    // stream through ctx.
    auto write = [](void* ctx, void* data, int size) {
        static_cast<std::ofstream*>(ctx)->write(static_cast<const char*>(data), size);
    };
    return stbi_write_png_to_func(write, &out, w, h, 4, rgba.data(), w * 4) != 0 && bool(out);
}

}  // namespace

const char* usage() {
    return "usage: tiplow [options]\n"
           "  --assets DIR              drop-in art folder, searched before the generated pack\n"
           "  --pack DIR                the generated pack (default: assets next to the program)\n"
           "  --settings FILE           stored-settings file (default: the user's data folder)\n"
           "  --store KEY=TYPE:VALUE    write a stored setting before start-up (repeatable)\n"
           "  --seed N                  seed of the random source\n"
           "  --analytics-endpoint URL  collection endpoint (also TIPLOW_ANALYTICS_ENDPOINT)\n"
           "  --tracking-id ID          tracking id (also TIPLOW_TRACKING_ID)\n"
           "  --window WxH              window size in screen units (default: fits the screen)\n"
           "  --fullscreen              start in fullscreen (F11 or Alt+Enter toggles)\n"
           "  --gl auto|es2|gl21        GL flavour (auto: GL 2.1 on a software rasteriser, else ES 2;\n"
           "                            each falls back on the other)\n"
           "  --stats                   print draw calls, quads and texture switches each second\n"
           "  --events                  print engine events as JSON lines\n"
           "  --fixed-step              advance exactly 1/60 s a frame (repeatable runs)\n"
           "  --frames N                quit after N frames\n"
           "  --shot-at SECONDS FILE    write the frame drawn at that game time as PNG (repeatable)\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error, bool& help) {
    help = false;
    o.launch.readEnvironment();
    for (int i = 1; i < argc; ++i) {
        // The shared launch options get the first look at each argument. continue moves the outer
        // loop on, while break leaves only the switch, and the argument is then tried as one of
        // the desktop's own.
        switch (o.launch.parse(argc, argv, i, error)) {
            case LaunchOptions::Parsed::Taken: continue;
            case LaunchOptions::Parsed::Failed: return false;
            case LaunchOptions::Parsed::NotShared: break;
        }
        const std::string arg = argv[i];
        // Advances i past the value so the loop does not read it as an option. The next word is
        // taken whatever it looks like: "--window --stats" tries "--stats" as a size and fails
        // there.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        char* end = nullptr;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after the help flag, so a bad option later in the line still fails.
            help = true;
        } else if (arg == "--window") {
            if (!value(v)) return false;
            if (!parseSize(v, o.windowW, o.windowH)) {
                error = "--window expects WxH (1..8192 each), got: " + v;
                return false;
            }
        } else if (arg == "--gl") {
            if (!value(o.gl)) return false;
            if (o.gl != "auto" && o.gl != "es2" && o.gl != "gl21") {
                error = "--gl expects auto, es2 or gl21, got: " + o.gl;
                return false;
            }
        } else if (arg == "--stats") {
            o.stats = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--events") {
            o.events = true;
        } else if (arg == "--fixed-step") {
            o.fixedStep = true;
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            // *end is non-zero when anything follows the digits, as in "10s". Zero is refused
            // because run reads a frame count of 0 as no limit.
            if (v.empty() || *end || n == 0) {
                error = "--frames expects a positive whole number, got: " + v;
                return false;
            }
            o.frames = n;
        } else if (arg == "--shot-at") {
            std::string file;
            // The || keeps the order: the first word is the time, the second the file. The message
            // from value is replaced by one that names both.
            if (!value(v) || !value(file)) {
                error = "--shot-at needs SECONDS and FILE";
                return false;
            }
            const double s = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !std::isfinite(s) || s < 0) {
                error = "--shot-at expects seconds >= 0, got: " + v;
                return false;
            }
            o.shots.push_back({s, file});
        } else {
            error = "unknown option: " + arg;
            return false;
        }
    }
    return true;
}

// The event is taken by value so that it can be stamped. The stamp is the game time set by run,
// not the wall clock, rounded to milliseconds: 1.23456 becomes 1.235.
void SdlPlatform::LineSink::emit(nlohmann::json event) {
    event["t"] = std::round(time * 1000.0) / 1000.0;
    // With the replace handler, text that is not valid UTF-8, say in a log line, is written with
    // substitutes; the default handler would throw.
    std::cout << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    std::cout.flush();
}

SdlPlatform::SdlPlatform(Options options, std::chrono::steady_clock::time_point started)
    : options_(std::move(options)), started_(started) {}

// run normally has called quit already. A second call does no harm, as each pointer is cleared
// once released.
SdlPlatform::~SdlPlatform() { quit(); }

// Counted from an arbitrary start, so only differences between two calls mean anything.
double SdlPlatform::now() const {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

// Makes window, context and renderer for one flavour, or undoes whatever it made and returns
// false. createFrame can then try the other flavour from a clean start.
bool SdlPlatform::tryContext(bool es) {
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    sdlgl::requestContext(es ? sdlgl::Flavour::Es2 : sdlgl::Flavour::Gl21);

    int w = options_.windowW, h = options_.windowH;
    // A width of 0 stands for no size asked for.
    if (w == 0) {
        // Portrait 3:4, as tall as fits the screen's usable area, at most 800.
        SDL_Rect usable{0, 0, 600, 800};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 600, 800};
        // A usable height of 1080 gives 972, capped to 800, and so a 600 x 800 window; 700 gives
        // 630 and a width of 472. The lower bound of 120 keeps the size positive on a tiny screen.
        h = std::max(120, std::min(800, usable.h * 9 / 10));
        w = h * 3 / 4;
    }
    window_ = SDL_CreateWindow("Tiplow Spa Salon", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, kMinWindowW, kMinWindowH);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        // The window goes too, because it was made with this flavour's attributes and the next try
        // needs one of its own.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    renderer_ = std::make_unique<GLRenderer>(&SDL_GL_GetProcAddress);
    if (!renderer_->ok()) {
        logf("GL renderer: %s", renderer_->error().c_str());
        // The renderer is dropped while its context still exists, since what it holds belongs to
        // that context.
        renderer_.reset();
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    return true;
}

// A false result may leave SDL started; run then calls quit to clean up. On success the window,
// context, renderer and frame size are all set.
bool SdlPlatform::createFrame() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "tiplow: cannot open a window (" << SDL_GetError()
                  << "). Is there a display? Set DISPLAY, or run the web build instead.\n";
        return false;
    }
    // Set at once, so that quit shuts SDL down even when a later step here fails.
    sdlStarted_ = true;
    // With no display SDL falls back on its offscreen driver: a window nobody sees. Only a
    // driver asked for by name (tests, tools) may be one of those.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // A driver named in the environment passes only if it is the one SDL really chose. An unset
    // variable makes asked null, and the offscreen driver is then refused.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        std::cerr << "tiplow: cannot open a window: there is no display (DISPLAY and WAYLAND_DISPLAY "
                     "are unset). Run it on a desktop, or run the web build instead.\n";
        return false;
    }
    // Without these two hints SDL can report one press both as a mouse and as a finger, and the
    // game would get two touches. handle also checks for the synthetic ids.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    bool ok = false;
    std::string tried;
    // Auto: GL ES 2, except on a software rasteriser, where desktop GL 2.1 draws faster; each
    // falls back on the other.
    const bool desktopFirst = options_.gl == "gl21" || (options_.gl == "auto" && sdlgl::probeSoftware());
    // Each value answers whether to try ES. With desktopFirst false the list is true, false: ES 2,
    // then GL 2.1; with it true the order turns round.
    for (const bool es : {!desktopFirst, desktopFirst}) {
        // A forced flavour skips the other, so there is no fallback and the error message names
        // only the one tried.
        if ((es && options_.gl == "gl21") || (!es && options_.gl == "es2")) continue;
        if ((ok = tryContext(es))) break;
        tried += std::string(tried.empty() ? "" : " or ") + sdlgl::name(es ? sdlgl::Flavour::Es2 : sdlgl::Flavour::Gl21);
    }
    if (!ok) {
        std::cerr << "tiplow: cannot create an " << tried << " context (" << SDL_GetError()
                  << "). The desktop game needs GL; the web build runs in a browser instead.\n";
        return false;
    }
    // Vsync where the driver has it; the frame cap in run() holds 60 fps either way.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    logf("GL: %s", renderer_->describe().c_str());
    // The director knows its frame size from here on, before any service or scene exists.
    updateFrameSize();
    return true;
}

// Installs the engine's services, finds the art pack and applies the launch options, in that
// order, because the options are applied to the engine that now holds the services.
void SdlPlatform::installServices() {
    Engine& engine = Engine::get();
    EngineServices services;
    const std::string& settingsFile = options_.launch.settingsFile;
    services.settings = settingsFile.empty() ? std::make_unique<FileSettings>()
                                             : std::make_unique<FileSettings>(settingsFile);
    services.sound = SdlSoundEngine::create();
    services.http = std::make_unique<CurlHttpClient>();
    // The host's call only raises the flag. Teardown waits for the loop in run, so it does not
    // happen underneath the game code that asked for it.
    services.host = std::make_unique<DesktopHostCalls>([this] { quit_ = true; });
    engine.install(std::move(services));

    std::string pack = options_.launch.packDir;
    if (pack.empty()) {
        // SDL's base path ends with a separator, so "assets" is appended directly. The string
        // belongs to the caller and goes back through SDL_free.
        if (char* base = SDL_GetBasePath()) {
            pack = std::string(base) + "assets";
            SDL_free(base);
        }
        std::ifstream manifest(pack + "/manifest.json");
        // Without a manifest beside the program, the folder built into the program is used. A pack
        // given by option skips this test.
        if (!manifest) pack = TIPLOW_DEFAULT_PACK_DIR;
    }
    std::string error;
    // A failure here is logged and start-up goes on.
    if (!options_.launch.apply(engine, pack, error)) log(error);
    setIcon();
}

// Decodes the icon to four channels whatever the file holds, to match the RGBA32 surface below.
// Each failure leaves the window without a custom icon and nothing worse.
void SdlPlatform::setIcon() {
    std::vector<std::uint8_t> bytes;
    const std::string path = Engine::get().textures().resolve(kIconImage);
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = nullptr;
    if (!path.empty() && readFileBytes(path, bytes) && !bytes.empty())
        pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        logf("window icon: %s not found or not decodable; the system's icon stays", kIconImage);
        return;
    }
    // The surface points at the decoded pixels and does not own them, so they are freed only after
    // the surface is gone.
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    stbi_image_free(pixels);
}

// The state is read from the window itself, not from a flag kept here, so it stays right when a
// switch is refused.
void SdlPlatform::toggleFullscreen() {
    const bool on = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logf("fullscreen refused (%s); the game plays on in its window", SDL_GetError());
        return;
    }
    if (options_.events) sink_.emit({{"ev", "fullscreen"}, {"on", on}});
    // Done at once so the next frame is drawn at the new size without waiting for SDL's resize
    // event.
    updateFrameSize();
}

// Fits the frame into the drawable surface, centres it and passes the result to the renderer, the
// director and, once there is one, the overlay. A change of shape has to come through here, or
// touches and drawing would disagree about where the frame lies.
void SdlPlatform::updateFrameSize() {
    int w = 1, h = 1;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A window shrunk to nothing still has a 1 x 1 frame: nothing divides by zero.
    surfaceW_ = std::max(1, w);
    surfaceH_ = std::max(1, h);
    double fw = surfaceW_, fh = surfaceH_;
    // A surface of 1920 x 1080 is too wide: the frame becomes 810 x 1080 with bars of 555 on each
    // side. One of 600 x 1200 is too tall: 600 x 900, with bars of 150 above and below.
    if (fw / fh > kWidest) fw = fh * kWidest;
    else if (fw / fh < kNarrowest) fh = fw / kNarrowest;
    frameW_ = std::max(1, int(std::lround(fw)));
    frameH_ = std::max(1, int(std::lround(fh)));
    frameX_ = (surfaceW_ - frameW_) / 2;
    frameY_ = (surfaceH_ - frameH_) / 2;
    if (renderer_) renderer_->setPlacement(frameX_, frameY_, surfaceW_, surfaceH_, kBars);
    Engine::get().director().setFrameSize({float(frameW_), float(frameH_)});
    if (overlay_) overlay_->setFrame({float(frameW_), float(frameH_)}, pixelsPerMm());
    if (options_.events)
        sink_.emit({{"ev", "frame"}, {"w", frameW_}, {"h", frameH_}, {"x", frameX_}, {"y", frameY_},
                    {"window_w", surfaceW_}, {"window_h", surfaceH_}});
}

// Takes frame coordinates. The right and lower edges are outside: with a width of 600, x may reach
// 599.9 but not 600.
bool SdlPlatform::insideFrame(Vec2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x < float(frameW_) && p.y < float(frameH_);
}

// Gives SDL's 64-bit finger id a small number that stays the same while the finger is down. The
// entry is erased on release, so the same SDL id gets a new number at its next press. handle uses
// 0 for the mouse.
int SdlPlatform::touchId(std::int64_t finger) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    const int id = nextFinger_++;
    fingers_[finger] = id;
    return id;
}

namespace {
// One entry per finger and phase; a later move of the same finger replaces the earlier one.
void put(TouchDispatcher::TouchPoints& set, int id, Vec2 p) {
    for (auto& entry : set)
        if (entry.first == id) {
            entry.second = p;
            return;
        }
    set.emplace_back(id, p);
}
}  // namespace

// Minimising a window can bring several of these events, so a second call returns at once and the
// application hears of it only once. The touches gathered so far in this poll are dropped before
// the cancel, or pollInput would deliver them to a game that has just been paused.
void SdlPlatform::enterBackground() {
    if (background_) return;
    background_ = true;
    // With this false, a button release that arrives later is ignored, as its touch has been
    // cancelled.
    mouseDown_ = false;
    fingers_.clear();
    began_.clear();
    moved_.clear();
    ended_.clear();
    if (dispatcher_) dispatcher_->cancelAllTouches();
    if (app_) app_->applicationDidEnterBackground();
}

// The counterpart of enterBackground, silent unless that ran first. The window events for shown at
// start-up and for focus gained therefore do nothing by themselves.
void SdlPlatform::enterForeground() {
    if (!background_) return;
    background_ = false;
    // The open book keeps the scene paused until it closes.
    if (app_ && !(overlay_ && overlay_->isBookOpen())) app_->applicationWillEnterForeground();
}

// Sorts one event. Touches are only collected in the began, moved and ended lists for pollInput to
// deliver, while keys and window changes act at once.
void SdlPlatform::handle(const SDL_Event& e) {
    // Mouse positions are in window units; the frame is in drawable pixels (HiDPI differs).
    auto fromWindow = [&](int x, int y) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        // Scales to the surface, then moves the origin to the frame's corner. With an 800-unit
        // window, a 1600-pixel surface and a frame starting at 200, x = 300 becomes 600 - 200 =
        // 400. Positions over the bars come out negative or beyond the frame.
        return Vec2{float(x) * float(surfaceW_) / float(std::max(1, ww)) - float(frameX_),
                    float(y) * float(surfaceH_) / float(std::max(1, wh)) - float(frameY_)};
    };
    auto fromFinger = [&](float x, float y) {
        // SDL gives finger positions as fractions of the window from 0 to 1, so the window's size
        // in units is not needed.
        return Vec2{x * float(surfaceW_) - float(frameX_), y * float(surfaceH_) - float(frameY_)};
    };
    switch (e.type) {
        // Only the flag is set; run sees it right after the poll and leaves the loop.
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: updateFrameSize(); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: enterBackground(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Without a window manager a window may never be focused; only a focus it
                    // had and lost sends the game away.
                    if (focused_) enterBackground();
                    focused_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    enterForeground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: enterForeground(); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            // Repeats are ignored, or holding the key would switch back and forth.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                  (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0))) {
                toggleFullscreen();
                break;
            }
            // The overlay is asked before the dispatcher, and a true answer from its backKey keeps
            // the key from the game.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
                                  e.key.keysym.sym == SDLK_AC_BACK) && dispatcher_ &&
                !(overlay_ && overlay_->backKey()))
                dispatcher_->backKey();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A press on the bars is no touch; one that began in the frame is followed anywhere.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !mouseDown_ &&
                insideFrame(fromWindow(e.button.x, e.button.y))) {
                mouseDown_ = true;
                put(began_, 0, fromWindow(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // There is no frame test here: a drag that leaves the frame goes on reporting
            // positions outside it.
            if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID) put(moved_, 0, fromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && mouseDown_) {
                mouseDown_ = false;
                put(ended_, 0, fromWindow(e.button.x, e.button.y));
            }
            break;
        case SDL_FINGERDOWN:
            // Only the press is tested against the frame. A finger that starts on the bars gets no
            // entry in fingers_, so its moves and release are ignored by the checks below.
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID && insideFrame(fromFinger(e.tfinger.x, e.tfinger.y)))
                put(began_, touchId(e.tfinger.fingerId), fromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID && fingers_.count(e.tfinger.fingerId))
                put(moved_, touchId(e.tfinger.fingerId), fromFinger(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (e.tfinger.touchId != SDL_MOUSE_TOUCHID && fingers_.count(e.tfinger.fingerId)) {
                // The number is looked up before the erase; the other way round, touchId would
                // hand out a new one and the game's touch would not end.
                put(ended_, touchId(e.tfinger.fingerId), fromFinger(e.tfinger.x, e.tfinger.y));
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        default: break;
    }
}

// Empties SDL's queue, lets the overlay take its share, then sends at most one call per phase in
// the order began, moved, ended. A finger that moves and lifts within one poll therefore reaches
// its last moved position before it ends.
void SdlPlatform::pollInput() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // A finger that went down and up within one poll still begins before it ends.
    if (overlay_) routeThroughOverlay();
    if (dispatcher_) {
        if (!began_.empty()) dispatcher_->touchesBegan(began_);
        if (!moved_.empty()) dispatcher_->touchesMoved(moved_);
        if (!ended_.empty()) dispatcher_->touchesEnded(ended_);
    }
    // Cleared even when there is no dispatcher, so old points do not turn up in a later poll.
    began_.clear();
    moved_.clear();
    ended_.clear();
}

// Screenshots are read after drawing and before run swaps, because the back buffer's content is
// not defined after a swap.
void SdlPlatform::drawFrame() {
    if (overlay_) {
        overlay_->drawFrame(*renderer_);
    } else {
        Engine::get().director().drawScene(*renderer_);
    }
    takeShots();
}

// Compares frame numbers, not seconds: a shot at 0.5 s is due at frame 30. The test is "at or
// after", so a shot whose frame fell in the background is taken at the next one drawn, and a shot
// at 0 is taken with the first.
void SdlPlatform::takeShots() {
    for (Options::Shot& shot : options_.shots) {
        // The same frame the headless runner's "wait S" then "shot" draws.
        if (shot.taken || double(frame_) + 1e-6 < std::round(shot.seconds / kFrameSeconds)) continue;
        // Marked before the write, so a file that cannot be written is tried once and not again
        // every frame.
        shot.taken = true;
        const std::vector<std::uint8_t> rgba = renderer_->readPixels();
        if (!writePng(shot.file, rgba, renderer_->frameWidth(), renderer_->frameHeight()))
            logf("Cannot write the screenshot %s", shot.file.c_str());
        else if (options_.events)
            sink_.emit({{"ev", "shot"}, {"file", shot.file}, {"w", renderer_->frameWidth()}, {"h", renderer_->frameHeight()}});
    }
}

void SdlPlatform::swap() { SDL_GL_SwapWindow(window_); }

void SdlPlatform::reportStats() {
    const RenderStats& s = renderer_->lastFrameStats();
    const double t = now();
    ++statsFrames_;
    if (t - statsSince_ < 1.0) return;
    const double fps = double(statsFrames_) / (t - statsSince_);
    std::printf("stats: fps=%.1f draw_calls=%zu quads=%zu texture_switches=%zu culled=%zu still_quads=%zu frame=%dx%d\n",
                fps, s.drawCalls, s.quads, s.textureSwitches, s.culled, s.stillQuads, frameW_, frameH_);
    std::fflush(stdout);
    statsSince_ = t;
    statsFrames_ = 0;
}

// Takes everything down in the reverse order of need: application, overlay, engine, renderer,
// context, window, SDL. Each step copes with parts that were never made, so run may call it from a
// failed start.
void SdlPlatform::quit() {
    Engine& engine = Engine::get();
    if (app_) {
        // Settings are flushed and the scene is ended while the services they use are still
        // installed.
        engine.settings().flush();
        engine.director().end();
        app_.reset();
    }
    // The overlay's hooks reach into the application and the renderer, so it goes before the
    // renderer.
    overlay_.reset();
    // The sink is a member of this object, and the engine must not keep a pointer to it.
    engine.setEventSink(nullptr);
    // Textures hold GL names: release them while the context still exists.
    engine.reset();
    engine.setLayerInput(nullptr);
    // The dispatcher is owned through the engine's layer input, so this borrowed pointer is
    // cleared with it.
    dispatcher_ = nullptr;
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
}

// Returns 3 when no window or context could be made, 1 when the application fails to start and 0
// after a normal run.
int SdlPlatform::run(std::unique_ptr<Application> app) {
    Engine& engine = Engine::get();
    engine.reset();
    if (options_.events) {
        // The sinks are set before the frame is created so that messages from window and GL
        // start-up come out as events too.
        engine.setEventSink(&sink_);
        engine.setLogSink([this](const std::string& line) { sink_.emit({{"ev", "log"}, {"text", line}}); });
        engine.setMessageBoxSink([this](const std::string& title, const std::string& text) {
            sink_.emit({{"ev", "message_box"}, {"title", title}, {"text", text}});
        });
    }
    engine.director().setSceneListener([this](Scene* scene) {
        // Reports the class of the scene's first child when it has one, and the scene's own class
        // otherwise. The overlay gets the same name.
        const auto& children = scene->getChildren();
        const char* name = children.empty() ? scene->className() : children.front()->className();
        if (options_.events) sink_.emit({{"ev", "scene"}, {"name", name}});
        // The listener is set before the overlay exists, hence the test.
        if (overlay_) overlay_->sceneStarted(name);
    });
    auto sinceStart = [this] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
    };
    if (!createFrame()) {
        quit();
        return 3;
    }
    if (options_.fullscreen) toggleFullscreen();
    const double frameReady = sinceStart();
    installServices();
    const double servicesReady = sinceStart();
    auto dispatcher = std::make_unique<TouchDispatcher>();
    // The plain pointer is taken before ownership moves to the engine, and serves pollInput and
    // enterBackground until quit clears it.
    dispatcher_ = dispatcher.get();
    engine.setLayerInput(std::move(dispatcher));
    updateFrameSize();
    // The overlay has to be in place before the application launches, so that it hears of the
    // first scene.
    installOverlay();

    app_ = std::move(app);
    if (!app_ || !app_->applicationDidFinishLaunching()) {
        std::cerr << "tiplow: start-up failed\n";
        quit();
        return 1;
    }

    const double launched = sinceStart();
    Director& director = engine.director();
    // Taken after launch, so loading time does not count as game time in the first step.
    double last = now();
    statsSince_ = last;
    bool firstFrame = true;
    while (!quit_) {
        const double frameStart = now();
        pollInput();
        // Leaves before the game is advanced or drawn once more.
        if (quit_) break;
        double dt = options_.fixedStep ? kFrameSeconds : std::min(kMaxStep, frameStart - last);
        last = frameStart;
        ++frame_;
        gameTime_ += dt;
        // In fixed-step runs the time is a product, not a sum, so rounding errors do not pile up
        // over many frames and event times repeat from run to run.
        sink_.time = options_.fixedStep ? double(frame_) * kFrameSeconds : gameTime_;
        director.mainLoop(float(dt));
        if (overlay_) overlay_->update(float(dt));
        engine.sound().update();
        // In the background the director and sound are still updated; only drawing, swapping and
        // what follows them are left out.
        if (!background_) {
            drawFrame();
            swap();
            // The photo's PNG is written after the frame is on screen: no frame waits for it.
            if (overlay_) overlay_->afterFrame();
            if (firstFrame) {
                firstFrame = false;
                const double ms = sinceStart();
                if (options_.stats)
                    std::printf("stats: first_frame_ms=%.1f (window and GL %.1f, services %.1f, launch %.1f, "
                                "first frame %.1f)\n",
                                ms, frameReady, servicesReady - frameReady, launched - servicesReady, ms - launched);
                if (options_.events) sink_.emit({{"ev", "first_frame"}, {"ms", ms}});
            }
            if (options_.stats) reportStats();
        }
        // Counts turns of the loop, including those in the background; 0 means no limit.
        if (options_.frames && frame_ >= options_.frames) break;
        // The 60 fps cap, for drivers without vsync (and for minimised windows, which do not
        // swap at all).
        const double spent = now() - frameStart;
        // A frame that took 10 ms leaves 6.67 ms, cut to a request of 6. The test comes first
        // because a negative remainder must not be converted to an unsigned number.
        if (spent < kFrameSeconds) SDL_Delay(Uint32((kFrameSeconds - spent) * 1000.0));
    }
    quit();
    return 0;
}

}  // namespace tiplow::sdl
