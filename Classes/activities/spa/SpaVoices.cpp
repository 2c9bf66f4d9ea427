// The girl's voice and face in the spa: her blink loop, the random voice lines, the gates that
// keep lines and tool sounds from piling up, and the completion reward.
#include <cstdint>

#include "Classes/activities/spa/SpaShared.h"
#include "Classes/activities/spa/SpaView.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/shared/RandomVoice.h"
#include "engine/core/Action.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;
using spa::sound;

namespace {

const RandomVoice kPraise({"VOICE_looking beautiful.mp3", "VOICE_my skin is glowing.mp3",
                           "VOICE_wow.mp3"},
                          0.3);
const RandomVoice kMaskVoice({"VOICE_apply the face mask.mp3", "VOICE_apply the mask.mp3",
                              "VOICE_can i have the mask.mp3"},
                             0.3);
const RandomVoice kIdleVoice({"hello.mp3", "hey whrere you.mp3", "lets continue.mp3"}, 0.3);
const RandomVoice kPainVoice({"VOICE_ouch it hurts.mp3", "VOICE_oh thats painful.mp3"}, 0.2);

}  // namespace

// Both loops start in the same call with the same timing, so one eye sprite shows whenever the
// other is hidden. Each cycle lasts 4.1 seconds: 4 at rest, then 0.1 blinking.
void SpaView::Expression() {
    // Restarting replaces the loop; fades on the eyes (the mask reward) run on.
    closedEyes->stopActionByTag(spa::kBlinkTag);
    openEyes->stopActionByTag(spa::kBlinkTag);
    // The zero-length fades switch opacity at once. For the closed eyes, loop(255, 0) shows them
    // for the blink and then hides them again.
    auto loop = [](std::uint8_t during, std::uint8_t after) {
        RefPtr<Action> blink = RepeatForever::create(
            Sequence::create({DelayTime::create(4.0), FadeTo::create(0, during),
                              DelayTime::create(0.1), FadeTo::create(0, after)})
                .get());
        // The tag lets the next Expression call stop this loop without touching other actions on
        // the eyes.
        blink->setTag(spa::kBlinkTag);
        return blink;
    };
    closedEyes->runAction(loop(255, 0).get());
    openEyes->runAction(loop(0, 255).get());
}

void SpaView::scheduleSounds() {
    sound().playEffect(kIdleVoice.pick(), false);
}

void SpaView::painfulSounds() {
    if (effectGate) {
        effectGate = false;
        sound().playEffect(kPainVoice.pick(), false);
    }
    // Runs even when the gate was already shut and no line played.
    after(1.5, &SpaView::setSoundFlag);
}

void SpaView::maskVoice(double reopenAfter) {
    // Shuts the gate without testing it first, so the line plays even while voiceGate is false.
    voiceGate = false;
    sound().playEffect(kMaskVoice.pick(), false);
    after(reopenAfter, &SpaView::reSetSound);
}

void SpaView::addBurst() {
    RefPtr<ParticleSystem> burst = ParticleSystem::create("removeDone.plist");
    burst->setScale(4 * meanFactor());
    burst->setDuration(1);
    burst->setPosition(blackheads->getPosition());
    // The layer's child list keeps the burst alive after the local reference goes.
    addChild(burst.get(), 15);
}

void SpaView::completionReward() {
    sound().playEffect(spa::kSparkle, false);
    sound().playEffect(kPraise.pick(), false);
    addBurst();
}

// tweezerMove delays this by 0.5 seconds once no brow hair is fully opaque.
void SpaView::EyePimpleParticle() {
    completionReward();
}

// Also ends the 0.1 second pause between pluck sounds in tweezerMove.
void SpaView::reSetSound() {
    voiceGate = true;
}

void SpaView::setSoundFlag() {
    effectGate = true;
}

// pluckHair shuts this gate and schedules the reopening 0.2 seconds later, so a move touching
// several hairs plucks only one.
void SpaView::reSetFlagEyebrow() {
    pluckGate = true;
}
