// Washing and drying, the shelf's first two pages: shampoo (foam bubbles), towel, shower (water
// drops), hair oil, comb, and the dryer with its flutter.
#include "Classes/activities/salon/HairSalon.h"

#include "Classes/activities/salon/HairSalonCommon.h"
#include "Classes/activities/salon/HairSalonHairDo.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"
#include "engine/core/Animation.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;
using namespace salon;

// --- shampoo and towel ---------------------------------------------------------------------------

void HairSalon::Shampoo_Method(Vec2 p) {
    shampooHand->setPosition(p);
    // Foam forms only left of design x 600; with POSX() at 0.5 that is x 300 on the layer.
    if (!(p.x < 600 * POSX())) return;
    bool over = false;
    // Only front strands are tested, and the scan stops at the first hit, so one call adds at most
    // one bubble however many strands overlap there.
    for (std::size_t i = 0; i < PositionsFrontHair.size() && !over; ++i) over = strandHit(FrontHair[i], p);
    if (!over) return;

    const float S = meanFactor();
    RefPtr<Sprite> bubble = Sprite::createWithTexture(bubbleBatch->getTexture());
    bubble->setPosition(p);
    bubbleBatch->addChild(bubble.get(), 0, bubbleTag);
    bubble->setScale(0);
    const double u1 = randomFraction(), u2 = randomFraction();
    // Pulses between 0.9 S and 0.7 S without end. Each leg takes 0.3 s plus a random share of
    // another 0.3 s (u1 = 0.5 gives 0.45 s), so neighbouring bubbles do not beat in step.
    bubble->runAction(RepeatForever::create(
        Sequence::create({ScaleTo::create(0.3 + 0.3 * u1, S * 0.9f), ScaleTo::create(0.3 + 0.3 * u2, S * 0.7f)})
            .get()));
    // The map key must equal the node's tag, because RemoveChildBubble() erases by tag.
    liveBubbles_[bubbleTag] = bubble.get();
    bubbleTag += 1;
}

void HairSalon::RemoveChildBubble(Node* node) {
    // A node that has already left the batch is ignored. The entry is erased while the node still
    // exists to give its tag; the batch may hold the last reference.
    if (!node || node->getParent() != bubbleBatch) return;
    liveBubbles_.erase(node->getTag());
    bubbleBatch->removeChild(node);
}

void HairSalon::RemoveChildDrop(Node* node) {
    if (!node || node->getParent() != dropBatch) return;
    liveDrops_.erase(node->getTag());
    dropBatch->removeChild(node);
}

void HairSalon::Towel_Method(Vec2 p) {
    faceTowel->setPosition(p);
    turnAlongDrag(p);
    // Measured after the move and the turn, so the wipe covers where the towel is now.
    const Rect towel = faceTowel->getBoundingBox();
    for (auto it = liveBubbles_.begin(); it != liveBubbles_.end();) {
        Sprite* bubble = (it++)->second;  // advance first: the removal erases the entry
        if (bubble->getBoundingBox().intersectsRect(towel)) RemoveChildBubble(bubble);
    }
    for (auto it = liveDrops_.begin(); it != liveDrops_.end();) {
        Sprite* drop = (it++)->second;
        if (drop->getBoundingBox().intersectsRect(towel)) RemoveChildDrop(drop);
    }
}

// --- shower --------------------------------------------------------------------------------------

void HairSalon::addDrop(Sprite* strand) {
    const float S = meanFactor();
    const Vec2 root = strand->getPosition();
    // Dividing by 2^32 turns the draw into a fraction: 2147483648 gives 0.5, which puts the drop
    // half the strand's content height, scaled by POSY(), below its root.
    const double v = double(rng().next()) * (1.0 / 4294967296.0);
    const float h = strand->getContentSize().height;
    RefPtr<Sprite> drop = Sprite::createWithTexture(dropBatch->getTexture());
    drop->setPosition(root.x, float(root.y - v * h * POSY()));
    dropBatch->addChild(drop.get(), 0, dropTag);
    drop->setScale(0);
    const double u1 = randomFraction(), u2 = randomFraction();
    const double w = double(rng().next()) * (1.0 / 4294967296.0);
    // Grows to 0.9 S, then settles at S times w, so drops end at different sizes: w = 0.25 leaves
    // a quarter of S. The sequence does not remove the drop; it stays in liveDrops_ until
    // RemoveChildDrop() takes it out.
    drop->runAction(Sequence::create({ScaleTo::create(0.3 + 0.3 * u1, S * 0.9f),
                                      ScaleTo::create(0.3 + 0.3 * u2, float(S * w))})
                        .get());
    liveDrops_[dropTag] = drop.get();
    dropTag += 1;
}

