// The make-up table's cost of building its scene with the textures already decoded, and of one
// touch move while a finger scrolls the open hair panel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "Classes/common/Globals.h"
#include "Classes/activities/makeup/MakeUpView.h"
#include "Classes/panels/MyScroll.h"
#include "bench/support/GameBench.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/input/Menu.h"
#include "engine/input/ScrollView.h"
#include "engine/input/TouchDispatcher.h"

namespace {

using tiplow::Rect;
using tiplow::Vec2;

using gamebench::director;
using gamebench::kFrameSeconds;
using gamebench::runFrames;
using gamebench::touch;

void freshEngine() { gamebench::freshEngine(TIPLOW_ASSET_DIR); }

MakeUpView* layerOf(const tiplow::Scene& scene) {
    return scene.getChildren().empty() ? nullptr : dynamic_cast<MakeUpView*>(scene.getChildren().front().get());
}

// Only the building is timed: the first build decodes every image into the texture cache, which
// keeps them by file name, so the timed builds find them there. Dropping a scene (its whole tree)
// happens with the clock paused.
void BM_MakeUpSceneBuild(benchmark::State& state) {
    freshEngine();
    const auto coldStart = std::chrono::steady_clock::now();
    tiplow::RefPtr<tiplow::Scene> warm = MakeUpView::scene();
    const std::chrono::duration<double, std::milli> cold = std::chrono::steady_clock::now() - coldStart;
    const MakeUpView* first = layerOf(*warm);
    if (!first || !first->item(MakeUpView::kLipstick, 0)) {
        state.SkipWithError("the make-up table did not build");
        return;
    }
    std::size_t thumbnails = 0;
    for (int c = 0; c < MakeUpView::kCategories; ++c)
        for (std::size_t k = 0; first->item(MakeUpView::Category(c), k); ++k) ++thumbnails;
    warm = nullptr;
    const std::size_t textures = tiplow::Engine::get().textures().count();

    for (auto _ : state) {
        tiplow::RefPtr<tiplow::Scene> scene = MakeUpView::scene();
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene = nullptr;
        state.ResumeTiming();
    }
    // A texture added by a timed build would mean decoding inside the clock.
    if (tiplow::Engine::get().textures().count() != textures) state.SkipWithError("a timed build decoded an image");
    state.counters["thumbnails"] = double(thumbnails);
    state.counters["textures"] = double(textures);
    state.counters["first_build_ms"] = cold.count();
    state.SetLabel("textures cached, release untimed");
}
BENCHMARK(BM_MakeUpSceneBuild)->Unit(benchmark::kMillisecond);

// The table past its 3 s touch lock and the shelf's 2 s intro, the hair panel opened by a tap on
// the hair tool, and a finger down on a thumbnail in the middle of the open panel.
struct FingerOnThePanel {
    tiplow::RefPtr<tiplow::Scene> scene;
    MakeUpView* view = nullptr;
    tiplow::ScrollView* panel = nullptr;
    tiplow::Menu* menu = nullptr;
    Vec2 down;  // world (window) points
    float reach = 0;  // how far up and down the finger may go and stay inside the panel
    std::string error;
};

FingerOnThePanel fingerOnTheHairPanel() {
    FingerOnThePanel out;
    auto fail = [&out](const char* why) {
        out.error = why;
        return out;
    };
    freshEngine();
    out.scene = MakeUpView::scene();
    MakeUpView* view = out.view = layerOf(*out.scene);
    if (!view) return fail("the make-up table did not build");
    director().runWithScene(out.scene.get());
    runFrames(int(3.5f / kFrameSeconds));
    if (!view->flagTouch || !view->shelf()->isIntroDone()) return fail("the touch lock or the intro is not over");

    // Tool rectangles are in page space, which is the layer's while the shelf rests on page 1;
    // the layer's y scale about the window centre lies between them and the world.
    const Rect tool = view->toolRect[0][0];
    const Vec2 tap = view->convertToWorldSpace({tool.midX(), tool.midY()});
    touch(&tiplow::TouchDispatcher::touchesBegan, tap);
    runFrames(1);
    touch(&tiplow::TouchDispatcher::touchesEnded, tap);
    runFrames(int(1.2f / kFrameSeconds));
    out.panel = view->panel(MakeUpView::kHair);
    if (!out.panel || !view->motion().isShown(out.panel)) return fail("the tap on the hair tool did not open its panel");

    // The thumbnail nearest the middle of the view: the finger has room both ways.
    const Rect r = out.panel->getViewRect();
    const Vec2 middle{r.midX(), r.midY()};
    tiplow::MenuItem* chosen = nullptr;
    float best = 1e9f;
    for (std::size_t k = 0; tiplow::MenuItem* item = view->item(MakeUpView::kHair, k); ++k) {
        const tiplow::Size s = item->getContentSize();
        const Vec2 at = item->convertToWorldSpace({s.width / 2, s.height / 2});
        const float d = std::abs(at.y - middle.y) + std::abs(at.x - middle.x);
        if (r.containsPoint(at) && d < best) {
            best = d;
            chosen = item;
            out.down = at;
        }
    }
    if (!chosen) return fail("no hair thumbnail lies inside the open panel");
    out.reach = std::min(r.maxY() - out.down.y, out.down.y - r.minY()) / 2;
    touch(&tiplow::TouchDispatcher::touchesBegan, out.down);
    if (!out.panel->isDragging()) return fail("the panel did not take the finger");
    if (!chosen->isSelected()) return fail("the thumbnail under the finger is not selected");
    out.menu = dynamic_cast<tiplow::Menu*>(chosen->getParent());
    return out;
}

// Each timed move goes the other way, so the content swings about where it started and every
// move scrolls: the scroll view moves its container, the pass-through menu re-checks the item
// under the finger, the layer's move handler runs.
void BM_MakeUpPanelScrollMove(benchmark::State& state) {
    const FingerOnThePanel f = fingerOnTheHairPanel();
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    const Vec2 up = f.down + Vec2{0, f.reach}, down = f.down - Vec2{0, f.reach};
    touch(&tiplow::TouchDispatcher::touchesMoved, up);
    const float afterUp = f.panel->getContentOffset().y;
    touch(&tiplow::TouchDispatcher::touchesMoved, down);
    const float afterDown = f.panel->getContentOffset().y;
    if (!(afterUp > afterDown)) {
        state.SkipWithError("the moves do not scroll the panel");
        return;
    }
    // The layer's handler follows the finger too (it keeps the point in its own space).
    const Vec2 seen = f.view->convertToWorldSpace(f.view->touchPoint);
    if (std::abs(seen.x - down.x) > 0.01f || std::abs(seen.y - down.y) > 0.01f) {
        state.SkipWithError("the layer does not see the moves");
        return;
    }
    if (!f.menu || f.menu->state() != tiplow::Menu::State::Tracking) {
        state.SkipWithError("the panel's menu stopped tracking the finger");
        return;
    }
    std::size_t k = 0;
    for (auto _ : state) touch(&tiplow::TouchDispatcher::touchesMoved, (k++ & 1) == 0 ? up : down);
    state.counters["swing_points"] = double(afterUp - afterDown);
    state.counters["still_dragging"] = f.panel->isDragging() ? 1 : 0;
    state.SetLabel("hair panel, moves up and down in turn");
}
BENCHMARK(BM_MakeUpPanelScrollMove)->Unit(benchmark::kMicrosecond);

}  // namespace
