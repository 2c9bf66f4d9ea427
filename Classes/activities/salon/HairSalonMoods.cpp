// The salon girl's moods and blinks, and the hint hand that shows the swipe until a tool is used.
#include "Classes/activities/salon/HairSalon.h"

#include "Classes/activities/salon/HairSalonCommon.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"
#include "engine/core/Animation.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;
using namespace salon;

namespace {

// A far window point, unscaled, where the hand waits between hints; ShowHint therefore has to
// bring it back before showing it.
constexpr Vec2 kHintPark{4545654, 564654};

}  // namespace

// --- moods ---------------------------------------------------------------------------------------

void HairSalon::Random_Animation() {
    // The draw picks a mood in three cases of ten and a plain blink in the other seven, so 0, 1
    // and 2 change the face while 3 to 9 only move the eyes.
    switch (rng().next() % 10) {
        case 0: Happy_Animation(); break;
        case 1: Angry_Animation(); break;
        case 2: Sad_Animation(); break;
        default: EyeAnimation(); break;
    }
}

void HairSalon::EyeAnimation() {
    // The lash is hidden from 0.15 s to 0.30 s, which is exactly the second of the three 0.15 s
    // lid frames below. Change one timing and the other has to follow.
    eyelash->runAction(Sequence::create({DelayTime::create(0.15), Hide::create(), DelayTime::create(0.15),
                                         Show::create()})
                           .get());
    RefPtr<Animation> blink = Animation::create(
        {"Character_EyeAnimation2.png", "Character_EyeAnimation1.png", "Character_EyeAnimation2.png"}, 0.15);
    blinkLids->runAction(Animate::create(blink.get()).get());
}

// The return to the normal face is an action on the layer itself, so stopping the layer's actions
// first cancels the one a previous mood left pending. With a happy face at 0 s and an angry one at
// 0.6 s, the face goes back at 1.6 s, not at 1.0 s. Other actions run on the layer itself are
// stopped too.
void HairSalon::setMood(const char* eyebrowsImage, const char* lipsImage) {
    eyebrows->setTexture(eyebrowsImage);
    lips->setTexture(lipsImage);
    stopAllActions();
    runAction(Sequence::create({DelayTime::create(1), CallFunc::create([this] { Normal_Animation(); })}).get());
}

void HairSalon::Happy_Animation() { setMood("Eyebrow_Happy.png", "Lips_Happy.png"); }
void HairSalon::Angry_Animation() { setMood("Eyebrow_Angry.png", "Lips_Angry.png"); }
// There is no sad mouth: the sad face borrows the angry one.
void HairSalon::Sad_Animation() { setMood("Eyebrow_Sad.png", "Lips_Angry.png"); }

void HairSalon::Normal_Animation() {
    eyebrows->setTexture("Eyebrow_Normal.png");
    lips->setTexture("Lips_Normal.png");
}

// --- hint ----------------------------------------------------------------------------------------

void HairSalon::ShowHint() {
    if (!hintAllowed) return;
    // The 0.001 s move works as a jump from wherever the hand was left, and it comes before Show
    // so the hand appears at the start of the swipe. The sparkle callbacks sit on either side of
    // the one-second move, one for each end.
    hintHand->runAction(Sequence::create({MoveTo::create(0.001, designPoint(152, 499)), Show::create(),
                                          Blink::create(0.8, 3),
                                          CallFunc::create([this] { ParticleOnHint(); }),
                                          MoveTo::create(1, designPoint(639, 672)),
                                          CallFunc::create([this] { ParticleOnHint(); }), Hide::create()})
                            .get());
}

void HairSalon::ParticleOnHint() {
    RefPtr<ParticleSystem> sparkle = ParticleSystem::create("TapPartical.plist");
    // The position is read when the callback runs, so the same method serves both ends of the
    // swipe. The offset is 50 design points upward, scaled to the window.
    const Vec2 at = hintHand->getPosition();
    sparkle->setPosition(at.x, at.y + 50 * POSY());
    sparkle->setScale(POSX(), POSY());
    addChild(sparkle.get(), 1011);
}

void HairSalon::hideHintHand() {
    // Actions stop before the hand is parked; a hint still under way would otherwise move it back
    // and show it again.
    hintHand->stopAllActions();
    hintHand->setPosition(kHintPark);
    hintHand->setVisible(false);
}
