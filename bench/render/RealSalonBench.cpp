// The real hair salon during a dryer drag, every strand fluttering: frame time (update +
// submission) through the GL renderer, against the same frames through SDL_Renderer with one
// geometry call per sprite. Argument 1 reads one pixel back before the clock stops, so both
// wait until the frame is really drawn and their wall times compare fairly (argument 0 times
// submission only: GL and SDL_Renderer then stop at different points of their pipelines, and
// GL's wall time jumps when a texture first drawn mid-loop makes llvmpipe finish every frame
// queued so far before it writes the atlas page).
// Google Benchmark reports wall ("Time") and CPU for each; CPU is the calling thread's only, so
// under llvmpipe it leaves out the rasteriser threads, where most of a frame goes. Run under
// llvmpipe: SDL_VIDEODRIVER=offscreen, or any X display; the GL label names the driver that ran.
// Both go through the same GL driver (SDL_Renderer's label must read "opengl", not "software")
// onto a drawable of the same size and format, without vsync, so only what each submits differs.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <map>
#include <memory>
#include <sstream>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Texture.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/headless/HeadlessRunner.h"
#include "bench/render/SdlRendererWindow.h"
#include "engine/render/gl/GLRenderer.h"
#include "tests/engine/render/gl/GLTestContext.h"

namespace tiplow {
namespace {

constexpr int kFrameW = 600, kFrameH = 800;

// From start-up to the salon with the dryer chosen (page 2) and a finger down on the hair.
constexpr const char* kToTheDryer =
    "wait 3.0\ntap 261.3 465.1\nwait 0.5\ntap 600 550\nwait 1.5\n"
    "tap 736 199\nwait 0.5\ntap 645 175\nwait 0.5\ndown 300 700\nframes 1\n";

// The game, started by the headless platform and brought to the dryer drag.
class SalonAtTheDryer {
public:
    SalonAtTheDryer() {
        headless::Options options;
        options.frameW = kFrameW;
        options.frameH = kFrameH;
        runner_ = std::make_unique<headless::HeadlessRunner>(options, events_);
        ok_ = runner_->start(createApplication()) && runner_->run(headless::parseScript(kToTheDryer)) == 0;
        Scene* scene = Engine::get().director().getRunningScene();
        ok_ = ok_ && scene && !scene->getChildren().empty() &&
              std::string(scene->getChildren().front()->className()) == "HairSalon";
    }
    [[nodiscard]] bool ok() const { return ok_; }

