// The steamer (301): while held it hums every 1.58 s from 1 s after the pick-up; brought to the
// middle of the face it completes the steam step 3 s later, unless it is put back first.
#include "Classes/activities/spa/SpaShared.h"
#include "Classes/activities/spa/SpaView.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;

namespace {

constexpr int kSteamer = 301;

}  // namespace

void SpaView::steamerPickUp(int /*code*/) {
    voiceGate = false;
    spa::sound().playEffect("VOICE_can i have the steam.mp3", false);
    after(1.5, &SpaView::reSetSound);
    armOnce("steamingSoundStart", 1.0f, &SpaView::steamingSound);
    steamCloud->setPosition(touchPoint + Vec2{0, 150 * POSY()});
}

void SpaView::steamerMove(int /*code*/) {
    if (isHeld(kSteamer)) steamCloud->setPosition(touchPoint + Vec2{0, 150 * POSY()});
    const Sprite* steamer = heldCopy(kSteamer);
    const Vec2 corner = cucumberCreamMask->getPosition();
    if (steamer && steamer->getBoundingBox().intersectsRect({corner.x, corner.y, 10, 10}) &&
        effectGate) {
        effectGate = false;
        armOnce("steamDoneSound", 3.0f, &SpaView::steamDoneSound);
    }
}

void SpaView::steamerPutBack(int /*code*/) {
    stopSteamSound();
    stopToolSound();
    unschedule("steamDoneSound");
    after(0.3, &SpaView::setSoundFlag);
}

void SpaView::steamingSound() {
    const Sprite* steamer = shelfTool(kSteamer);
    if (!steamer || steamer->getPosition() != offScreenPoint()) return;
    steamSoundId = spa::sound().playEffect("SFX_Steam mashine.mp3", false);
    schedule(
        "steamingSound", [this](float) { steamingSound(); }, 1.58f);
}

void SpaView::steamDoneSound() {
    completionReward();
    stepDone[Steam] = true;
}

void SpaView::stopSteamSound() {
    if (steamSoundId != 0) spa::sound().stopEffect(steamSoundId);
    steamSoundId = 0;
    unschedule("steamingSound");
    unschedule("steamingSoundStart");
}
