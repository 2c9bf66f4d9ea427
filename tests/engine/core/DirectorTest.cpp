// Scene replacement: when it happens, what it releases, and what never fires again.
#include <gtest/gtest.h>

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "tests/support/EngineFixture.h"

namespace tiplow {
namespace {

using DirectorTest = test::EngineFixture;

TEST_F(DirectorTest, ReplacementReleasesTheOldSceneAndEverythingInIt) {
    Director& director = Engine::get().director();
    WeakRef<Scene> oldScene(scene.get());
    int fired = 0;
    {
        RefPtr<Node> node = Node::create();
        scene->addChild(node);
        node->schedule("tick", [&](float) { ++fired; });
        node->runAction(RepeatForever::create(Sequence::create(
            {DelayTime::create(0.05), CallFunc::create([&] { ++fired; })})));
    }
    frames(5);
    const int before = fired;
    RefPtr<Scene> next = Scene::create();
    director.replaceScene(next);
    scene = nullptr;
    EXPECT_FALSE(oldScene.expired());  // still running until the end of the frame
    frames(1);
    EXPECT_TRUE(oldScene.expired());
    EXPECT_EQ(director.getRunningScene(), next.get());
    frames(30);
    EXPECT_EQ(fired, before);
    EXPECT_EQ(Engine::get().scheduler().timerCount(), 0u);
    EXPECT_EQ(Engine::get().actions().actionCount(), 0u);
}

TEST_F(DirectorTest, NothingOfTheOutgoingSceneFiresAfterTheRequest) {
    Director& director = Engine::get().director();
    int late = 0, sameFrame = 0;
    RefPtr<Node> a = Node::create();
    RefPtr<Node> b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->scheduleOnce("go", [&](float) {
        director.replaceScene(Scene::create());
        // Armed from inside the replaced scene's own call-back, after the request.
        a->scheduleOnce("late", [&](float) { ++late; }, 0.0f);
        a->runAction(CallFunc::create([&] { ++late; }));
    }, 0.1f);
    b->scheduleOnce("same", [&](float) { ++sameFrame; }, 0.1f);  // due in the same frame
    frames(60);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(sameFrame, 0);
}

TEST_F(DirectorTest, NewSceneTimersCountFromItsFirstRunningFrame) {
    Director& director = Engine::get().director();
    int frameFired = 0, frame = 0;
    RefPtr<Scene> next = Scene::create();
    RefPtr<Node> n = Node::create();
    next->addChild(n);
    n->scheduleOnce("t", [&](float) { frameFired = frame; }, 0.1f);
    frames(10);  // built early: its timer must not run before the scene does
    director.replaceScene(next);
    for (frame = 1; frame <= 20; ++frame) frames(1);  // takes effect at the end of frame 1
    EXPECT_EQ(frameFired, 7);
}

TEST_F(DirectorTest, LayerTakesTheWindowInForceWhenItEnters) {
    Director& director = Engine::get().director();
    director.setDesignResolutionSize(768, 1024);
    RefPtr<Scene> next = Scene::create();
    RefPtr<Layer> layer = Layer::create();  // built while the 768 x 1024 window is set
    next->addChild(layer);
    director.setDesignResolutionSize(320, 480);
    director.replaceScene(next);
    frames(1);
    EXPECT_EQ(layer->getContentSize(), Size(320, 480));
    EXPECT_EQ(director.getWinSize(), Size(320, 480));
}

TEST_F(DirectorTest, ExactFitStretchesTheFrameOnBothAxes) {
    Director& director = Engine::get().director();
    director.setDesignResolutionSize(320, 480);
    director.setFrameSize({640, 480});
    const Vec2 w = director.frameToWindow({640, 0});  // top-right pixel corner
    EXPECT_EQ(w, Vec2(320, 480));
    EXPECT_EQ(director.windowToFrame({160, 240}), Vec2(320, 240));
    director.setFrameSize({0, 0});  // minimised: no division by zero
    EXPECT_TRUE(std::isfinite(director.frameToWindow({1, 1}).x));
}

}  // namespace
}  // namespace tiplow
