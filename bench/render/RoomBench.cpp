// What a frame of each room costs on the GL renderer and on SDL_Renderer, against the floor: one
// full-screen textured quad. Every room is reached from start-up through the game's own touches
// (as the end-to-end scripts play it) and measured in its heaviest typical use: the spa with the
// shower spraying over the face, the make-up table with a finger scrolling the open hair panel,
// the salon with the dryer dragged over the hair (page 2 of its shelf), the wardrobe with its
// dress panel open. Each timed frame is the game's update, the draw, and a one-pixel read-back
// that waits until the frame is really drawn; first-frame uploads happen before the clock runs.
//
// Run under llvmpipe (SDL_VIDEODRIVER=offscreen, or any X display), pinned as the README says.
// TIPLOW_BENCH_GL=es2|gl21 forces the GL context (default: the one the desktop game picks);
// TIPLOW_BENCH_ASSETS=DIR draws the art of DIR instead of the pack's (a copy without the pack's
// visible-rectangle marks measures untrimmed drawing); TIPLOW_BENCH_KEEP_PIXELS=1 keeps the CPU
// copy of every uploaded image, as the renderer once did; TIPLOW_BENCH_STILL=0 draws every frame
// whole, without the still layer; TIPLOW_BENCH_SHOTS=DIR writes each
// room's last frame, on GL and on SDL_Renderer, to DIR/<benchmark>.png, to look at what was timed.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#define STBI_WRITE_NO_STDIO  // the implementation lives in the software renderer, without stdio
#include <stb_image_write.h>

#include <fstream>

#include "bench/render/SdlRendererWindow.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Texture.h"
#include "engine/platform/headless/HeadlessRunner.h"
#include "engine/render/gl/GLRenderer.h"
#include "tests/engine/render/gl/GLTestContext.h"

