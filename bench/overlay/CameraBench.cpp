// The camera's cost on the desktop renderer (GL through SDL's context; llvmpipe where there is
// no GPU: SDL_VIDEODRIVER=offscreen or any X display), in the face spa at 600 x 800:
// - TouchToFlash: from the touch on the camera to the end of the frame that shows the flash,
//   the GPU finished (that frame draws the scene alone, reads it back once, draws it again
//   under the overlay). A real touch also waits up to one frame interval for that frame.
// - PlainFrame: the same frame without a photo, the overlay drawn.
// - PhotoAfterFrame: what runs after the capturing frame is shown: halving, PNG encode and the
//   durable write into looks/.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/overlay/HostOverlay.h"
#include "engine/platform/HostOverlayScenes.h"
#include "engine/platform/headless/HeadlessRunner.h"
#include "engine/render/gl/GLRenderer.h"
#include "tests/engine/render/gl/GLTestContext.h"

namespace tiplow {
namespace {

constexpr int kFrameW = 600, kFrameH = 800;
constexpr const char* kToTheSpa = "wait 3.0\ntap 261.3 465.1\nwait 0.5\ntap 384 821\nwait 3.3\n";

struct Spa {
    Spa() {
        headless::Options options;
        options.frameW = kFrameW;
        options.frameH = kFrameH;
        runner = std::make_unique<headless::HeadlessRunner>(options, events);
        ok = runner->start(createApplication()) && runner->run(headless::parseScript(kToTheSpa)) == 0;
        Scene* scene = Engine::get().director().getRunningScene();
        ok = ok && scene && !scene->getChildren().empty() &&
             std::string(scene->getChildren().front()->className()) == "SpaView";
    }
    std::ostringstream events;
    std::unique_ptr<headless::HeadlessRunner> runner;
    bool ok = false;
};

using Finish = void (*)();

std::unique_ptr<HostOverlay> overlayOn(GLRenderer& renderer, const std::string& folder) {
    HostOverlayHooks hooks;
    hooks.readFrame = [&renderer](int& w, int& h, std::vector<std::uint8_t>& rgba) {
        rgba = renderer.readPixels();
        w = renderer.frameWidth();
        h = renderer.frameHeight();
        return !rgba.empty();
    };
    auto overlay = std::make_unique<HostOverlay>(hostOverlayScenes(), hostOverlayPhotoHides(), folder, std::move(hooks));
    overlay->setFrame({float(kFrameW), float(kFrameH)}, 160 / 25.4f);
    overlay->sceneStarted("SpaView");
    return overlay;
}

void cameraFrames(benchmark::State& state, int mode) {
    test::GLTestContext context(kFrameW, kFrameH);
    if (!context.ok()) {
        state.SkipWithError(("no GL context: " + context.why()).c_str());
        return;
    }
    Spa spa;
    if (!spa.ok) {
        state.SkipWithError("could not reach the spa");
        return;
    }
    const std::string folder = (std::filesystem::temp_directory_path() / ("tiplow-camera-bench-" + std::to_string(::getpid()))).string();
    {
        GLRenderer renderer(&test::GLTestContext::proc);
        auto finish = reinterpret_cast<Finish>(test::GLTestContext::proc("glFinish"));
        auto overlay = overlayOn(renderer, mode == 2 ? folder : "");
        Director& director = Engine::get().director();
        const Vec2 camera = overlay->cameraCentre();
        const Size win = director.getWinSize();
        const Vec2 at = director.windowToFrame({camera.x * win.width / 768, camera.y * win.height / 1024});
        for (auto _ : state) {
            if (mode == 2) {
                state.PauseTiming();
                (void)overlay->touches(HostOverlay::Phase::Began, {{0, at}});
                (void)overlay->touches(HostOverlay::Phase::Ended, {{0, at}});
                director.mainLoop(1.0f / 60.0f);
                overlay->update(1.0f / 60.0f);
                overlay->drawFrame(renderer);
                state.ResumeTiming();
                overlay->afterFrame();
                continue;
            }
            if (mode == 1) {
                (void)overlay->touches(HostOverlay::Phase::Began, {{0, at}});
                (void)overlay->touches(HostOverlay::Phase::Ended, {{0, at}});
            }
            director.mainLoop(1.0f / 60.0f);
            overlay->update(1.0f / 60.0f);
            overlay->drawFrame(renderer);
            if (finish) finish();
            state.PauseTiming();
            overlay->afterFrame();  // the photo is kept outside the timing: after the frame
            state.ResumeTiming();
        }
        state.counters["photos"] = double(overlay->book().count());
    }
    std::filesystem::remove_all(folder);
}

void BM_CameraPlainFrame(benchmark::State& state) { cameraFrames(state, 0); }
void BM_CameraTouchToFlash(benchmark::State& state) { cameraFrames(state, 1); }
void BM_CameraPhotoAfterFrame(benchmark::State& state) { cameraFrames(state, 2); }
BENCHMARK(BM_CameraPlainFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraTouchToFlash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraPhotoAfterFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tiplow
