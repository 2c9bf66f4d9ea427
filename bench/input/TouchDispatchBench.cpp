// Speed of touch dispatch: one finger's began, move and end through 200 targeted handlers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"

namespace {

using tiplow::Touch;

// Times a whole touch, from began through moved to ended, against a list of handlers that do
// almost nothing, so dispatch dominates the result. Each callback adds a coordinate to a sum,
// which is read after the loop to keep that work observable. The claim flag is fixed per handler.
struct CountingHandler : tiplow::TargetedTouchHandler {
    explicit CountingHandler(bool claims) : claims_(claims) {}
    bool onTouchBegan(Touch* t) override {
        sum_ += t->location.x;
        return claims_;
    }
    void onTouchMoved(Touch* t) override { sum_ += t->location.y; }
    void onTouchEnded(Touch* t) override { sum_ += t->location.x; }
    bool claims_;
    float sum_ = 0;
};

// Arg 0: handlers; arg 1: 1 when every handler claims (none swallows), 0 when all refuse.
void BM_OneTouchThroughHandlers(benchmark::State& state) {
    tiplow::Engine::get().reset();
    tiplow::TouchDispatcher dispatcher;
    std::vector<std::unique_ptr<CountingHandler>> handlers;
    for (int i = 0; i < state.range(0); ++i) {
        // The dispatcher is given raw addresses; separate heap objects keep them valid when the
        // vector grows.
        handlers.push_back(std::make_unique<CountingHandler>(state.range(1) != 0));
        // Every third handler gets -128: with 200 handlers, 67 have that priority and 133 have 0.
        dispatcher.addTargetedHandler(handlers.back().get(), i % 3 == 0 ? -128 : 0, false);
    }
    const tiplow::TouchDispatcher::TouchPoints at{{0, {100, 200}}}, to{{0, {120, 220}}};
    for (auto _ : state) {
        dispatcher.touchesBegan(at);
        dispatcher.touchesMoved(to);
        dispatcher.touchesEnded(to);
    }
    // Needs at least one handler, since front() on an empty vector is undefined.
    benchmark::DoNotOptimize(handlers.front()->sum_);
    state.SetLabel("began + moved + ended");
}
BENCHMARK(BM_OneTouchThroughHandlers)->Args({200, 1})->Args({200, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