namespace tiplow {
namespace {

constexpr int kFrameW = 768, kFrameH = 1024;
constexpr int kPhoneW = 1170, kPhoneH = 1755;
constexpr int kWarmUpFrames = 8;

// From start-up to the chooser.
#define TO_THE_CHOOSER "wait 3.0\ntap 262 464\nwait 1.5\n"

struct RoomPlay {
    const char* name;
    const char* layer;   // class name of the room's main layer, to check the script got there
    const char* script;  // from start-up to the room in use, design points
    // Each frame the finger moves to `a` and `b` in turn (it is down from the script), unless
    // the room is only watched.
    bool moves;
    Vec2 a, b;
};

const RoomPlay kRooms[] = {
    // The shower picked up by a long press on the shelf, spraying over the face.
    {"spa", "SpaView", TO_THE_CHOOSER "tap 384 821\nwait 4.5\ndown 647.5 251.3\nwait 1.1\nmove 384 560\nwait 1.0\n",
     true, {354, 560}, {414, 560}},
    // The hair panel opened from its tool, a finger dragging it up and down.
    {"makeup", "MakeUpView",
     TO_THE_CHOOSER "tap 200 550\nwait 3.5\ntap 384 500\nwait 0.7\ntap 183.38 216.34\nwait 1.5\ndown 715 600\nframes 1\n",
     true, {715, 520}, {715, 680}},
    // Page 2 of the shelf, the dryer, a finger down on the hair; moves of 40 points pass the
    // salon's 10-point filter, so every strand flutters.
    // (The next button and the dryer sit at (736, 199) and (645, 175) of the salon's own layout,
    // which the runner's design points put at (736, 322.75) and (645, 302.35).)
    {"salon", "HairSalon",
     TO_THE_CHOOSER "tap 600 550\nwait 1.5\ntap 736 322.75\nwait 0.5\ntap 645 302.35\nwait 0.5\ndown 300 700\nframes 1\n",
     true, {300, 700}, {340, 700}},
    // The dress panel open.
    {"dressup", "DressUpView", TO_THE_CHOOSER "tap 384 212\nwait 1.5\ntap 72.6 409.9\nwait 1.0\n", false, {}, {}},
};

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

test::GLTestContext::Choice contextChoice() {
    const char* gl = env("TIPLOW_BENCH_GL");
    if (gl && std::strcmp(gl, "es2") == 0) return test::GLTestContext::Choice::Es2;
    if (gl && std::strcmp(gl, "gl21") == 0) return test::GLTestContext::Choice::Gl21;
    return test::GLTestContext::Choice::LikeTheGame;
}

std::string glLabel(const test::GLTestContext& context) {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(test::GLTestContext::proc("glGetString"));
    const unsigned char* renderer = getString ? getString(0x1F01) : nullptr;
    return std::string(sdlgl::name(context.flavour())) + ", " +
           (renderer ? reinterpret_cast<const char*>(renderer) : "?");
}

// CPU time of every thread of the process (llvmpipe's rasterising threads with ours), ms: on a
// shared machine a steadier measure of the work a frame takes than its wall time.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Per iteration, from the CPU time at the timed loop's start.
void cpuCounter(benchmark::State& state, double startMs) {
    state.counters["all_threads_cpu_ms"] = (processCpuMs() - startMs) / double(std::max<std::int64_t>(1, state.iterations()));
}

// Waits until GL has drawn the frame, as every benchmark here does. Looked up for each context:
// SDL may unload the driver when the last one goes.
class PixelReader {
public:
    PixelReader() : readPixels_(reinterpret_cast<ReadPixels>(test::GLTestContext::proc("glReadPixels"))) {}
    void operator()() {
        constexpr unsigned kRgba = 0x1908, kUnsignedByte = 0x1401;
        unsigned char pixel[4] = {};
        if (readPixels_) readPixels_(0, 0, 1, 1, kRgba, kUnsignedByte, pixel);
        benchmark::DoNotOptimize(pixel[0]);
    }

private:
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    ReadPixels readPixels_;
};

// Writes a frame (RGBA, top row first) to DIR/<renderer>_<room>_<w>x<h>.png where
// TIPLOW_BENCH_SHOTS=DIR asks.
void writeShot(const char* renderer, const char* room, const std::vector<std::uint8_t>& rgba, int w, int h) {
    const char* dir = env("TIPLOW_BENCH_SHOTS");
    if (!dir || rgba.size() != std::size_t(w) * std::size_t(h) * 4) return;
    const std::string path = std::string(dir) + "/" + renderer + "_" + room + "_" + std::to_string(w) + "x" +
                             std::to_string(h) + ".png";
    std::ofstream out(path, std::ios::binary);
    auto write = [](void* file, void* data, int size) {
        static_cast<std::ofstream*>(file)->write(static_cast<const char*>(data), size);
    };
    stbi_write_png_to_func(write, &out, w, h, 4, rgba.data(), w * 4);
}

// The game, started by the headless platform and played into a room.
class Room {
public:
    Room(const RoomPlay& play, int frameW, int frameH) : play_(play) {
        headless::Options options;
        options.frameW = frameW;
        options.frameH = frameH;
        options.launch.packDir = TIPLOW_ASSET_DIR;
        if (const char* assets = env("TIPLOW_BENCH_ASSETS")) options.launch.assetsDir = assets;
        runner_ = std::make_unique<headless::HeadlessRunner>(options, events_);
        ok_ = runner_->start(createApplication()) && runner_->run(headless::parseScript(play.script)) == 0;
        Scene* scene = Engine::get().director().getRunningScene();
        ok_ = ok_ && scene && !scene->getChildren().empty() &&
              std::string(scene->getChildren().front()->className()) == play.layer;
        toA_ = headless::parseScript(point("move", play.a) + "frames 1\n");
        toB_ = headless::parseScript(point("move", play.b) + "frames 1\n");
        still_ = headless::parseScript("frames 1\n");
    }
    [[nodiscard]] bool ok() const { return ok_; }

