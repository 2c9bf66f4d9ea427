// The face spa's cost of one touch move with the pimple remover and the tweezer held over the
// face, and of one frame's update while the shower sprays.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Classes/common/Globals.h"
#include "Classes/panels/MyScroll.h"
#include "Classes/activities/spa/SpaView.h"
#include "bench/support/GameBench.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/particles/ParticleDefinition.h"
#include "engine/particles/ParticleSystem.h"

namespace {

using tiplow::Rect;
using tiplow::Sprite;
using tiplow::Vec2;

using gamebench::director;
using gamebench::kFrameSeconds;
using gamebench::runFrames;
using gamebench::touch;

// A fresh spa on a fresh engine with the generated art (hit tests depend on the image sizes),
// past the shelf's 2 s slide-in and the 3 s touch lock.
SpaView* openSpa() {
    gamebench::freshEngine(TIPLOW_ASSET_DIR);
    tiplow::RefPtr<tiplow::Scene> scene = SpaView::scene();
    director().runWithScene(scene.get());
    runFrames(int(3.5f / kFrameSeconds));
    return scene->getChildren().empty() ? nullptr : dynamic_cast<SpaView*>(scene->getChildren().front().get());
}

// Glides the shelf to the page and waits for the spa to see it published.
bool turnTo(SpaView* spa, int page) {
    spa->shelf()->moveToPage(page);
    for (int i = 0; i < 120 && (Which_Page1 != page || !spa->shelf()->isResting()); ++i) runFrames(1);
    runFrames(1);  // the spa's own page check runs every frame
    return Which_Page1 == page && spa->shelf()->isResting();
}

// Finger down on the tool's shelf rectangle (page-layer space is the screen while the shelf
// rests) and held past the 1 s long press that lifts it.
bool pickUp(SpaView* spa, int code) {
    const Rect r = spa->toolRect[std::size_t(code / 100 - 1)][std::size_t(code % 100)];
    touch(&tiplow::TouchDispatcher::touchesBegan, {r.midX(), r.midY()});
    runFrames(66);
    return spa->heldTool && spa->heldTool == spa->heldCopy(code);
}

// The spa with a tool lifted off the shelf, a point over the face where the tool's tip takes at
// least one of the targets and one where it takes none.
struct ToolOverTheFace {
    SpaView* spa = nullptr;
    std::vector<Sprite*> targets;
    Vec2 hit, miss;
    std::size_t targetsAtHit = 0;
    std::unordered_set<const tiplow::Node*> children;  // the layer's, before the first move
    std::string error;
};

std::size_t targetsUnder(const Rect& tip, const std::vector<Sprite*>& targets) {
    std::size_t n = 0;
    for (const Sprite* t : targets) n += tip.intersectsRect(t->getBoundingBox()) ? 1 : 0;
    return n;
}

Rect shifted(Rect r, Vec2 by) {
    r.origin = r.origin + by;
    return r;
}

template <std::size_t N>
ToolOverTheFace holdOverTheFace(int code, std::array<Sprite*, N> SpaView::*first,
                                std::array<Sprite*, N> SpaView::*second = nullptr) {
    ToolOverTheFace out;
    auto fail = [&out](const char* why) {
        out.error = why;
        return out;
    };
    SpaView* spa = out.spa = openSpa();
    if (!spa) return fail("the spa did not open");
    if (!turnTo(spa, code / 100)) return fail("the shelf did not reach the tool's page");
    if (!pickUp(spa, code)) return fail("the long press did not lift the tool");
    for (Sprite* s : spa->*first) out.targets.push_back(s);
    if (second)
        for (Sprite* s : spa->*second) out.targets.push_back(s);
    for (const auto& child : spa->getChildren()) out.children.insert(child.get());

    // The tip (the spa's hit area) trails the finger by a fixed offset: learn it from one move.
    const tiplow::Size win = director().getWinSize();
    const Vec2 probe{win.width / 2, win.height * 0.55f};
    touch(&tiplow::TouchDispatcher::touchesMoved, probe);
    const Vec2 offset = spa->hitArea->getPosition() - spa->touchPoint;
    const Rect tipAtProbe = spa->hitArea->getBoundingBox();
    auto tipAt = [&](Vec2 finger) { return shifted(tipAtProbe, finger - spa->touchPoint); };

    out.hit = out.targets.front()->getPosition() - offset;
    out.targetsAtHit = targetsUnder(tipAt(out.hit), out.targets);
    // The miss lies on the face too: every target's test runs there as well, and fails.
    bool found = false;
    for (float y = win.height * 0.45f; y < win.height * 0.75f && !found; y += 2)
        for (float x = win.width * 0.3f; x < win.width * 0.7f && !found; x += 2)
            if (targetsUnder(tipAt({x, y}), out.targets) == 0) {
                out.miss = {x, y};
                found = true;
            }
    if (!found) return fail("no point on the face misses every target");
    if (out.targetsAtHit == 0) return fail("the hit point takes no target");
    return out;
}

// Undoes what a hit did, untimed: drops the pop or the falling hair, stops the targets' fades
// (no frame runs, so they stand where they were), drops the spa's pending gate timers and opens
// the gates again, so every hit takes the full reaction (particle or pluck, sounds).
class HitUndo {
public:
    explicit HitUndo(const ToolOverTheFace& t) : t_(t) {}
    void operator()() const {
        SpaView* spa = t_.spa;
        std::vector<tiplow::Node*> added;
        for (const auto& child : spa->getChildren())
            if (!t_.children.count(child.get())) added.push_back(child.get());
        for (tiplow::Node* n : added) spa->removeChild(n);
        for (Sprite* target : t_.targets) target->stopAllActions();
        spa->stopAllActions();
        spa->voiceGate = spa->effectGate = spa->pluckGate = true;
    }
    // Nodes a hit adds that are still in the layer.
    [[nodiscard]] std::size_t added() const { return t_.spa->getChildrenCount() - t_.children.size(); }

private:
    const ToolOverTheFace& t_;
};

enum Moves { kMisses = 0, kHits = 1, kAlternating = 2 };

// Arg: which moves are timed (see Moves).
void moveBench(benchmark::State& state, const ToolOverTheFace& tool) {
    if (!tool.error.empty()) {
        state.SkipWithError(tool.error.c_str());
        return;
    }
    HitUndo undo(tool);
    undo();
    // A hit must add its reaction and a miss nothing, or the points measure the wrong path.
    touch(&tiplow::TouchDispatcher::touchesMoved, tool.miss);
    const std::size_t addedByMiss = undo.added();
    touch(&tiplow::TouchDispatcher::touchesMoved, tool.hit);
    const std::size_t addedByHit = undo.added();
    undo();
    if (addedByMiss != 0 || addedByHit == 0) {
        state.SkipWithError("the miss point reacts or the hit point does not");
        return;
    }

    const auto mode = Moves(state.range(0));
    std::size_t k = 0;
    for (auto _ : state) {
        const bool hit = mode == kHits || (mode == kAlternating && (k++ & 1) != 0);
        touch(&tiplow::TouchDispatcher::touchesMoved, hit ? tool.hit : tool.miss);
        if (hit) {
            state.PauseTiming();
            undo();
            state.ResumeTiming();
        }
    }
    state.counters["targets_at_hit"] = double(tool.targetsAtHit);
    state.SetLabel(mode == kMisses ? "tip on the face, on no target"
                   : mode == kHits ? "tip on a target, full reaction"
                                   : "miss and hit in turn");
}

void BM_PimpleRemoverMove(benchmark::State& state) {
    const ToolOverTheFace tool = holdOverTheFace(300, &SpaView::pimples);
    moveBench(state, tool);
}
BENCHMARK(BM_PimpleRemoverMove)->Arg(kMisses)->Arg(kHits)->Arg(kAlternating)->Unit(benchmark::kMicrosecond);

void BM_TweezerMove(benchmark::State& state) {
    const ToolOverTheFace tool = holdOverTheFace(403, &SpaView::leftBrowHairs, &SpaView::rightBrowHairs);
    moveBench(state, tool);
}
BENCHMARK(BM_TweezerMove)->Arg(kMisses)->Arg(kHits)->Arg(kAlternating)->Unit(benchmark::kMicrosecond);

// What a pimple hit spends most of its time on: the pop node, made from its file (read and
// parsed again on every hit) against one made from a definition read once.
void BM_PimplePopNode(benchmark::State& state) {
    if (!openSpa()) {
        state.SkipWithError("the spa did not open");
        return;
    }
    const std::string file = "pimpleNew.plist";
    const auto kept = tiplow::ParticleDefinition::load(tiplow::Engine::get().textures().resolve(file));
    if (!kept) {
        state.SkipWithError("pimpleNew.plist did not load");
        return;
    }
    const bool fromFile = state.range(0) == 0;
    for (auto _ : state) {
        tiplow::RefPtr<tiplow::ParticleSystem> pop =
            fromFile ? tiplow::ParticleSystem::create(file) : tiplow::ParticleSystem::createWithDefinition(*kept, file);
        benchmark::DoNotOptimize(pop.get());
    }
    state.SetLabel(fromFile ? "from the file" : "from a kept definition");
}
BENCHMARK(BM_PimplePopNode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame's update (the director draws nothing) with the shower held over the face: the
// spray and the other particle nodes, the shelf's page check and the spa's timers. Picking up
// the shower stops the blink loop; arg 1 starts it again, so every per-frame part runs at once.
void BM_SpaFrameWithShower(benchmark::State& state) {
    SpaView* spa = openSpa();
    if (!spa || !pickUp(spa, 102)) {
        state.SkipWithError("could not pick up the shower");
        return;
    }
    const tiplow::Size win = director().getWinSize();
    touch(&tiplow::TouchDispatcher::touchesMoved, {win.width / 2, win.height * 0.5f});
    if (state.range(0) != 0) spa->Expression();
    runFrames(120);  // the spray fills up to its steady count
    for (auto _ : state) director().mainLoop(kFrameSeconds);
    state.counters["spray_particles"] = double(spa->showerSpray->getParticleCount());
    state.counters["blink_actions"] = double(spa->closedEyes->getNumberOfRunningActions());
    state.SetLabel(state.range(0) != 0 ? "blink loop running" : "as the game leaves it (no blink)");
}
BENCHMARK(BM_SpaFrameWithShower)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
