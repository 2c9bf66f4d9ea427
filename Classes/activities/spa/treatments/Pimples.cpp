// The pimple remover (300): each pimple its tip meets pops and is gone; the girl says "ouch"
// at the first touch of a series.
#include <algorithm>

#include "Classes/activities/spa/SpaShared.h"
#include "Classes/activities/spa/SpaView.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;

void SpaView::pimplePickUp(int /*code*/) {
    voiceGate = false;
    if (std::any_of(pimples.begin(), pimples.end(),
                    [](const Sprite* p) { return p->getOpacity() == 255; }))
        spa::sound().playEffect("VOICE_remove the pimples.mp3", false);
    after(1.5, &SpaView::reSetSound);
    placeHitArea({-35 * POSX(), 140 * POSY()});
    hitArea->setScale(0.5f * meanFactor());
}

void SpaView::pimpleMove(int /*code*/) {
    const float S = meanFactor();
    placeHitArea({-35 * POSX(), 140 * POSY()});
    const Rect tip = hitArea->getBoundingBox();
    for (Sprite* pimple : pimples) {
        if (!tip.intersectsRect(pimple->getBoundingBox())) continue;
        if (voiceGate) {
            voiceGate = false;
            spa::sound().playEffect("SFX_pimple remove.mp3", false);
            after(0.2, &SpaView::reSetSound);
            if (effectGate) painfulSounds();
        }
        RefPtr<ParticleSystem> pop =
            pimplePop_ ? ParticleSystem::createWithDefinition(*pimplePop_, "pimpleNew.plist")
                       : ParticleSystem::create("pimpleNew.plist");
        pop->setScale(S);
        pop->setDuration(0.3f);
        pop->setPosition(pimple->getPosition());
        addChild(pop.get(), 15);
        pimple->stopActionByTag(spa::kFadeOutTag);
        RefPtr<Action> out = Sequence::create(
            {FadeTo::create(0.4, 0), ScaleTo::create(0, 0), spa::place(pimple, offScreenPoint())});
        out->setTag(spa::kFadeOutTag);
        pimple->runAction(out.get());
    }
    int left = 0;
    for (int i = 0; i < kPimples; ++i) {
        const Vec2 at = pimples[std::size_t(i)]->getPosition(), home = pimplePoint[std::size_t(i)];
        if (at.x == home.x || at.y == home.y) ++left;
    }
    // The last pimple is given up to the girl (she is done once one is left), and two taken in
    // one stroke must not skip past that moment for good.
    if ((left == 1 && voiceGate) || (left == 0 && !stepDone[Pimples])) {
        voiceGate = false;
        after(1.0, &SpaView::EyePimpleParticle);
        stepDone[Pimples] = true;
    }
}