    void frame() {
        runner_->run(!play_.moves ? still_ : (step_++ % 2) ? toB_ : toA_);
        events_.str("");
    }

private:
    static std::string point(const char* verb, Vec2 p) {
        return std::string(verb) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }
    const RoomPlay& play_;
    std::ostringstream events_;
    std::unique_ptr<headless::HeadlessRunner> runner_;
    headless::Script toA_, toB_, still_;
    bool ok_ = false;
    int step_ = 0;
};

// The renderer as the game makes it, but for what the TIPLOW_BENCH_ settings above ask.
void configure(GLRenderer& renderer) {
    renderer.setReleaseUploadedPixels(!env("TIPLOW_BENCH_KEEP_PIXELS"));
    const char* still = env("TIPLOW_BENCH_STILL");
    renderer.setStillLayer(!still || std::strcmp(still, "0") != 0);
}

void textureCounters(benchmark::State& state, const GLRenderer* gl) {
    const TextureCache& cache = Engine::get().textures();
    state.counters["cpu_MB"] = double(cache.residentBytes()) / 1e6;
    if (gl) state.counters["gpu_MB"] = double(gl->textureBytes()) / 1e6;
}

void glRoom(benchmark::State& state, const RoomPlay& play, int w, int h) {
    test::GLTestContext context(w, h, contextChoice());
    if (!context.ok()) {
        state.SkipWithError(("no GL context: " + context.why()).c_str());
        return;
    }
    Room room(play, w, h);
    if (!room.ok()) {
        state.SkipWithError("the script did not reach the room");
        return;
    }
    GLRenderer renderer(&test::GLTestContext::proc);
    configure(renderer);
    state.SetLabel(glLabel(context));
    PixelReader readOnePixel;
    Director& director = Engine::get().director();
    for (int i = 0; i < kWarmUpFrames; ++i) {
        room.frame();
        director.drawScene(renderer);
        readOnePixel();
    }
    std::size_t uploads = 0, stillMade = 0;
    const double cpu = processCpuMs();
    for (auto _ : state) {
        room.frame();
        director.drawScene(renderer);
        readOnePixel();
        uploads += renderer.lastFrameStats().uploads;
        stillMade += renderer.lastFrameStats().stillLayerMade;
    }
    cpuCounter(state, cpu);
    writeShot("gl", play.name, renderer.readPixels(), w, h);
    state.counters["draw_calls"] = double(renderer.lastFrameStats().drawCalls);
    state.counters["quads"] = double(renderer.lastFrameStats().quads);
    state.counters["overdraw"] = renderer.lastFrameStats().pixels / (double(w) * double(h));
    state.counters["timed_uploads"] = double(uploads);
    state.counters["still_quads"] = double(renderer.lastFrameStats().stillQuads);
    // Of the timed frames, the share that drew the still layer anew.
    state.counters["still_made"] = double(stillMade) / double(std::max<std::int64_t>(1, state.iterations()));
    textureCounters(state, &renderer);
}

// Draws each quad with its own SDL_RenderGeometry call, as a game on SDL's 2D renderer alone
// would (one call per sprite): the whole image, as SDL_RenderCopyEx draws it (the baseline), or,
// `trimmed`, only the rectangles (and trapezoids) the GL renderer draws, so that only the
// submission differs.
// Textures are uploaded once: the whole image, or the kept box.
class SdlRendererAdapter : public Renderer {
public:
    SdlRendererAdapter(SDL_Renderer* sdl, SDL_ScaleMode scale, bool trimmed)
        : sdl_(sdl), scale_(scale), trimmed_(trimmed) {}
    ~SdlRendererAdapter() override {
        for (auto& [texture, sdlTexture] : textures_) SDL_DestroyTexture(sdlTexture);
    }
    void begin(Size window, int frameW, int frameH) override {
        sx_ = float(frameW) / window.width;
        sy_ = float(frameH) / window.height;
        h_ = window.height;
        calls = 0;
        clips_.clear();
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
    }
    void drawQuad(const Quad& q) override {
        const Texture& t = *q.texture;
        const TexelRect box = trimmed_ ? t.box() : TexelRect{0, 0, t.width(), t.height()};
        if (box.empty()) return;
        const std::vector<TexelRect> whole{box};
        vertices_.clear();
        indices_.clear();
        const QuadVertex& c0 = q.corners[0];
        const Vec2 ps = q.corners[1].pos - c0.pos, pt = q.corners[2].pos - c0.pos;
        const float uS = q.corners[1].u - c0.u, vT = q.corners[2].v - c0.v;
        auto range = [](int first, int count, int side, float from, float span, float& lo, float& hi) {
            if (span == 0) {
                lo = 0;
                hi = 1;
                return;
            }
            float a = (float(first) / float(side) - from) / span, b = (float(first + count) / float(side) - from) / span;
            if (a > b) std::swap(a, b);
            lo = std::max(a, 0.0f);
            hi = std::min(b, 1.0f);
        };
        // A turned quad draws the trapezoids where it shows their rectangles whole, as ours does.
        const std::vector<TexelSlant>& slants = t.visibleSlants();
        const bool leanIn = trimmed_ && !slants.empty() && uS != 0 && vT != 0 && isTurned(q);
        const std::vector<TexelRect>& rects = trimmed_ ? t.visibleRects() : whole;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const TexelRect& r = rects[i];
            float s0, s1, t0, t1;
            range(r.x, r.w, t.width(), c0.u, uS, s0, s1);
            range(r.y, r.h, t.height(), c0.v, vT, t0, t1);
            if (!(s0 < s1) || !(t0 < t1)) continue;
            const int base = int(vertices_.size());
            auto vertex = [&](float sv, float tv) {
                const Vec2 p = c0.pos + ps * sv + pt * tv;
                const float u = (c0.u + uS * sv) * float(t.width()), v = (c0.v + vT * tv) * float(t.height());
                SDL_Vertex vx;
                vx.position = {p.x * sx_, (h_ - p.y) * sy_};
                vx.color = {q.color.r, q.color.g, q.color.b, q.color.a};
                vx.tex_coord = {(u - float(box.x)) / float(box.w), (v - float(box.y)) / float(box.h)};
                vertices_.push_back(vx);
            };
            auto param = [](float texel, int side, float from, float span) { return (texel / float(side) - from) / span; };
            const float top = param(float(r.y), t.height(), c0.v, vT), bottom = param(float(r.y + r.h), t.height(), c0.v, vT);
            const bool shown = param(float(r.x), t.width(), c0.u, uS) >= 0 && param(float(r.x), t.width(), c0.u, uS) <= 1 &&
                               param(float(r.x + r.w), t.width(), c0.u, uS) >= 0 &&
                               param(float(r.x + r.w), t.width(), c0.u, uS) <= 1 && top >= 0 && top <= 1 &&
                               bottom >= 0 && bottom <= 1;
            if (leanIn && shown) {
                const TexelSlant& sl = slants[i];
                for (const auto& [x, tv] : {std::pair{sl.leftTop, top}, {sl.rightTop, top}, {sl.leftBottom, bottom},
                                            {sl.rightBottom, bottom}})
                    vertex(param(float(x), t.width(), c0.u, uS), tv);
            } else {
                for (const float tv : {t0, t1})
                    for (const float sv : {s0, s1}) vertex(sv, tv);
            }
            for (const int k : {0, 1, 2, 2, 1, 3}) indices_.push_back(base + k);
        }
        if (vertices_.empty()) return;
        SDL_Texture* tex = texture(t);
        SDL_SetTextureBlendMode(tex, q.blend == BlendFunc::additive() ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        // SDL drops a whole call with a coordinate a rounding error outside [0, 1] (a trimmed
        // rectangle's edge at -0.0000001), and a baseline that silently draws less is no baseline.
        for (SDL_Vertex& vx : vertices_) {
            vx.tex_coord.x = std::clamp(vx.tex_coord.x, 0.0f, 1.0f);
            vx.tex_coord.y = std::clamp(vx.tex_coord.y, 0.0f, 1.0f);
        }
        if (SDL_RenderGeometry(sdl_, tex, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size())) != 0)
            ++failed;
        ++calls;
    }
    void pushClip(const Rect& r) override {
        const SDL_Rect pixels{int(r.minX() * sx_ + 0.5f), int((h_ - r.maxY()) * sy_ + 0.5f),
                              int(r.size.width * sx_ + 0.5f), int(r.size.height * sy_ + 0.5f)};
        clips_.push_back(pixels);
        SDL_RenderSetClipRect(sdl_, &clips_.back());
    }
    void popClip() override {
        if (!clips_.empty()) clips_.pop_back();
        SDL_RenderSetClipRect(sdl_, clips_.empty() ? nullptr : &clips_.back());
    }
    void end() override {
        SDL_RenderFlush(sdl_);
        // Before the present: afterwards the back buffer's content is undefined.
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(sdl_, &one, SDL_PIXELFORMAT_ABGR8888, &pixel_, 4);
        if (keepFrame) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(sdl_, &w, &h);
            frame.assign(std::size_t(w) * std::size_t(h) * 4, 0);
            SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ABGR8888, frame.data(), w * 4);
        }
        SDL_RenderPresent(sdl_);
    }
    std::size_t calls = 0;
    std::size_t failed = 0;  // calls SDL refused, in all frames
    bool keepFrame = false;           // read the whole frame back into `frame` at end()
    std::vector<std::uint8_t> frame;  // RGBA, top row first

