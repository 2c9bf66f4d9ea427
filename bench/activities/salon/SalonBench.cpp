// The hair salon's per-move and per-frame costs with every strand of the default hair-do.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "Classes/common/Globals.h"
#include "Classes/activities/salon/HairSalon.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/core/Touch.h"

namespace {

using tiplow::Vec2;

// A fresh salon on a fresh engine with the generated art (the strand image sizes matter).
HairSalon* openSalon() {
    tiplow::Engine& engine = tiplow::Engine::get();
    engine.reset();
    engine.setLogSink([](const std::string&) {});
    engine.textures().setSearchPaths({TIPLOW_ASSET_DIR});
    engine.director().setFrameSize({768, 1024});
    resetGlobals();
    tiplow::RefPtr<tiplow::Scene> scene = HairSalon::scene();
    engine.director().runWithScene(scene.get());
    engine.director().mainLoop(1.0f / 60.0f);
    return dynamic_cast<HairSalon*>(scene->getChildren().front().get());
}

// What a step may change, so each timed move starts from the default hair-do again.
struct StrandState {
    float sx, sy, rotation;
    bool visible;
    tiplow::Color3B colour;
    tiplow::RefPtr<tiplow::Texture> texture;
};

std::vector<StrandState> saveStrands(const HairSalon* s) {
    std::vector<StrandState> out;
    auto keep = [&](const tiplow::Sprite* p) {
        out.push_back({p->getScaleX(), p->getScaleY(), p->getRotation(), p->isVisible(), p->getColor(), p->getTexture()});
    };
    for (int i = 0; i < HairSalon::kFrontCount; ++i) keep(s->FrontHair[i]);
    for (int j = 0; j < HairSalon::kBackCount; ++j) keep(s->BackHair[j]);
    return out;
}

void restoreStrands(HairSalon* s, const std::vector<StrandState>& saved,
                    const std::unordered_set<const tiplow::Node*>& children) {
    std::size_t k = 0;
    auto put = [&](tiplow::Sprite* p) {
        const StrandState& st = saved[k++];
        p->setScale(st.sx, st.sy);
        p->setRotation(st.rotation);
        p->setVisible(st.visible);
        p->setColor(st.colour);
        p->setTexture(st.texture.get());
    };
    for (int i = 0; i < HairSalon::kFrontCount; ++i) put(s->FrontHair[i]);
    for (int j = 0; j < HairSalon::kBackCount; ++j) put(s->BackHair[j]);
    // Falling pieces and spray puffs are the only children a step adds.
    std::vector<tiplow::Node*> added;
    for (const auto& child : s->getChildren())
        if (!children.count(child.get())) added.push_back(child.get());
    for (tiplow::Node* n : added) s->removeChild(n);
}

// A sweep across the fringe: every point lies on many strands.
const Vec2 kSweep[] = {{260, 700}, {300, 720}, {340, 740}, {380, 730}, {420, 715}, {460, 700}, {500, 680}};

void stepBench(benchmark::State& state, void (HairSalon::*step)(Vec2)) {
    HairSalon* salon = openSalon();
    salon->selectedColour = {255, 0, 0};
    const std::vector<StrandState> saved = saveStrands(salon);
    std::unordered_set<const tiplow::Node*> children;
    for (const auto& child : salon->getChildren()) children.insert(child.get());
    std::size_t k = 0;
    for (auto _ : state) {
        (salon->*step)(kSweep[k++ % std::size(kSweep)]);
        state.PauseTiming();
        restoreStrands(salon, saved, children);
        state.ResumeTiming();
    }
}

void BM_Scissors(benchmark::State& s) { stepBench(s, &HairSalon::SccisorMethod); }
void BM_Trimmer(benchmark::State& s) { stepBench(s, &HairSalon::TrimmerMethod); }
void BM_Razor(benchmark::State& s) { stepBench(s, &HairSalon::RazorMethod); }
void BM_Straightener(benchmark::State& s) { stepBench(s, &HairSalon::StraightMethod); }
void BM_Curler(benchmark::State& s) { stepBench(s, &HairSalon::CurlMethod); }
void BM_SoftCurler(benchmark::State& s) { stepBench(s, &HairSalon::SoftCurlMethod); }
void BM_Colour(benchmark::State& s) { stepBench(s, &HairSalon::ColorMethod); }
BENCHMARK(BM_Scissors);
BENCHMARK(BM_Trimmer);
BENCHMARK(BM_Razor);
BENCHMARK(BM_Straightener);
BENCHMARK(BM_Curler);
BENCHMARK(BM_SoftCurler);
BENCHMARK(BM_Colour);

// One dryer move: the blower pass over every strand and the re-stack of the layer's children.
void BM_DryerMove(benchmark::State& state) {
    HairSalon* salon = openSalon();
    std::size_t k = 0;
    for (auto _ : state) {
        salon->BlowerMethod(kSweep[k++ % std::size(kSweep)] + Vec2(0, 200));
        benchmark::DoNotOptimize(salon->getChildren().data());  // applies the new stacking order
    }
}
BENCHMARK(BM_DryerMove);

// One frame of a dryer drag: an accepted move through the touch handler, then the frame's
// update with all 216 strands fluttering and the air blowing (drawing excluded).
void BM_DryerDragFrame(benchmark::State& state) {
    HairSalon* salon = openSalon();
    salon->ResetAllFlag();
    salon->dryerOn = true;
    tiplow::Touch touch;
    touch.location = salon->convertToWorldSpace({380, 950});
    salon->onTouchesBegan({&touch});
    tiplow::Director& director = tiplow::Engine::get().director();
    std::size_t k = 0;
    for (auto _ : state) {
        touch.location = salon->convertToWorldSpace(kSweep[k++ % std::size(kSweep)] + Vec2(0, 220));
        salon->onTouchesMoved({&touch});
        director.mainLoop(1.0f / 60.0f);
    }
    state.counters["fluttering"] = double(salon->FrontHair[0]->getNumberOfRunningActions());
}
BENCHMARK(BM_DryerDragFrame);

}  // namespace
