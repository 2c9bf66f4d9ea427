// Action timing, exact end values, eases, compositions and stopping.
#include <gtest/gtest.h>

#include "engine/core/Action.h"
#include "engine/core/Animation.h"
#include "engine/core/Sprite.h"
#include "tests/support/EngineFixture.h"

namespace tiplow {
namespace {

// Gives each test a node inside the running scene. The base SetUp has to come first because it
// provides the scene. The expected frame numbers below rest on 60 frames a second.
class ActionTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    // The frame (1-based) in which `fn` fires, or 0 if it did not within `limit` frames.
    int frameOfCall(Action* action, int& calls, int limit = 400) {
        // The counter must be zero on entry; one left over from an earlier run would make this
        // return 1 at once.
        node->runAction(action);
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (calls > 0) return f;
        }
        return 0;
    }
    RefPtr<Node> node;
};

// The frame is the delay times 60: 0.1 s gives 6 and 2.0 s gives 120. A delay shorter than a
// frame, such as 1/120 s, still fires in frame 1, as does a delay of zero.
TEST_F(ActionTest, DelayedCallBackFiresInTheFrameItsTimeIsReached) {
    struct Case {
        double delay;
        int frame;
    } cases[] = {{0.1, 6}, {2.0, 120}, {0.5, 30}, {0.0, 1}, {1.0 / 120, 1}};
    for (const Case& c : cases) {
        int calls = 0;
        auto seq = Sequence::create({DelayTime::create(c.delay), CallFunc::create([&] { ++calls; })});
        EXPECT_EQ(frameOfCall(seq, calls), c.frame) << "delay " << c.delay;
        // The call-back refers to this pass's counter, so nothing may stay running once that goes
        // out of scope.
        node->stopAllActions();
    }
}

TEST_F(ActionTest, LeftOverTimeCarriesIntoTheNextStep) {
    // 0.25 s then 0.25 s: the second delay ends at exactly 0.5 s, on frame 30, not later.
    int calls = 0;
    // Each delay is 15 frames, so the call is due on 15 + 15 = 30. Starting the second delay a
    // frame late would give 31.
    auto seq = Sequence::create({DelayTime::create(0.25), DelayTime::create(0.25),
                                 CallFunc::create([&] { ++calls; })});
    EXPECT_EQ(frameOfCall(seq, calls), 30);
}

// The first move takes 6 frames, and the zero-length move and the call must both follow in frame
// 6. The position check shows that the zero-length move was applied and not skipped.
TEST_F(ActionTest, ZeroLengthStepsFinishInTheFrameOfTheStepBefore) {
    int calls = 0;
    auto seq = Sequence::create({MoveTo::create(0.1, {10, 0}), MoveTo::create(0, {50, 50}),
                                 CallFunc::create([&] { ++calls; })});
    EXPECT_EQ(frameOfCall(seq, calls), 6);
    EXPECT_EQ(node->getPosition(), Vec2(50, 50));
}