private:
    SDL_Texture* texture(const Texture& t) {
        auto [it, fresh] = textures_.emplace(&t, nullptr);
        if (fresh) {
            const TexelRect box = t.box();
            const TexelRect size = trimmed_ ? box : TexelRect{0, 0, t.width(), t.height()};
            // In the renderer's own first format, as SDL_CreateTextureFromSurface would pick for a
            // loaded PNG (ARGB8888 on GL: BGRA texels, which llvmpipe draws fastest).
            SDL_RendererInfo info;
            SDL_GetRendererInfo(sdl_, &info);
            const Uint32 format = info.num_texture_formats > 0 ? info.texture_formats[0] : Uint32(SDL_PIXELFORMAT_ABGR8888);
            it->second = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_STATIC, size.w, size.h);
            // The whole image is the kept box on transparent texels.
            std::vector<std::uint8_t> image(size.area() * 4, 0);
            const std::vector<std::uint8_t>& kept = t.pixels();
            for (int y = 0; y < box.h; ++y)
                std::memcpy(&image[(std::size_t(box.y - size.y + y) * std::size_t(size.w) + std::size_t(box.x - size.x)) * 4],
                            &kept[std::size_t(y) * std::size_t(box.w) * 4], std::size_t(box.w) * 4);
            std::vector<std::uint8_t> converted(image.size());
            SDL_ConvertPixels(size.w, size.h, SDL_PIXELFORMAT_ABGR8888, image.data(), size.w * 4, format, converted.data(),
                              size.w * 4);
            SDL_UpdateTexture(it->second, nullptr, converted.data(), size.w * 4);
            SDL_SetTextureScaleMode(it->second, scale_);
        }
        return it->second;
    }
    SDL_Renderer* sdl_;
    SDL_ScaleMode scale_;
    bool trimmed_;
    Uint32 pixel_ = 0;
    std::map<const Texture*, SDL_Texture*> textures_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<SDL_Rect> clips_;
    float sx_ = 1, sy_ = 1, h_ = 1;
};