void HairSalon::Shower_Method(Vec2 p) {
    const float px = POSX(), py = POSY();
    showerHead->setPosition(p);
    // The probe's box is the wet area, so it has to be moved and scaled before the box is read
    // below.
    probe->setPosition(p.x - 120 * px, p.y + 11 * py);
    probe->setScale(2 * meanFactor());
    showerSpray->setPosition(p.x - 90 * px, p.y + 115 * py);

    const Rect area = probe->getBoundingBox();
    for (const auto& [tag, bubble] : liveBubbles_) {
        if (bubble->getBoundingBox().intersectsRect(area)) {
            // The removal erases the entry this loop stands on, so the loop must end here. One
            // call therefore washes off one bubble at most.
            RemoveChildBubble(bubble);
            break;
        }
    }
    // Wets at most one strand per call: the first active one in the area that is not yet turned.
    // The 180 degree rotation doubles as the "already wet" mark, so later calls pass over it and
    // reach the next strand.
    auto soak = [&](const std::array<Sprite*, 500>& strands, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            Sprite* strand = strands[i];
            if (!strand->getBoundingBox().intersectsRect(area) || !isActive(strand) ||
                strand->getRotation() == 180)
                continue;
            strand->setRotation(180);
            // About one strand in three gets a drop: a draw of 7 leaves remainder 1 and adds one,
            // a draw of 9 does not.
            if (rng().next() % 3 == 1) addDrop(strand);
            return;
        }
    };
    soak(FrontHair, PositionsFrontHair.size());
    soak(BackHair, PositionsBackHair.size());
    SetPreviousRotation();
}

// --- hair oil and comb ---------------------------------------------------------------------------

void HairSalon::HairOilMethod(Vec2 p) {
    const float px = POSX(), S = meanFactor();
    oilSparkle->setPosition(p);
    probe->setPosition(p);
    const Rect area = probe->getBoundingBox();
    auto grow = [&](Sprite* strand, Vec2 root) {
        // A strand that strandHit() turns down still grows when its root lies inside the probe's
        // box.
        if (!strandHit(strand, p) && !area.containsPoint(root)) return;
        // Tested before the step, so growth can end slightly above S: from 0.35 S it takes seven
        // calls and stops at 1.05 S. The width is set in full at the first step; only the height
        // grows gradually.
        if (!(strand->getScaleY() < S)) return;
        strand->setScaleX(px);
        strand->setScaleY(strand->getScaleY() + 0.1f * S);
        strand->setVisible(true);
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) grow(FrontHair[i], PositionsFrontHair[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) grow(BackHair[j], PositionsBackHair[j]);
}

void HairSalon::CombMethod(Vec2 p) {
    probe->setPosition(p);
    turnAlongDrag(p);
}

// --- dryer ---------------------------------------------------------------------------------------

// On touch-down with the dryer chosen. The lift stops every strand's actions, so each strand
// keeps whichever of its two images it shows at that moment.
void HairSalon::startFlutter() {
    const float S = meanFactor();
    auto flutter = [S](Sprite* strand, int type) {
        // Strands of almost no width are left out; with S = 2 the limit is a horizontal scale of
        // 0.1.
        if (strand->getScaleX() <= 0.05f * S) return;
        // Each strand draws its own frame time, so the hair does not flip all at once.
        const double delay = 0.05 + 0.15 * randomFraction();
        RefPtr<Animation> frames =
            Animation::create({hairdo::strandImage(type), hairdo::flutterImage(type)}, delay);
        strand->runAction(RepeatForever::create(Animate::create(frames.get()).get()));
    };
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) flutter(FrontHair[i], isFrontHairStraight[i]);
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) flutter(BackHair[j], isBackHairStraight[j]);
}

// The dryer's move: the air follows the finger, turned as front strand 1 was before this pass.
void HairSalon::dryerStep(Vec2 p) {
    dryerAir->setPosition(p);
    dryerAir->setRotation(FrontHair[1]->getRotation());
    BlowerMethod(p);
}
