// A timed sequence under one ease: each step starts from where the previous one left off.
#include "engine/core/IntervalSequence.h"

#include <gtest/gtest.h>

#include "engine/core/Node.h"

namespace tiplow {
namespace {

RefPtr<IntervalSequence> bounce() {
    return IntervalSequence::create({ScaleTo::create(0.1, 0.8f), ScaleTo::create(0.1, 1.1f),
                                     ScaleTo::create(0.1, 0.9f), ScaleTo::create(0.1, 1.0f)});
}

TEST(IntervalSequenceTest, ProgressMapsOntoTheStepsInOrder) {
    auto node = Node::create();
    auto seq = bounce();
    EXPECT_DOUBLE_EQ(seq->getDuration(), 0.4);
    seq->startWithTarget(node.get());
    struct Probe {
        float t, scale;
    };
    // Jumping straight into the third step still passes through the ends of the first two.
    for (const Probe& p : {Probe{0.125f, 0.9f}, Probe{0.625f, 1.0f}, Probe{0.25f, 0.8f},
                           Probe{0.5f, 1.1f}, Probe{1.0f, 1.0f}}) {
        seq->update(p.t);
        EXPECT_NEAR(node->getScale(), p.scale, 1e-5) << "t = " << p.t;
    }
}

TEST(IntervalSequenceTest, OvershootOutsideZeroToOneExtrapolatesTheEndSteps) {
    auto node = Node::create();
    auto seq = bounce();
    seq->startWithTarget(node.get());
    seq->update(-0.25f);  // a back ease dips below the start
    EXPECT_NEAR(node->getScale(), 1.2f, 1e-5);
    seq->update(0.99f);
    seq->update(1.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
}

}  // namespace
}  // namespace tiplow