void sdlRoom(benchmark::State& state, const RoomPlay& play, int w, int h, bool trimmed) {
    bench::SdlRendererWindow frame(w, h);
    if (!frame.renderer()) {
        state.SkipWithError(frame.why().c_str());
        return;
    }
    state.SetLabel(frame.label());
    Room room(play, w, h);
    if (!room.ok()) {
        state.SkipWithError("the script did not reach the room");
        return;
    }
    SdlRendererAdapter adapter(frame.renderer(), GLRenderer::kLinearFiltering ? SDL_ScaleModeLinear : SDL_ScaleModeNearest,
                               trimmed);
    Director& director = Engine::get().director();
    for (int i = 0; i < kWarmUpFrames; ++i) {
        room.frame();
        director.drawScene(adapter);
    }
    const double cpu = processCpuMs();
    for (auto _ : state) {
        room.frame();
        director.drawScene(adapter);
    }
    cpuCounter(state, cpu);
    if (env("TIPLOW_BENCH_SHOTS")) {
        adapter.keepFrame = true;
        room.frame();
        director.drawScene(adapter);
        writeShot(trimmed ? "sdl-trimmed" : "sdl", play.name, adapter.frame, w, h);
    }
    state.counters["draw_calls"] = double(adapter.calls);
    textureCounters(state, nullptr);
    if (adapter.failed) state.SkipWithError(("SDL_RenderGeometry refused a call: " + std::string(SDL_GetError())).c_str());
}

