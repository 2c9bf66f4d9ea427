// The two creams: the bottles (100, 200) that ask for them, and the brushes (101, 201) that
// brush them on until the mask reaches full strength. The shower washes them off (Shower.cpp).
#include <algorithm>
#include <cstdint>

#include "Classes/activities/spa/SpaShared.h"
#include "Classes/activities/spa/SpaView.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"

using namespace tiplow;
using spa::sound;

namespace {

constexpr const char* kBrushDrag = "SFX_face brus blue drag.mp3";

// What a brush works with: its cream's strength and mask, the brush tip's offset from the
// finger (window points), the hit area's scale at pick-up (times S), and the step it completes.
struct Cream {
    int& level;
    int& done;
    Sprite* mask;
    Vec2 offset;
    float hitScale;
    SpaView::Step step;
};

Cream creamOf(SpaView& spa, int brush) {
    if (brush == 101)
        return {spa.blackheadCreamLevel,
                spa.blackheadCreamDone,
                spa.blackheadCreamMask,
                Vec2{-55 * POSX(), 140 * POSY()},
                5,
                SpaView::BlackheadCream};
    return {spa.cucumberCreamLevel,
            spa.cucumberCreamDone,
            spa.cucumberCreamMask,
            Vec2{-50 * POSX(), 130 * POSY()},
            3.5f,
            SpaView::CucumberCream};
}

}  // namespace

void SpaView::creamBottleTap(int /*code*/) {
    if (voiceGate) maskVoice(1.5);
}

// Taking the brush up starts its cream afresh.
void SpaView::brushTouchDown(int code) {
    const Cream cream = creamOf(*this, code);
    cream.mask->setOpacity(0);
    cream.done = cream.level = 0;
}

void SpaView::brushPickUp(int code) {
    const Cream cream = creamOf(*this, code);
    maskVoice(1.0);
    placeHitArea(cream.offset);
    hitArea->setScale(cream.hitScale * meanFactor());
    heldTool->setRotation(20);
    heldTool->runAction(EaseElastic::create(RotateTo::create(0.1, -10).get(), 0.2f).get());
}

void SpaView::brushMove(int code) {
    const Cream cream = creamOf(*this, code);
    if (cream.done != 0) return;

    if (isHeld(code)) placeHitArea(cream.offset);
    if (!hitArea->getBoundingBox().intersectsRect(faceRect())) {
        stopToolSound();
        voiceGate = true;
        return;
    }
    if (voiceGate) {
        voiceGate = false;
        if (toolSoundLoops_) stopToolSound();
        toolSoundId = sound().playEffect(kBrushDrag, false);
        after(0.2, &SpaView::reSetSound);
    }
    placeHitArea(cream.offset);
    if (code == 201) cucumberStage = 1;
    cream.level = std::min(cream.level + 2, 250);
    cream.mask->setOpacity(std::uint8_t(cream.level));
    if (cream.level == 250) {
        cream.done = 1;
        addBurst();
        sound().playEffect(spa::kSparkle, false);
        stepDone[cream.step] = true;
    }
}

void SpaView::brushPutBack(int /*code*/) {
    voiceGate = true;
    stopToolSound();
}