// The comparisons are exact on purpose: start plus difference can miss the target by a rounding
// error, so the last step has to assign the target itself. The longest action, 0.37 s, ends in
// frame 23, well inside the 30 frames run.
TEST_F(ActionTest, ToActionsEndExactlyOnTheirTargets) {
    const float x = 100000.0f * 0.416667f, y = 1.0f / 3.0f;
    node->setPosition(3.3f, 7.7f);
    node->runAction(MoveTo::create(0.37, {x, y}));
    node->runAction(ScaleTo::create(0.29, 0.332031f, 0.85f));
    node->runAction(FadeTo::create(0.2, 17));
    frames(30);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(node->getPositionY(), y);
    EXPECT_EQ(node->getScaleX(), 0.332031f);
    EXPECT_EQ(node->getScaleY(), 0.85f);
    EXPECT_EQ(node->getOpacity(), 17);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Under each ease the two steps last 0.3 s + 0.2 s, or 30 frames, and 40 are run. The final values
// must match exactly, however far the curve strays on the way.
TEST_F(ActionTest, EasedStepsInSequencesEndExactly) {
    using Make = RefPtr<ActionInterval> (*)(ActionInterval*);
    // The written return type gives the lambdas the one signature of Make, which they need to
    // convert to that function pointer.
    const std::pair<const char*, Make> eases[] = {
        {"bounce out", [](ActionInterval* a) -> RefPtr<ActionInterval> { return EaseBounceOut::create(a); }},
        {"back in", [](ActionInterval* a) -> RefPtr<ActionInterval> { return EaseBackIn::create(a); }},
        {"back out", [](ActionInterval* a) -> RefPtr<ActionInterval> { return EaseBackOut::create(a); }},
        {"back in-out", [](ActionInterval* a) -> RefPtr<ActionInterval> { return EaseBackInOut::create(a); }},
        {"elastic in-out", [](ActionInterval* a) -> RefPtr<ActionInterval> { return EaseElasticInOut::create(a); }},
        {"elastic", [](ActionInterval* a) -> RefPtr<ActionInterval> { return EaseElastic::create(a, 0.5f); }},
    };
    for (const auto& [name, make] : eases) {
        // The previous ease left the node on the targets; without this reset the next one would
        // have nothing to animate.
        node->setScale(1);
        node->setPosition(0, 0);
        bool overshot = false;
        auto seq = Sequence::create({make(ScaleTo::create(0.3, 0.442708f)).get(),
                                     make(MoveTo::create(0.2, {123.456f, -7.5f})).get()});
        node->runAction(seq);
        for (int f = 0; f < 40; ++f) {
            frames(1);
            // Looks for a scale outside the span from 1 down to 0.442708, with a small margin for
            // rounding. Back-in first grows above 1 before it shrinks.
            overshot = overshot || node->getScaleX() < 0.442708f - 1e-4f || node->getScaleX() > 1.0001f;
        }
        EXPECT_EQ(node->getScaleX(), 0.442708f) << name;
        EXPECT_EQ(node->getPosition(), Vec2(123.456f, -7.5f)) << name;
        if (std::string(name) == "back in") {
            EXPECT_TRUE(overshot) << "back-in pulls back first";
        }
    }
}

// From 350 to 10 the short way is +20, so half-way is 360; the long way would pass 180. The end
// must read 10 and not 370, so the target is assigned as given.
TEST_F(ActionTest, RotateToTurnsTheShortWayAndAssignsTheTarget) {
    node->setRotation(350);
    node->runAction(RotateTo::create(1.0, 10));
    frames(30);
    EXPECT_NEAR(node->getRotation(), 360, 1e-3);  // half-way through a 20° turn
    frames(30);
    EXPECT_EQ(node->getRotation(), 10);
}

// The move covers one unit a frame, so it stands at 30 when stopped. It must neither jump to 60
// nor go back to 0.
TEST_F(ActionTest, StoppingLeavesTheNodeWhereItIs) {
    node->runAction(MoveTo::create(1.0, {60, 0}));
    frames(30);
    node->stopAllActions();
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
}

// The blink takes 30 frames. The first 20 must show a change, which rules out an action that does
// nothing, and after 40 the starting state must be back, for a hidden node too.
TEST_F(ActionTest, BlinkEndsWithTheVisibilityItStartedWith) {
    for (bool start : {true, false}) {
        node->setVisible(start);
        node->runAction(Blink::create(0.5, 3));
        bool changed = false;
        for (int f = 0; f < 20; ++f) {
            frames(1);
            changed = changed || node->isVisible() != start;
        }
        EXPECT_TRUE(changed);
        frames(20);
        EXPECT_EQ(node->isVisible(), start);
    }
}

// Seven rounds of 30 frames give seven calls in 210 frames. Losing one frame per round would leave
// only six.
TEST_F(ActionTest, RepeatForeverKeepsItsRhythm) {
    int calls = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.5), CallFunc::create([&] { ++calls; })})));
    frames(30 * 7);
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// Three jumps of 12 frames end by frame 36. Each adds 10 to x and returns y to 10, giving (40,
// 10). The peak is 10 + 30 = 40, and the looser limit of 35 allows for sampling once a frame.
TEST_F(ActionTest, RepeatRunsItsCountAndJumpEndsDisplaced) {
    node->setPosition(10, 10);
    node->runAction(Repeat::create(JumpBy::create(0.2, {10, 0}, 30, 2), 3));
    float highest = 0;
    for (int f = 0; f < 40; ++f) {
        frames(1);
        highest = std::max(highest, node->getPositionY());
    }
    EXPECT_EQ(node->getPosition(), Vec2(40, 10));
    EXPECT_GT(highest, 35);
}

// No frame runs between the two checks, so the action must count straight away and not from the
// next update.
TEST_F(ActionTest, RunningCountIncludesAnActionFromTheMomentItRuns) {
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->runAction(DelayTime::create(1));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// The call-back drops the last owner of the node whose action is being run. The engine must keep
// both usable until the call returns, then abandon the rest of the sequence.
TEST_F(ActionTest, CallBackMayRemoveItsOwnNodeSafely) {
    RefPtr<Node> parent = Node::create();
    scene->addChild(parent);
    RefPtr<Node> owned = Node::create();
    Node* child = owned.get();
    parent->addChild(child);
    owned = nullptr;  // the parent is the only owner now
    int after = 0;
    child->runAction(Sequence::create({CallFuncN::create([&](Node* n) { n->getParent()->removeAllChildren(); }),
                                       CallFunc::create([&] { ++after; })}));
    frames(3);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);  // the removed node's remaining steps never run
}

// The timer ticks once a frame, so two ticks in two frames show that stopping the actions left it
// alone.
TEST_F(ActionTest, ActionsAndTimersAreSeparate) {
    int ticks = 0;
    node->schedule("tick", [&](float) { ++ticks; });
    node->runAction(MoveBy::create(1, {10, 0}));
    node->stopAllActions();
    frames(2);
    EXPECT_EQ(ticks, 2);
}

// Each image lasts six frames: frame 3 shows a.png and frame 9 shows b.png. Thirty frames later
// the last image must still be there, not first.png.
TEST_F(ActionTest, FrameAnimationNeverRestoresTheOriginalImage) {
    RefPtr<Sprite> sprite = Sprite::create("first.png");
    scene->addChild(sprite);
    sprite->runAction(Animate::create(Animation::create({"a.png", "b.png"}, 0.1, 2)));
    frames(3);
    EXPECT_EQ(sprite->imageName(), "a.png");
    frames(6);
    EXPECT_EQ(sprite->imageName(), "b.png");
    frames(30);
    EXPECT_EQ(sprite->imageName(), "b.png");
}

}  // namespace
}  // namespace tiplow