// One full-screen quad of a 768 x 1024 image, alpha-blended: what every pixel of a frame costs
// at the least. One texel is a shade short of opaque, so that the renderer blends the quad as
// the floor is defined, while its texels stay as opaque as most of a room's are (llvmpipe blends
// an opaque texel faster than a translucent one: a floor of texels all a shade short of opaque
// costs more than twice as much). BM_FloorQuadOpaque draws the fully opaque image, which the
// renderer draws without blending, as it draws the rooms' opaque backdrops.
void floorQuad(benchmark::State& state, bool opaque) {
    test::GLTestContext context(kFrameW, kFrameH, contextChoice());
    if (!context.ok()) {
        state.SkipWithError(("no GL context: " + context.why()).c_str());
        return;
    }
    std::vector<std::uint8_t> px(std::size_t(kFrameW) * kFrameH * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = std::uint8_t(i / 4 % kFrameW);
        px[i + 1] = std::uint8_t(i / 4 / kFrameW);
        px[i + 2] = 128;
        px[i + 3] = 255;
    }
    if (!opaque) px[3] = 254;
    RefPtr<Texture> image = makeRef<Texture>("floor", kFrameW, kFrameH, std::move(px));
    GLRenderer renderer(&test::GLTestContext::proc);
    state.SetLabel(glLabel(context));
    PixelReader readOnePixel;
    Quad q;
    q.texture = image.get();
    q.corners[0] = {{0, 0}, 0, 1};
    q.corners[1] = {{float(kFrameW), 0}, 1, 1};
    q.corners[2] = {{0, float(kFrameH)}, 0, 0};
    q.corners[3] = {{float(kFrameW), float(kFrameH)}, 1, 0};
    q.blend = BlendFunc::alpha();
    auto frame = [&] {
        renderer.begin({float(kFrameW), float(kFrameH)}, kFrameW, kFrameH);
        renderer.drawQuad(q);
        renderer.end();
        readOnePixel();
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    const double cpu = processCpuMs();
    for (auto _ : state) frame();
    cpuCounter(state, cpu);
    state.counters["draw_calls"] = double(renderer.lastFrameStats().drawCalls);
}
void BM_FloorQuad(benchmark::State& state) { floorQuad(state, false); }
BENCHMARK(BM_FloorQuad)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_FloorQuadOpaque(benchmark::State& state) { floorQuad(state, true); }
BENCHMARK(BM_FloorQuadOpaque)->Unit(benchmark::kMillisecond)->UseRealTime();

// After every room was played (each in the use measured above, drawn by GL after every step of
// its script): the texture bytes held on the CPU and the GPU, and what whole images would take.
void BM_TextureBytesAfterAllRooms(benchmark::State& state) {
    test::GLTestContext context(kFrameW, kFrameH, contextChoice());
    if (!context.ok()) {
        state.SkipWithError(("no GL context: " + context.why()).c_str());
        return;
    }
    headless::Options options;
    options.launch.packDir = TIPLOW_ASSET_DIR;
    if (const char* assets = env("TIPLOW_BENCH_ASSETS")) options.launch.assetsDir = assets;
    std::ostringstream events;
    headless::HeadlessRunner runner(options, events);
    GLRenderer renderer(&test::GLTestContext::proc);
    configure(renderer);
    bool ok = runner.start(createApplication());
    for (auto _ : state) {
        for (const RoomPlay& play : kRooms) {
            const headless::Script script = headless::parseScript(
                // Each script starts at start-up; from the chooser only its room's part is played,
                // then the finger lifts and the back key returns to the chooser.
                std::string(&play == &kRooms[0] ? TO_THE_CHOOSER : "") +
                (play.script + std::strlen(TO_THE_CHOOSER)) + "frames 30\n" +
                (play.moves ? "up " + std::to_string(play.a.x) + " " + std::to_string(play.a.y) + "\n" : "") +
                "back\nwait 1.5\n");
            for (const headless::Command& command : script.commands) {
                ok = ok && runner.execute(command);
                Engine::get().director().drawScene(renderer);
            }
            events.str("");
        }
    }
    if (!ok) state.SkipWithError("the rooms could not be played");
    const TextureCache& cache = Engine::get().textures();
    state.counters["textures"] = double(cache.count());
    state.counters["cpu_MB"] = double(cache.residentBytes()) / 1e6;
    state.counters["gpu_MB"] = double(renderer.textureBytes()) / 1e6;
    state.counters["whole_MB"] = double(cache.wholeBytes()) / 1e6;
}

void registerRooms() {
    for (const RoomPlay& play : kRooms) {
        const RoomPlay* p = &play;
        benchmark::RegisterBenchmark((std::string("BM_RoomGL/") + play.name).c_str(),
                                     [p](benchmark::State& s) { glRoom(s, *p, kFrameW, kFrameH); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_RoomSdlRenderer/") + play.name).c_str(),
                                     [p](benchmark::State& s) { sdlRoom(s, *p, kFrameW, kFrameH, false); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_RoomSdlRendererTrimmed/") + play.name).c_str(),
                                     [p](benchmark::State& s) { sdlRoom(s, *p, kFrameW, kFrameH, true); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    const RoomPlay* salon = &kRooms[2];
    benchmark::RegisterBenchmark("BM_RoomGL/salon_phone_1170x1755",
                                 [salon](benchmark::State& s) { glRoom(s, *salon, kPhoneW, kPhoneH); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_RoomSdlRenderer/salon_phone_1170x1755",
                                 [salon](benchmark::State& s) { sdlRoom(s, *salon, kPhoneW, kPhoneH, false); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_TextureBytesAfterAllRooms", BM_TextureBytesAfterAllRooms)
        ->Iterations(1)->Unit(benchmark::kMillisecond);
}

const bool kRegistered = (registerRooms(), true);

}  // namespace
}  // namespace tiplow
