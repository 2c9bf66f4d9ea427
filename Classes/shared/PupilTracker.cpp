// Pupil moves.
#include "Classes/shared/PupilTracker.h"

#include <algorithm>

#include "engine/core/Action.h"

using namespace tiplow;

namespace {
constexpr int kPupilTag = 78;

void run(Sprite* pupil, RefPtr<Action> action) {
    if (!pupil) return;
    // One motion at a time: a glance, a lean and the way back must not pull against each other.
    pupil->stopActionByTag(kPupilTag);
    // The tag lets the next stopActionByTag, here or in follow, find this motion; actions without
    // it on the same sprite keep running.
    action->setTag(kPupilTag);
    pupil->runAction(action.get());
}
}  // namespace

void PupilTracker::setup(Sprite* left, Sprite* right, Vec2 leftRest, Vec2 rightRest) {
    pupils_ = {left, right};
    rest_ = {leftRest, rightRest};
}

void PupilTracker::setLimits(Limits left, Limits right) {
    limits_ = {left, right};
    limited_ = true;
}

void PupilTracker::follow(Vec2 finger) {
    for (std::size_t i = 0; i < 2; ++i) {
        if (!pupils_[i]) continue;
        Vec2 d = finger - rest_[i];
        if (limited_) {
            // Clamping comes before scaling: with maxX 60, a finger 100 points right of rest moves
            // the pupil 1.2 points, not 2.
            d.x = std::clamp(d.x, limits_[i].minX, limits_[i].maxX);
            d.y = std::clamp(d.y, limits_[i].minY, limits_[i].maxY);
        }
        // The position is set directly below, so a glance or return still running would overwrite
        // it on a later frame.
        pupils_[i]->stopActionByTag(kPupilTag);
        pupils_[i]->setPosition(rest_[i] + d * 0.02f);
    }
}

void PupilTracker::backToRest(float seconds) {
    for (std::size_t i = 0; i < 2; ++i) run(pupils_[i], MoveTo::create(seconds, rest_[i]));
}

void PupilTracker::glance(const Glance& g) {
    const Vec2 offsets[2] = {g.left, g.right};
    // Both targets are measured from rest, not from the current position, so a glance begun
    // mid-lean still ends at rest.
    for (std::size_t i = 0; i < 2; ++i)
        run(pupils_[i], Sequence::create({MoveTo::create(0.5, rest_[i] + offsets[i]),
                                          DelayTime::create(1.0), MoveTo::create(0.5, rest_[i])}));
}
