// Frame costs of the engine core: updating many running actions, and software rendering.
#include <benchmark/benchmark.h>

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/render/software/SoftwareRenderer.h"

namespace tiplow {
namespace {

// Measures two separate costs on a scene built by one shared helper: the update benchmark advances
// actions and reads transforms without drawing, and the render benchmark redraws a scene whose
// time is not advanced between iterations. The helper resets the engine before it sets sizes and
// runs the scene, so nothing set up earlier carries over, and each benchmark resets it again after
// its loop. Setup stays outside the timed loops.
RefPtr<Scene> sceneOfSprites(int count, int side) {
    Engine& engine = Engine::get();
    engine.reset();
    engine.setLogSink(nullptr);
    engine.director().setDesignResolutionSize(768, 1024);
    engine.director().setFrameSize({768, 1024});
    std::vector<std::uint8_t> px(std::size_t(side * side * 4), 200);
    RefPtr<Texture> texture = makeRef<Texture>("bench", side, side, px);
    RefPtr<Scene> scene = Scene::create();
    for (int i = 0; i < count; ++i) {
        RefPtr<Sprite> s = Sprite::createWithTexture(texture.get());
        // The steps wrap at the design size, so sprites scatter but land alike on every run:
        // sprite 21 gets x = 777 % 768 = 9.
        s->setPosition(float((i * 37) % 768), float((i * 53) % 1024));
        s->setRotation(float(i % 360));
        // The remainder keeps the sum within 128 to 255, so the byte cannot overflow.
        s->setOpacity(std::uint8_t(128 + i % 128));
        scene->addChild(s, i % 7);
    }
    engine.director().runWithScene(scene);
    return scene;
}

// One frame of update (actions, timers, transforms) for 1,000 sprites with 3 actions each.
void BM_UpdateThousandSpritesThreeActions(benchmark::State& state) {
    RefPtr<Scene> scene = sceneOfSprites(1000, 8);
    for (const auto& child : scene->getChildren()) {
        // The two moves cancel out, so sprites do not drift however many iterations run.
        child->runAction(RepeatForever::create(Sequence::create(
            {MoveBy::create(1.0, {5, 5}), MoveBy::create(1.0, {-5, -5})})));
        child->runAction(RepeatForever::create(RotateBy::create(2.0, 360)));
        child->runAction(RepeatForever::create(Sequence::create(
            {FadeTo::create(0.5, 100), FadeTo::create(0.5, 255)})));
    }
    Director& director = Engine::get().director();
    for (auto _ : state) {
        director.mainLoop(1.0f / 60.0f);
        // Reading each transform inside the loop puts its cost in the timed frame.
        for (const auto& child : scene->getChildren())
            benchmark::DoNotOptimize(child->nodeToParentTransform());
    }
    Engine::get().reset();
}
BENCHMARK(BM_UpdateThousandSpritesThreeActions)->Unit(benchmark::kMillisecond);

// A 768 x 1024 frame of 300 sprites of 64 x 64 drawn by the software renderer.
void BM_SoftwareRenderThreeHundredSprites(benchmark::State& state) {
    RefPtr<Scene> scene = sceneOfSprites(300, 64);
    SoftwareRenderer renderer;
    for (auto _ : state) {
        Engine::get().director().drawScene(renderer);
        benchmark::DoNotOptimize(renderer.pixels().data());
    }
    state.counters["quads"] = double(renderer.quadsDrawn());
    Engine::get().reset();
}
BENCHMARK(BM_SoftwareRenderThreeHundredSprites)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tiplow
