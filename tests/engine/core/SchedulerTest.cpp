// Timers: intervals, repeats, re-arming, unscheduling from call-backs, pause and resume.
#include <gtest/gtest.h>

#include "engine/core/Scheduler.h"
#include "tests/support/EngineFixture.h"

namespace tiplow {
namespace {

// Steps the engine one frame at a time and checks in which frames timers on a node call back. Each
// test arms timers whose call-backs bump a counter, then compares the frames in which it rose with
// the expected ones. Expected numbers rest on 60 frames a second, so 0.5 s is 30 frames. The base
// set-up must run first, because the node is added to its scene.
class SchedulerTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    // Frames (1-based) in which the timer fired, over `count` frames.
    std::vector<int> firings(int count) {
        std::vector<int> out;
        for (int f = 1; f <= count; ++f) {
            // Compares with the count before the frame, so several calls in one frame give one
            // entry, and numbering restarts at 1 on each use.
            const int before = calls;
            frames(1);
            if (calls > before) out.push_back(f);
        }
        return out;
    }
    RefPtr<Node> node;
    int calls = 0;
};

TEST_F(SchedulerTest, IntervalTimerFirstFiresAfterOneFullInterval) {
    node->schedule("t", [&](float) { ++calls; }, 0.5f);
    EXPECT_EQ(firings(90), (std::vector<int>{30, 60, 90}));
}

TEST_F(SchedulerTest, OnceAfterDelayAndRepeatCount) {
    node->scheduleOnce("once", [&](float) { ++calls; }, 2.0f);
    EXPECT_EQ(firings(240), (std::vector<int>{120}));
    calls = 0;
    // The delay of 0.5 s ends at frame 30, then two repeats follow 6 frames (0.1 s) apart, at 36
    // and 42.
    node->schedule("rep", [&](float) { ++calls; }, 0.1f, 2, 0.5f);  // 1 + 2 calls
    EXPECT_EQ(firings(120), (std::vector<int>{30, 36, 42}));
}

TEST_F(SchedulerTest, ReArmingKeepsElapsedTimeAndChangesOnlyTheInterval) {
    // A 1 s one-shot turned into a 1.58 s repeat half-way keeps its 0.5 s elapsed.
    node->scheduleOnce("steam", [&](float) { ++calls; }, 1.0f);
    frames(30);
    node->schedule("steam", [&](float) { ++calls; }, 1.58f, Scheduler::kRepeatForever);
    EXPECT_EQ(Engine::get().scheduler().timerCount(), 1u);
    const auto fired = firings(200);
    ASSERT_GE(fired.size(), 2u);
    EXPECT_EQ(fired[0], 30);          // the pending delay still ends at 1.0 s
    // 1.58 s is 94.8 frames, so the call comes in the 95th.
    EXPECT_EQ(fired[1] - fired[0], 95);  // then every 1.58 s
}

TEST_F(SchedulerTest, UnscheduleFromInsideACallBack) {
    int other = 0;
    node->schedule("self", [&](float) {
        ++calls;
        node->unschedule("self");
        node->unschedule("other");
    });
    // Armed after "self" with no interval, so it would be due in frame 1; zero calls show that
    // removal takes effect within the same frame.
    node->schedule("other", [&](float) { ++other; });
    frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other, 0);
}

TEST_F(SchedulerTest, TimerArmedInACallBackCountsFromTheNextFrame) {
    int inner = 0;
    node->scheduleOnce("outer", [&](float) {
        node->scheduleOnce("inner", [&](float) { ++inner; }, 0.1f);
    }, 0.0f);
    frames(6);
    EXPECT_EQ(inner, 0);
    frames(1);
    EXPECT_EQ(inner, 1);  // armed in frame 1, fires in frame 7
}

TEST_F(SchedulerTest, PauseFreezesTimeAndResumeStartsWithAZeroFrame) {
    Director& director = Engine::get().director();
    node->scheduleOnce("t", [&](float) { ++calls; }, 0.5f);
    frames(20);
    director.pause();
    frames(100);
    EXPECT_EQ(calls, 0);
    director.resume();
    // 20 of the 30 frames had passed before the pause; the first frame after resuming adds no
    // time, so the last 10 end at frame 11.
    EXPECT_EQ(firings(11), (std::vector<int>{11}));  // 20 + (zero frame) + 10 more
}

TEST_F(SchedulerTest, TimersOfANodeOutsideTheSceneWaitUntilItEnters) {
    RefPtr<Node> later = Node::create();
    later->scheduleOnce("t", [&](float) { ++calls; }, 0.1f);
    frames(10);
    EXPECT_EQ(calls, 0);
    scene->addChild(later);
    // The 10 frames outside the scene count for nothing: the full 0.1 s, 6 frames, is still to
    // run.
    EXPECT_EQ(firings(6), (std::vector<int>{6}));
}

}  // namespace
}  // namespace tiplow
