// The shower (102 on page 1, 202 on page 2): its water washes the cream of its page off the
// face and, on page 2, slides the cucumber slices off the eyes.
#include <algorithm>
#include <cstdint>

#include "Classes/activities/spa/SpaShared.h"
#include "Classes/activities/spa/SpaView.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;
using spa::sound;

void SpaView::showerPickUp(int code) {
    const float px = POSX(), py = POSY();
    // The page-2 shower's water starts out a few window points off the finger; its first move
    // puts it where page 1's is.
    placeHitArea(code == 202 ? Vec2{4, 29} : Vec2{4 * px, 150 * py});
    hitArea->setScale(8 * meanFactor());
    // Never lose a live loop's id: the old one would sound for ever.
    if (toolSoundLoops_) stopToolSound();
    toolSoundId = sound().playEffect("SFX_Shower.mp3", true);
    toolSoundLoops_ = true;
    showerSpray->setPosition(touchPoint + Vec2{0, 150 * py});
}

void SpaView::showerMove(int code) {
    const float px = POSX(), py = POSY();
    if (isHeld(code)) {
        if (touchPoint.y < 680 * py) {
            placeHitArea({4 * px, 150 * py});
            showerSpray->setPosition(touchPoint + Vec2{0, 150 * py});
        } else {
            hitArea->setPosition(touchPoint.x + 4 * px, 835 * py);
            showerSpray->setPosition(touchPoint.x, 835 * py);
        }
    }
    const Rect water = hitArea->getBoundingBox();
    const bool cucumberPage = code / 100 == 2;
    int& level = cucumberPage ? cucumberCreamLevel : blackheadCreamLevel;
    Sprite* mask = cucumberPage ? cucumberCreamMask : blackheadCreamMask;
    if (water.intersectsRect(faceRect()) && level > 0) {
        level = std::max(level - 2, 0);
        mask->setOpacity(std::uint8_t(level));
        if (level == 0) {
            completionReward();
            stepDone[BlackheadCream] = true;
            if (cucumberPage) blackheads->setOpacity(0);
        }
    }
    if (!cucumberPage) return;
    const bool onEye = faceCucumber[0]->getOpacity() == 255 || faceCucumber[1]->getOpacity() == 255;
    if (!onEye || !(water.intersectsRect(faceCucumber[0]->getBoundingBox()) ||
                    water.intersectsRect(faceCucumber[1]->getBoundingBox())))
        return;
    if (cucumberStage != 1 && cucumberStage != 2 && !leftCucumberFree && !rightCucumberFree) {
        cucumberStage = 2;
        sound().playEffect(spa::kSparkle, false);
        sound().playEffect("VOICE_feeling fresh.mp3", false);
        addBurst();
        stepDone[CucumberCream] = true;
    }
    // The water washes the slices down off the eyes; one slide at a time, however many moves.
    if (faceCucumber[0]->getActionByTag(spa::kSlideTag) ||
        faceCucumber[1]->getActionByTag(spa::kSlideTag))
        return;
    for (int i = 0; i < 2; ++i) {
        Sprite* slice = faceCucumber[std::size_t(i)];
        RefPtr<Action> slide =
            Sequence::create({MoveBy::create(1.0, {0, -50 * py}),
                              spa::place(slice, faceCucumberPoint[std::size_t(i)])});
        slide->setTag(spa::kSlideTag);
        slice->runAction(slide.get());
    }
    after(0.9, &SpaView::Visibility);
}

void SpaView::showerPutBack(int /*code*/) {
    stopToolSound();
}
