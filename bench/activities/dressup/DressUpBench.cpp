// The wardrobe's cost of building its scene with the textures already decoded.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "Classes/activities/dressup/DressUpView.h"
#include "Classes/common/Globals.h"
#include "bench/support/GameBench.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/input/TouchDispatcher.h"

namespace {

// Only the building is timed: the first build decodes every image into the texture cache, which
// keeps them by file name; dropping a scene happens with the clock paused.
void BM_DressUpSceneBuild(benchmark::State& state) {
    gamebench::freshEngine(TIPLOW_ASSET_DIR);
    tiplow::Engine& engine = tiplow::Engine::get();
    // Every optional layer chosen, so the build is the largest one.
    flagBlushNo = flagEyeShadowNo = flagEyeLashNo = flagHeadBandNo = flagEarRingNo =
        flagNeckleasNo = flagWhichMask = 3;

    const auto coldStart = std::chrono::steady_clock::now();
    tiplow::RefPtr<tiplow::Scene> warm = DressUpView::scene();
    const std::chrono::duration<double, std::milli> cold =
        std::chrono::steady_clock::now() - coldStart;
    const auto* first = warm->getChildren().empty()
                            ? nullptr
                            : dynamic_cast<DressUpView*>(warm->getChildren().front().get());
    if (!first || !first->item(DressUpView::kMask, 10)) {
        state.SkipWithError("the wardrobe did not build");
        return;
    }
    warm = nullptr;
    const std::size_t textures = engine.textures().count();
    for (auto _ : state) {
        tiplow::RefPtr<tiplow::Scene> scene = DressUpView::scene();
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene = nullptr;
        state.ResumeTiming();
    }
    if (engine.textures().count() != textures)
        state.SkipWithError("a timed build decoded an image");
    state.counters["first_build_ms"] = cold.count();
    state.counters["textures"] = double(textures);
    state.SetLabel("textures cached, release untimed");
    engine.director().end();
    engine.reset();
}
BENCHMARK(BM_DressUpSceneBuild)->Unit(benchmark::kMillisecond);

}  // namespace
