// The two sponges of page 5: the dot sponge (501) rubs the dot patches away; the talc sponge
// (503), kept on the blackheads for 3 s, completes the talc step. Their bottles only flash.
#include <algorithm>
#include <cstdint>

#include "Classes/activities/spa/SpaView.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;

// Wears the two dot patches down a little per move while the sponge's box overlaps them, and
// counts talc contact with a named timer. Pick-up and move keep the foam or dust at the touch
// point, and the moves test the held copy of the sponge against the face sprites. Both sponges
// finish through completionReward and a stepDone entry.
void SpaView::dotSpongePickUp(int /*code*/) {
    dotFoam->setPosition(touchPoint);
}

void SpaView::dotSpongeMove(int code) {
    if (isHeld(code)) dotFoam->setPosition(touchPoint);
    const Sprite* sponge = heldCopy(code);
    if (!sponge) return;
    const Rect pad = sponge->getBoundingBox();
    if (pad.intersectsRect(leftDots->getBoundingBox()) && leftDotsLevel > 0) {
        // Stopping at 0 matters for the cast below: a level of 3 gives 0, whereas a plain
        // subtraction gives -2, which would become opacity 254.
        leftDotsLevel = std::max(leftDotsLevel - 5, 0);
        leftDots->setOpacity(std::uint8_t(leftDotsLevel));
    }
    if (pad.intersectsRect(rightDots->getBoundingBox()) && rightDotsLevel > 0) {
        rightDotsLevel = std::max(rightDotsLevel - 5, 0);
        rightDots->setOpacity(std::uint8_t(rightDotsLevel));
    }
    // dotsPending makes this a one-time step; without it, each further move would pay the reward
    // again.
    if (leftDotsLevel <= 0 && rightDotsLevel <= 0 && dotsPending) {
        dotsPending = false;
        completionReward();
        stepDone[DotPatches] = true;
        leftDots->setPosition(offScreenPoint());
        rightDots->setPosition(offScreenPoint());
    }
}

void SpaView::talcSpongeMove(int code) {
    if (isHeld(code)) talcDust->setPosition(touchPoint);
    const Sprite* sponge = heldCopy(code);
    if (sponge && sponge->getBoundingBox().intersectsRect(blackheads->getBoundingBox()) &&
        effectGate) {
        // Closing the gate lets only the first overlapping move arm the timer, so later moves do
        // not restart the 3 s.
        effectGate = false;
        armOnce("talkemDoneSound", 3.0f, &SpaView::talkemDoneSound);
    }
}

void SpaView::talcSpongePutBack(int /*code*/) {
    // The name must match the one used in talcSpongeMove, or an early put-back would still
    // complete the step.
    unschedule("talkemDoneSound");
    after(0.3, &SpaView::setSoundFlag);
}

void SpaView::talkemDoneSound() {
    completionReward();
    stepDone[Talc] = true;
}
