// The tweezer (403): it plucks the stray brow hairs one by one, each falling with a wobble.
#include <algorithm>
#include <vector>

#include "Classes/activities/spa/SpaShared.h"
#include "Classes/activities/spa/SpaView.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"
#include "engine/core/Animation.h"

using namespace tiplow;

namespace {

// The falling brow hair's wobble: moves (design units), turns (degrees), shrinking scales (× S).
constexpr float kFallMoves[5][2] = {{-10, -30}, {20, -30}, {-20, -30}, {20, -30}, {-10, -30}};
constexpr float kFallTurns[5] = {-45, 90, -90, 90, -45};
constexpr float kFallScales[5] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};

}  // namespace

void SpaView::tweezerPickUp(int /*code*/) {
    auto standing = [](const Sprite* hair) { return hair->getOpacity() == 255; };
    if (std::any_of(leftBrowHairs.begin(), leftBrowHairs.end(), standing) ||
        std::any_of(rightBrowHairs.begin(), rightBrowHairs.end(), standing)) {
        voiceGate = false;
        spa::sound().playEffect("VOICE_remove the unwanted hair.mp3", false);
        after(1.5, &SpaView::reSetSound);
    }
    placeHitArea({-95 * POSX(), 95 * POSY()});
    // The size of one brow hair: the tweezer takes a hair at a time.
    hitArea->setScale(meanFactor());
}

void SpaView::tweezerMove(int /*code*/) {
    placeHitArea({-95 * POSX(), 95 * POSY()});
    const Rect tip = hitArea->getBoundingBox();
    for (int side = 0; side < 2; ++side) {
        for (Sprite* hair : side == 0 ? leftBrowHairs : rightBrowHairs) {
            if (!tip.intersectsRect(hair->getBoundingBox())) {
                stopToolSound();
                continue;
            }
            if (voiceGate) {
                voiceGate = false;
                spa::sound().playEffect("SFX_eyebrow pluking.mp3", false);
                after(0.1, &SpaView::reSetSound);
                if (effectGate) painfulSounds();
            }
            if (pluckGate) pluckHair(hair);
        }
    }
    // Checked after every move, so the last hair plucked finishes the brows even when the
    // finger has already left it.
    auto standing = [](const Sprite* hair) { return hair->getOpacity() == 255; };
    const bool anyLeft = std::any_of(leftBrowHairs.begin(), leftBrowHairs.end(), standing) ||
                         std::any_of(rightBrowHairs.begin(), rightBrowHairs.end(), standing);
    if (!anyLeft && !stepDone[BrowHairs]) {
        voiceGate = false;
        after(0.5, &SpaView::EyePimpleParticle);
        stepDone[BrowHairs] = true;
    }
}

void SpaView::pluckHair(Sprite* hair) {
    const float px = POSX(), py = POSY(), S = meanFactor();
    pluckGate = false;
    after(0.2, &SpaView::reSetFlagEyebrow);
    if (Sprite* tweezer = heldCopy(403)) {
        tweezer->stopActionByTag(spa::kPluckAnimTag);
        RefPtr<Animation> snap = Animation::create(
            {"L_4_tweezer_on_face_animation1.png", "L_4_tweezer_on_face_animation2.png"}, 0.1, 5);
        RefPtr<Action> anim = Animate::create(snap.get());
        anim->setTag(spa::kPluckAnimTag);
        tweezer->runAction(anim.get());
    }
    hair->stopActionByTag(spa::kFadeOutTag);
    RefPtr<Action> out =
        Sequence::create({FadeTo::create(0.5, 0), spa::place(hair, offScreenPoint())});
    out->setTag(spa::kFadeOutTag);
    hair->runAction(out.get());

    RefPtr<Sprite> falling = Sprite::create("single-part.png");
    falling->setPosition(touchPoint + Vec2{-60 * px, 65 * py});
    addChild(falling.get(), 0);
    std::vector<RefPtr<Action>> moves, turns, scales;
    for (int i = 0; i < 5; ++i) {
        moves.push_back(MoveBy::create(0.2, {kFallMoves[i][0] * px, kFallMoves[i][1] * py}));
        turns.push_back(RotateBy::create(0.2, kFallTurns[i]));
        scales.push_back(ScaleTo::create(0.2, kFallScales[i] * S));
    }
    moves.push_back(FadeTo::create(0.2, 0));
    moves.push_back(ScaleTo::create(0, 0));
    // Gone from sight by now; dropping it keeps a long plucking session from piling up nodes.
    moves.push_back(CallFuncN::create([](Node* n) { n->removeFromParent(); }));
    falling->runAction(Sequence::create(std::move(turns)).get());
    falling->runAction(Sequence::create(std::move(scales)).get());
    falling->runAction(Sequence::create(std::move(moves)).get());
}
