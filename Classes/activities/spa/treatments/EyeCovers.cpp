// The eye covers: the cucumber slices (204, 205) and the eye masks (401, 402), lifted from
// their plates and laid on the eyes; two masks on the face take the dark circles away.
#include <array>

#include "Classes/activities/spa/SpaShared.h"
#include "Classes/activities/spa/SpaView.h"
#include "engine/core/Action.h"

using namespace tiplow;

namespace {

constexpr const char* kDarkCircleVoice = "VOICE_remove the dark circles plz.mp3";

}  // namespace

void SpaView::leftMaskPickUp(int /*code*/) {
    if (!darkCircleVoiceGate) return;
    // The gate stays shut when the circles are already gone: nothing is said, nothing reopens.
    darkCircleVoiceGate = voiceGate = false;
    if (leftDarkCircle->getOpacity() == 255 && rightDarkCircle->getOpacity() == 255) {
        spa::sound().playEffect(kDarkCircleVoice, false);
        after(1.5, &SpaView::reSetSound);
    }
}

void SpaView::rightMaskPickUp(int /*code*/) {
    if (!darkCircleVoiceGate) return;
    darkCircleVoiceGate = voiceGate = false;
    spa::sound().playEffect(kDarkCircleVoice, false);
    after(1.5, &SpaView::reSetSound);
}

void SpaView::layOnEye(int code) {
    const bool cucumber = code / 100 == 2;
    bool& free = code == 204   ? leftCucumberFree
                 : code == 205 ? rightCucumberFree
                 : code == 401 ? leftMaskFree
                               : rightMaskFree;
    std::array<Sprite*, 2>& targets = cucumber ? faceCucumber : faceEyeMask;
    // The right mask looks for the right eye first; everything else the left eye first.
    const std::array<int, 2> order =
        code == 402 ? std::array<int, 2>{1, 0} : std::array<int, 2>{0, 1};
    Sprite* copy = heldCopy(code);
    Sprite* tool = shelfTool(code);
    if (!copy || !tool) return;

    stopBlink();
    bool landed = false;
    for (int i : order) {
        Sprite* target = targets[std::size_t(i)];
        if (!copy->getBoundingBox().intersectsRect(target->getBoundingBox()) || !free ||
            target->getOpacity() == 255)
            continue;
        spa::sound().playEffect(cucumber ? spa::kPickSound : "SFX_dark cercle remover.mp3", false);
        closeTheEyes();
        target->setOpacity(255);
        tool->setOpacity(0);
        copy->setOpacity(0);
        free = false;
        landed = true;
    }
    if (landed) return;
    // Missed both eyes: unless something already lies on them, she looks again and blinks.
    if (!anythingOnTheEyes()) {
        openTheEyes();
        Expression();
    }
}

void SpaView::afterCucumberRelease() {
    if (faceCucumber[0]->getOpacity() != 255 || faceCucumber[1]->getOpacity() != 255) return;
    spa::sound().playEffect("VOICE_wash iit with the shower.mp3", false);
    if (cucumberStage != 1) cucumberStage = 0;
}

void SpaView::afterMaskRelease() {
    if (faceEyeMask[0]->getOpacity() != 255 || faceEyeMask[1]->getOpacity() != 255) return;
    for (Sprite* mask : faceEyeMask) mask->runAction(FadeTo::create(1.0, 0));
    leftDarkCircle->runAction(FadeTo::create(0.5, 0));
    rightDarkCircle->runAction(FadeTo::create(0.5, 0));
    closedEyes->runAction(FadeTo::create(0.5, 0));
    openEyes->runAction(FadeTo::create(0.5, 255));
    completionReward();
    stepDone[EyeMasks] = true;
    after(0.6, &SpaView::Visibility);
    Expression();
}

// Run on every move while page 2 shows: a slice lying on an eye drops from z-order 21 to 19,
// below the shelf (20) and the held tools (25).
void SpaView::raiseSlicesOnEyes() {
    for (Sprite* slice : faceCucumber)
        if (slice->getOpacity() == 255) reorderChild(slice, 19);
}