    // One frame of the drag: a move of 40 design points (past the salon's 10-point filter),
    // then the frame's update.
    void frame() {
        Director& director = Engine::get().director();
        const Size win = director.getWinSize();
        const float x = (step_++ % 2) ? 300.0f : 340.0f;
        const Vec2 window{x * win.width / 768.0f, 700.0f * win.height / 1024.0f};
        TouchDispatcher::current()->touchesMoved({{0, director.windowToFrame(window)}});
        director.mainLoop(1.0f / 60.0f);
        events_.str("");
    }

private:
    std::ostringstream events_;
    std::unique_ptr<headless::HeadlessRunner> runner_;
    bool ok_ = false;
    int step_ = 0;
};

void BM_RealSalonDryerDragGL(benchmark::State& state) {
    test::GLTestContext context(kFrameW, kFrameH);
    if (!context.ok()) {
        state.SkipWithError(("no GL context: " + context.why()).c_str());
        return;
    }
    {
        SalonAtTheDryer salon;
        if (!salon.ok()) {
            state.SkipWithError("could not reach the salon's dryer");
            return;
        }
        GLRenderer renderer(&test::GLTestContext::proc);
        using GetString = const unsigned char* (*)(unsigned);
        using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
        auto getString = reinterpret_cast<GetString>(test::GLTestContext::proc("glGetString"));
        auto readPixels = reinterpret_cast<ReadPixels>(test::GLTestContext::proc("glReadPixels"));
        constexpr unsigned kRenderer = 0x1F01, kRgba = 0x1908, kUnsignedByte = 0x1401;
        if (getString && getString(kRenderer))
            state.SetLabel(std::string("GL ") + reinterpret_cast<const char*>(getString(kRenderer)));
        const bool readBack = state.range(0) != 0;
        unsigned char pixel[4] = {};
        for (auto _ : state) {
            salon.frame();
            Engine::get().director().drawScene(renderer);
            if (readBack && readPixels) readPixels(0, 0, 1, 1, kRgba, kUnsignedByte, pixel);
        }
        benchmark::DoNotOptimize(pixel[0]);
        state.counters["draw_calls"] = double(renderer.lastFrameStats().drawCalls);
        state.counters["quads"] = double(renderer.lastFrameStats().quads);
    }
}
BENCHMARK(BM_RealSalonDryerDragGL)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Draws each quad with its own SDL_RenderGeometry call, as a game on SDL's 2D renderer alone
// would (one copy per sprite); textures are uploaded once.
class SdlRendererAdapter : public Renderer {
public:
    SdlRendererAdapter(SDL_Renderer* sdl, bool readBack) : sdl_(sdl), readBack_(readBack) {}
    ~SdlRendererAdapter() override {
        for (auto& [texture, sdlTexture] : textures_) SDL_DestroyTexture(sdlTexture);
    }
    void begin(Size window, int frameW, int frameH) override {
        sx_ = float(frameW) / window.width;
        sy_ = float(frameH) / window.height;
        h_ = window.height;
        calls = 0;
        SDL_RenderClear(sdl_);
    }
    void drawQuad(const Quad& q) override {
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            const QuadVertex& c = q.corners[i];
            v[i].position = {c.pos.x * sx_, (h_ - c.pos.y) * sy_};
            v[i].color = {q.color.r, q.color.g, q.color.b, q.color.a};
            v[i].tex_coord = {c.u, c.v};
        }
        static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
        SDL_RenderGeometry(sdl_, texture(*q.texture), v, 4, kIndices, 6);
        ++calls;
    }
    void pushClip(const Rect&) override {}  // the salon has no scroll view
    void popClip() override {}
    void end() override {
        SDL_RenderFlush(sdl_);
        // Before the present: afterwards the back buffer's content is undefined.
        if (readBack_) {
            const SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(sdl_, &one, SDL_PIXELFORMAT_ABGR8888, &pixel_, 4);
        }
        SDL_RenderPresent(sdl_);
    }
    std::size_t calls = 0;

private:
    SDL_Texture* texture(const Texture& t) {
        auto [it, fresh] = textures_.emplace(&t, nullptr);
        if (fresh) {
            it->second = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                           t.width(), t.height());
            SDL_UpdateTexture(it->second, nullptr, t.pixels().data(), t.width() * 4);
            SDL_SetTextureBlendMode(it->second, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(it->second, SDL_ScaleModeNearest);
        }
        return it->second;
    }
    SDL_Renderer* sdl_;
    bool readBack_;
    Uint32 pixel_ = 0;
    std::map<const Texture*, SDL_Texture*> textures_;
    float sx_ = 1, sy_ = 1, h_ = 1;
};

void BM_RealSalonDryerDragSdlRenderer(benchmark::State& state) {
    bench::SdlRendererWindow frame(kFrameW, kFrameH);
    if (!frame.renderer()) {
        state.SkipWithError(frame.why().c_str());
        return;
    }
    state.SetLabel(frame.label());
    SalonAtTheDryer salon;
    if (!salon.ok()) {
        state.SkipWithError("could not reach the salon's dryer");
        return;
    }
    SdlRendererAdapter adapter(frame.renderer(), state.range(0) != 0);
    for (auto _ : state) {
        salon.frame();
        Engine::get().director().drawScene(adapter);
    }
    state.counters["draw_calls"] = double(adapter.calls);
}
BENCHMARK(BM_RealSalonDryerDragSdlRenderer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tiplow
