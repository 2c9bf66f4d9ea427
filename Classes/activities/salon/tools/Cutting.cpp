// Cutting, the shelf's third page: scissors, trimmer and razor, and the falling pieces they cut off.
#include "Classes/activities/salon/HairSalon.h"

#include "Classes/activities/salon/HairSalonCommon.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"

using namespace tiplow;
using namespace salon;

// The piece copies the strand's image, width, colour and drawing order; its length is what the cut
// takes off. With a y scale of 0.8, f at 0.5 and a factor of 1, it is 0.3. The strand's scale is
// read here, so a shortening cut calls this before it changes the strand.
void HairSalon::ParticleGenerator(Sprite* strand, Vec2 p, float f) {
    const float S = meanFactor();
    RefPtr<Sprite> piece = Sprite::createWithTexture(strand->getTexture());
    piece->setPosition(p);
    piece->setScale(strand->getScaleX(), strand->getScaleY() - f * S);
    piece->setColor(strand->getColor());
    addChild(piece.get(), strand->getLocalZOrder());
    // Fade, fall and spin run side by side for the same 0.5 s, and the sequence below removes the
    // piece when that time is up. Changing one duration means changing all four.
    piece->runAction(FadeOut::create(0.5));
    piece->runAction(MoveTo::create(0.5, {p.x, p.y - 100 * POSY()}));
    piece->runAction(RotateTo::create(0.5, float(rng().next() % 360)));
    Node* raw = piece.get();
    piece->runAction(
        Sequence::create({DelayTime::create(0.5), CallFunc::create([this, raw] { RemoveChildSeq(raw); })}).get());
}

// Null, or a node that is no longer a child of this layer, is ignored.
void HairSalon::RemoveChildSeq(Node* node) {
    if (node && node->getParent() == this) removeChild(node);
}

// Shortens each visible strand under the point. A cut must leave less than the strand has, so the
// scissors never lengthen hair, and strands below the cuttable length stay as they are. About one
// cut in two drops a piece.
void HairSalon::SccisorMethod(Vec2 p) {
    const float S = meanFactor();
    probe->setPosition(p);
    auto cut = [&](Sprite* strand, Vec2 root) {
        if (!strand->isVisible() || !strandHit(strand, p)) return;
        const float f = cutFactor(strand, root, p);
        if (!isCuttable(strand) || !(strand->getScaleY() > f)) return;
        if (rng().next() % 2 == 1) ParticleGenerator(strand, p, f);
        strand->setScaleY(f * S);
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) cut(FrontHair[i], PositionsFrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) cut(BackHair[j], PositionsBackHair[j]);
}

void HairSalon::TrimmerMethod(Vec2 p) {
    const float S = meanFactor();
    probe->setPosition(p);
    // The box is taken after the probe has moved to the touch, since it follows the probe's place
    // and scale.
    const Rect area = probe->getBoundingBox();
    auto trim = [&](Sprite* strand, Vec2 root) {
        if (!strand->isVisible()) return;
        // A strand counts as touched if the point lies on it or its root lies in the probe's box,
        // so the trimmer also reaches hair whose roots are near but whose length points elsewhere.
        if (!strandHit(strand, p) && !area.containsPoint(root)) return;
        const float f = cutFactor(strand, root, p);
        if (isCuttable(strand) && f < strand->getScaleY()) {
            if (rng().next() % 2 == 1) ParticleGenerator(strand, p, f);
            strand->setScaleY(f * S);
        } else {
            // A strand too short to cut, or ending before the point, becomes a stub below
            // isActive's limit. It stays visible, so the razor can still find it.
            strand->setScale(0.04f * S);
            ParticleGenerator(strand, p, f);
        }
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) trim(FrontHair[i], PositionsFrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) trim(BackHair[j], PositionsBackHair[j]);
}

// Shortens while there is length to take, otherwise hides the strand altogether; this is where the
// razor goes further than the trimmer, which leaves a stub. Lengths are scaled by the vertical
// factor here, not by the mean one.
void HairSalon::razorCut(Sprite* strand, Vec2 p, float f) {
    const float py = POSY();
    if (isCuttable(strand) && strand->getScaleY() > f * py) {
        if (rng().next() % 2 == 1) ParticleGenerator(strand, p, f);
        strand->setScaleY(f * py);
    } else {
        strand->setVisible(false);
        ParticleGenerator(strand, p, f);
    }
}

void HairSalon::RazorMethod(Vec2 p) {
    const float S = meanFactor();
    probe->setPosition(p);
    auto shave = [&](Sprite* strand, Vec2 root) {
        const float f = cutFactor(strand, root, p);
        // Strands below full scale are tested by overlapping boxes, which is looser than the point
        // test used for the rest.
        if (strand->getScale() < S) {
            // Stubs are too small to hit: the razor finds them in a working area three times
            // the probe's size.
            probe->setScale(3 * S);
            probe->setPosition(p);
            if (probe->getBoundingBox().intersectsRect(strand->getBoundingBox()) && strand->isVisible())
                razorCut(strand, p, f);
            // The normal size is restored after each strand. TrimmerMethod takes its working area
            // from the same probe, so a size left at three times would widen the trimmer's reach.
            probe->setScale(S);
        } else if (strand->isVisible() && strandHit(strand, p)) {
            razorCut(strand, p, f);
        }
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) shave(FrontHair[i], PositionsFrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) shave(BackHair[j], PositionsBackHair[j]);
}
