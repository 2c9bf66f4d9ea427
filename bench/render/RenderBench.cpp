// Frame cost of a salon-like scene (background, shelf, 216 hair strands of three images, each
// swaying) through the GL renderer, against the same sprites through SDL's own 2D renderer
// with one copy per sprite; and the desktop program's start-up to its first drawn frame.
// Run under llvmpipe: SDL_VIDEODRIVER=offscreen, or any X display.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture.h"
#include "bench/render/SdlRendererWindow.h"
#include "engine/render/gl/GLRenderer.h"
#include "tests/engine/render/gl/GLTestContext.h"

namespace tiplow {
namespace {

constexpr int kFrameW = 600, kFrameH = 800;
constexpr int kStrands = 216;

RefPtr<Texture> solid(const std::string& name, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = std::uint8_t((i / 4) % std::size_t(w) < 4 ? 0 : 255);  // soft-edged strands
    }
    return makeRef<Texture>(name, w, h, px);
}

// The scene: what a hair salon holds while a tool is dragged over the hair.
struct SalonLikeScene {
    RefPtr<Texture> background = solid("background", 768, 1024, 250, 220, 230);
    RefPtr<Texture> shelf = solid("shelf", 768, 240, 120, 80, 160);
    RefPtr<Texture> strands[3] = {solid("straight", 40, 300, 120, 70, 30), solid("curl", 40, 300, 140, 90, 40),
                                  solid("soft", 40, 300, 100, 60, 20)};
    RefPtr<Scene> scene = Scene::create();
    std::vector<Sprite*> sprites;  // owned by the scene

    SalonLikeScene() {
        Director& director = Engine::get().director();
        director.setDesignResolutionSize(768, 1024);
        director.setFrameSize({float(kFrameW), float(kFrameH)});
        add(background.get(), {384, 512}, 0);
        for (int i = 0; i < kStrands; ++i) {
            // Roots along an arc around the head, the three images interleaved in z order.
            const float a = float(i) / kStrands * 3.14159f;
            Sprite* s = add(strands[i % 3].get(), {384 + 180 * std::cos(a), 600 + 120 * std::sin(a)}, 1);
            s->setAnchorPoint({0.5f, 1.0f});
            s->setRotation(float(i % 17) - 8.0f);
            s->runAction(RepeatForever::create(Sequence::create(
                {RotateBy::create(0.5, 6.0f), RotateBy::create(0.5, -6.0f)}).get()).get());
        }
        add(shelf.get(), {384, 120}, 2);
        director.runWithScene(scene.get());
    }
    Sprite* add(Texture* t, Vec2 p, int z) {
        RefPtr<Sprite> s = Sprite::createWithTexture(t);
        s->setPosition(p);
        scene->addChild(s.get(), z);
        sprites.push_back(s.get());
        return s.get();
    }
};

void finishGL() {
    // Looked up each time: SDL may unload the driver between two benchmarks' contexts.
    auto finish = reinterpret_cast<PFNGLFINISHPROC>(SDL_GL_GetProcAddress("glFinish"));
    if (finish) finish();
}

// Update plus GL submission; with `finish`, also waits until llvmpipe has drawn the frame.
void glFrame(benchmark::State& state, bool finish) {
    test::GLTestContext context(kFrameW, kFrameH);
    if (!context.ok()) {
        state.SkipWithError(("no GL context: " + context.why()).c_str());
        return;
    }
    Engine::get().reset();
    {
        SalonLikeScene salon;
        GLRenderer renderer(&test::GLTestContext::proc);
        Director& director = Engine::get().director();
        for (auto _ : state) {
            director.mainLoop(1.0f / 60.0f);
            director.drawScene(renderer);
            if (finish) finishGL();
        }
        state.counters["draw_calls"] = double(renderer.lastFrameStats().drawCalls);
        state.counters["quads"] = double(renderer.lastFrameStats().quads);
        Engine::get().director().end();
    }
    Engine::get().reset();
}

// The same sprites through SDL_Renderer: one SDL_RenderCopyEx per sprite, as a 2D game on
// SDL alone would draw them.
void sdlRendererFrame(benchmark::State& state, bool finish) {
    bench::SdlRendererWindow frame(kFrameW, kFrameH);
    SDL_Renderer* sdl = frame.renderer();
    if (!sdl) {
        state.SkipWithError(frame.why().c_str());
        return;
    }
    state.SetLabel(frame.label());
    Engine::get().reset();
    {
        SalonLikeScene salon;
        std::vector<SDL_Texture*> textures;
        auto upload = [&](const Texture& t) {
            SDL_Texture* tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
            SDL_UpdateTexture(tex, nullptr, t.pixels().data(), t.width() * 4);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
            textures.push_back(tex);
            return tex;
        };
        std::vector<SDL_Texture*> forSprite;
        SDL_Texture* bg = upload(*salon.background);
        SDL_Texture* shelf = upload(*salon.shelf);
        SDL_Texture* strand[3] = {upload(*salon.strands[0]), upload(*salon.strands[1]), upload(*salon.strands[2])};
        for (std::size_t i = 0; i < salon.sprites.size(); ++i)
            forSprite.push_back(i == 0 ? bg : i + 1 == salon.sprites.size() ? shelf : strand[(i - 1) % 3]);
        Director& director = Engine::get().director();
        const float sx = float(kFrameW) / 768.0f, sy = float(kFrameH) / 1024.0f;
        for (auto _ : state) {
            director.mainLoop(1.0f / 60.0f);
            SDL_RenderClear(sdl);
            for (std::size_t i = 0; i < salon.sprites.size(); ++i) {
                const Sprite& s = *salon.sprites[i];
                const Size size = s.getContentSize();
                const Vec2 anchor = s.getAnchorPoint();
                const Vec2 p = s.getPosition();
                // Top-left corner in frame pixels, rotated about the anchor as the node is.
                const SDL_FRect dst{(p.x - anchor.x * size.width) * sx, (1024 - p.y - (1 - anchor.y) * size.height) * sy,
                                    size.width * sx, size.height * sy};
                const SDL_FPoint centre{anchor.x * size.width * sx, (1 - anchor.y) * size.height * sy};
                SDL_RenderCopyExF(sdl, forSprite[i], nullptr, &dst, s.getRotation(), &centre, SDL_FLIP_NONE);
            }
            SDL_RenderFlush(sdl);
            if (finish) {
                Uint32 pixel = 0;
                const SDL_Rect one{0, 0, 1, 1};
                SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
            }
            SDL_RenderPresent(sdl);
        }
        for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
        Engine::get().director().end();
    }
    Engine::get().reset();
}

void BM_SalonFrameGL(benchmark::State& s) { glFrame(s, false); }
void BM_SalonFrameGLFinished(benchmark::State& s) { glFrame(s, true); }
void BM_SalonFrameSdlRenderer(benchmark::State& s) { sdlRendererFrame(s, false); }
void BM_SalonFrameSdlRendererFinished(benchmark::State& s) { sdlRendererFrame(s, true); }
BENCHMARK(BM_SalonFrameGL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SalonFrameSdlRenderer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SalonFrameGLFinished)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SalonFrameSdlRendererFinished)->Unit(benchmark::kMicrosecond);

// The desktop program from exec to its first swapped frame, as it reports it.
void BM_StartupToFirstFrame(benchmark::State& state) {
    const std::string program = std::string(TIPLOW_BINARY_DIR) + "/tiplow";
    const std::string command = std::string(std::getenv("DISPLAY") ? "" : "SDL_VIDEODRIVER=offscreen ") +
                                "SDL_AUDIODRIVER=dummy TIPLOW_SETTINGS=/tmp/tiplow-bench-settings.json '" + program +
                                "' --frames 1 --stats 2>/dev/null";
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        FILE* p = popen(command.c_str(), "r");
        if (!p) {
            state.SkipWithError("cannot start tiplow");
            return;
        }
        char line[256];
        double ms = -1;
        while (std::fgets(line, sizeof line, p)) std::sscanf(line, "stats: first_frame_ms=%lf", &ms);
        if (pclose(p) != 0 || ms < 0) {
            state.SkipWithError("tiplow did not report its first frame");
            return;
        }
        total += ms;
        ++runs;
    }
    state.counters["first_frame_ms"] = runs ? total / runs : 0;
}
BENCHMARK(BM_StartupToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tiplow
