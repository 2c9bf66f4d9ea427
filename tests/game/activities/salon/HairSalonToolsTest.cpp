// The salon's tool steps on the strands: washing, drying, cutting, styling and colouring.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "tests/game/activities/salon/SalonTest.h"

namespace salontest {
namespace {

using tiplow::Rect;
using tiplow::Sprite;

// Checks what each salon tool does to the strands by calling the tool methods directly or by
// sending touches, then reading back rotation, scale, image, colour, child counts and live lists.
// Points to aim at come mostly from a strand's own transform: t = 0 is its anchor, the root, and t
// = 1 the far end, so rotation and scale must be set before the point is asked for. Where a result
// hangs on a random draw, the test hides the other strands and seeds the generator just before the
// call, so that the first draw is the one it chose. Parameterised tests run once per table row.
Vec2 onStrand(const Sprite* strand, float t) {
    const tiplow::Size s = strand->getContentSize();
    const float rootY = strand->getAnchorPoint().y * s.height;
    return strand->nodeToParentTransform().apply({s.width / 2, rootY + (s.height - rootY) * t});
}

bool anyFrontHit(const HairSalon* salon, Vec2 p) {
    for (int i = 0; i < HairSalon::kFrontCount; ++i)
        if (HairSalon::strandHit(salon->FrontHair[i], p)) return true;
    return false;
}

// One call of the shampoo step: the strand to aim at, its rotation (0 keeps the one it has), the
// position along it and the bubbles expected afterwards.
struct ShampooCase {
    const char* name;
    int strand;  // front index, or 1000 + back index
    float rotation;
    float t;
    std::size_t bubbles;
};

class Shampoo : public SalonTest, public ::testing::WithParamInterface<ShampooCase> {};

TEST_P(Shampoo, FoamsFrontHairLeftOfX600Only) {
    const ShampooCase& c = GetParam();
    // Back strands share the int with front ones through an offset of 1000, so 1019 means
    // BackHair[19] and 30 means FrontHair[30].
    Sprite* s = c.strand >= 1000 ? salon->BackHair[c.strand - 1000] : salon->FrontHair[c.strand];
    if (c.rotation != 0) s->setRotation(c.rotation);
    const Vec2 p = onStrand(s, c.t);
    // Front and back hair overlap, so a back-hair point that also touched a front strand could
    // foam for the wrong reason. The assertion stops the case before it can mislead.
    if (c.strand >= 1000) {
        ASSERT_FALSE(anyFrontHit(salon, p)) << "the point must lie on back hair only";
    }
    salon->Shampoo_Method(p);
    EXPECT_EQ(salon->liveBubbles().size(), c.bubbles);
    // Checked in all cases: the hand follows the finger even where no foam is made.
    EXPECT_EQ(salon->shampooHand->getPosition(), p);
}

// The first two rows use the same strand turned to 90 degrees. It then lies sideways, so going
// from t = 0.3 to 0.6 moves the point along x and across the limit while still on the hair.
INSTANTIATE_TEST_SUITE_P(Points, Shampoo,
                         ::testing::Values(ShampooCase{"frontLeftOf600", 30, 90, 0.3f, 1},
                                           ShampooCase{"frontRightOf600", 30, 90, 0.6f, 0},
                                           ShampooCase{"backHairOnly", 1019, 0, 0.5f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SalonTest, ShowerRemovesOneBubblePerMoveInTagOrder) {
    const Vec2 p = onStrand(salon->FrontHair[15], 0.4f);
    for (int k = 0; k < 10; ++k) salon->Shampoo_Method(p);
    ASSERT_EQ(salon->liveBubbles().size(), 10u);
    // Tags are handed out in sequence from 5000, so ten bubbles take 5000 to 5009 and the counter
    // is left at the next free tag, 5010.
    for (int tag = 5000; tag < 5010; ++tag) EXPECT_NE(salon->bubbleBatch->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(salon->bubbleTag, 5010);

    // The shower acts 120 left of and 11 above the point it is given, so adding (120, -11) cancels
    // that offset and lands the probe on p.
    const Vec2 shower = p + Vec2(120, -11);  // puts the probe on the foam
    for (int k = 0; k < 3; ++k) {
        salon->Shower_Method(shower);
        // Each call takes away just the lowest live tag: after k = 0 nine are left and the list
        // starts at 5001, after k = 2 seven are left and it starts at 5003.
        EXPECT_EQ(salon->liveBubbles().size(), 9u - k);
        EXPECT_EQ(salon->bubbleBatch->getChildByTag(5000 + k), nullptr);
        EXPECT_EQ(salon->liveBubbles().begin()->first, 5001 + k);
    }
    EXPECT_EQ(salon->bubbleBatch->getChildrenCount(), 7u);
}

TEST_F(SalonTest, LiveFoamAndDropsMatchTheBatchesThroughALongSession) {
    // Many foam and wipe rounds: the live lists must name exactly the batches' children, the
    // same bubbles and drops a scan of every tag ever handed out would find.
    seed(seedWhere([](tiplow::Random& r) { return r.next() % 3 == 1; }));
    const Vec2 p = onStrand(salon->FrontHair[15], 0.4f);
    for (int round = 0; round < 30; ++round) {
        // k % 5 spreads the foam over five neighbouring x positions. Each round adds up to 20
        // bubbles and showers five times, so foam builds up while old tags keep disappearing.
        for (int k = 0; k < 20; ++k) salon->Shampoo_Method(p + Vec2(float(k % 5), 0));
        for (int k = 0; k < 5; ++k) salon->Shower_Method(p + Vec2(120, -11));
        if (round % 3 == 0) salon->Towel_Method(p);
        // Sets make the comparison independent of the order in which the batch holds its children.
        std::set<int> batch, live;
        for (const auto& child : salon->bubbleBatch->getChildren()) batch.insert(child->getTag());
        for (const auto& [tag, bubble] : salon->liveBubbles()) {
            live.insert(tag);
            // Matching tags are not enough: the list must also point at the very sprite the batch
            // holds under that tag.
            EXPECT_EQ(salon->bubbleBatch->getChildByTag(tag), bubble);
        }
        ASSERT_EQ(batch, live) << "round " << round;
        std::set<int> drops, liveDrops;
        for (const auto& child : salon->dropBatch->getChildren()) drops.insert(child->getTag());
        for (const auto& [tag, drop] : salon->liveDrops()) liveDrops.insert(tag);
        ASSERT_EQ(drops, liveDrops) << "round " << round;
    }
    EXPECT_GT(salon->bubbleTag, 5100);  // a long session: many tags handed out, most gone
}

TEST_F(SalonTest, ShowerTurnsOneStrandOfEachSetAndSkipsThoseHangingDown) {
    const Vec2 p{420, 640};
    // For p = (420, 640) the probe centre is (300, 651), so the square runs from 276 to 324 in x
    // and from 627 to 675 in y.
    const Rect area(p.x - 120 - 24, p.y + 11 - 24, 48, 48);  // the probe at twice its 24-point size
    std::vector<int> front;
    for (int i = 0; i < HairSalon::kFrontCount; ++i)
        if (salon->FrontHair[i]->getBoundingBox().intersectsRect(area)) front.push_back(i);
    ASSERT_GE(front.size(), 2u);
    // The first candidate is made to hang down already, so the shower has to pass over it and turn
    // the second one.
    salon->FrontHair[front[0]]->setRotation(180);
    std::vector<float> before;
    // Taken after the line that sets 180, so that the test's own turn is not counted as a change.
    for (int i = 0; i < HairSalon::kFrontCount; ++i) before.push_back(salon->FrontHair[i]->getRotation());
    salon->Shower_Method(p);
    int changed = 0;
    for (int i = 0; i < HairSalon::kFrontCount; ++i) changed += salon->FrontHair[i]->getRotation() != before[std::size_t(i)];
    EXPECT_EQ(changed, 1);
    EXPECT_FLOAT_EQ(salon->FrontHair[front[1]]->getRotation(), 180.0f);
    // The stored rotation must move together with the sprite's own; the shower keeps both in step.
    EXPECT_FLOAT_EQ(salon->PreviousRotationFrontHair[std::size_t(front[1])], 180.0f);
}

class ShowerDrop : public SalonTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(ShowerDrop, FallsWhenTheDrawModThreeIsOne) {
    Sprite* s = salon->FrontHair[15];
    // With a single visible strand the first draw after seeding belongs to it, which ties the
    // residue to this strand's drop.
    isolate(s);
    const unsigned residue = GetParam();
    seed(seedWhere([&](tiplow::Random& r) { return r.next() % 3 == residue; }));
    salon->Shower_Method(salon->PositionsFrontHair[15] + Vec2(120, -11));
    // The turn does not depend on the draw: the strand ends at 180 for all three residues, and
    // only the drop is left to chance.
    EXPECT_FLOAT_EQ(s->getRotation(), 180.0f);
    EXPECT_EQ(salon->liveDrops().size(), residue == 1 ? 1u : 0u);
    if (residue == 1) {
        // Drops are numbered from 2000, apart from the bubbles' 5000 range. at() throws if the tag
        // is missing, which fails the test.
        const Sprite* drop = salon->liveDrops().at(2000);
        EXPECT_EQ(drop->getParent(), salon->dropBatch);
        EXPECT_FLOAT_EQ(drop->getPositionX(), salon->PositionsFrontHair[15].x);
        // The drop may start anywhere from the root down to 300 below it, so the test checks a
        // range and not one height.
        EXPECT_LE(drop->getPositionY(), salon->PositionsFrontHair[15].y);
        EXPECT_GE(drop->getPositionY(), salon->PositionsFrontHair[15].y - 300);
        EXPECT_EQ(salon->dropTag, 2001);
    }
}

INSTANTIATE_TEST_SUITE_P(Residues, ShowerDrop, ::testing::Values(0u, 1u, 2u));

// dy is the finger's travel: 12 starts below the strand point and drags up, giving 0 degrees; -12
// starts above and drags down, giving 180.
struct TowelCase {
    float dy;  // from the touch start to the strand
    float rotation;
};

class Towel : public SalonTest, public ::testing::WithParamInterface<TowelCase> {};

TEST_P(Towel, TurnsTouchedStrandsAlongTheDrag) {
    tap(salon->tools[1]);
    ASSERT_TRUE(salon->towelOn);
    Sprite* s = salon->FrontHair[15];
    const Vec2 p = onStrand(s, 0.5f);
    // Real touches are used here, since the direction comes from the touch start recorded on the
    // way down.
    down(p - Vec2(0, GetParam().dy));
    move(p);
    // remainder folds full turns away, so -180 counts as 180: the difference of -360 becomes 0.
    EXPECT_NEAR(std::remainder(s->getRotation() - GetParam().rotation, 360.0f), 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(salon->PreviousRotationFrontHair[15], s->getRotation());
    up(p);
}

INSTANTIATE_TEST_SUITE_P(Drags, Towel, ::testing::Values(TowelCase{12, 0}, TowelCase{-12, 180}));

TEST_F(SalonTest, TowelWipesTheFoamAndDropsItTouches) {
    const Vec2 p = onStrand(salon->FrontHair[15], 0.4f);
    salon->Shampoo_Method(p);
    salon->Shampoo_Method(p);
    salon->Shampoo_Method(onStrand(salon->FrontHair[0], 0.5f));  // far from the towel
    // Isolating waits until the foam is on, because the third bubble needs strand 0. It must
    // precede the seeding and the shower so that just one drop falls.
    isolate(salon->FrontHair[15]);
    seed(seedWhere([](tiplow::Random& r) { return r.next() % 3 == 1; }));
    salon->Shower_Method(salon->PositionsFrontHair[15] + Vec2(120, -11));
    ASSERT_EQ(salon->liveDrops().size(), 1u);
    // Copied by value, because the towel removes the drop itself in the next call.
    const Vec2 drop = salon->liveDrops().begin()->second->getPosition();
    salon->Towel_Method(drop);
    EXPECT_TRUE(salon->liveDrops().empty());
    salon->Towel_Method(p);
    ASSERT_EQ(salon->liveBubbles().size(), 1u);
    // The two bubbles at p had tags 5000 and 5001; the survivor is the third, made on strand 0 out
    // of the towel's reach.
    EXPECT_EQ(salon->liveBubbles().begin()->first, 5002);
}

TEST_F(SalonTest, ScissorsCutToTheFingerAndDropThePiece) {
    Sprite* s = salon->FrontHair[0];
    // Leaves one strand to cut, so the child count can grow by one piece at most.
    isolate(s);
    seed(seedWhere([](tiplow::Random& r) { return r.next() % 2 == 1; }));
    const std::size_t before = salon->getChildrenCount();
    const Vec2 p{215, 530};
    salon->SccisorMethod(p);
    // The strand is shortened through its y scale: 63 / 300 = 0.21 of full length.
    EXPECT_FLOAT_EQ(s->getScaleY(), 63.0f / 300.0f);
    ASSERT_EQ(salon->getChildrenCount(), before + 1);
    const Sprite* piece = nullptr;
    // The piece has no tag to look up, so it is found as the child placed exactly at the cut
    // point, leaving out the strand itself.
    for (const auto& child : salon->getChildren())
        if (child->getPosition() == p && child.get() != s) piece = static_cast<const Sprite*>(child.get());
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(piece->getScaleY(), 0.858975f, 1e-5);
    EXPECT_EQ(piece->getTexture(), s->getTexture());
    EXPECT_EQ(piece->getColor(), s->getColor());
    EXPECT_EQ(piece->getLocalZOrder(), s->getLocalZOrder());
    // After 0.25 s the piece is still falling, less than 100 below the cut; by 0.55 s in all it
    // has removed itself from the salon.
    wait(0.25);
    EXPECT_LT(piece->getPositionY(), 530.0f);
    EXPECT_GT(piece->getPositionY(), 430.0f);
    wait(0.3);
    EXPECT_EQ(salon->getChildrenCount(), before);

    // Same distance again: the strand already ends there.
    salon->SccisorMethod(p);
    EXPECT_FLOAT_EQ(s->getScaleY(), 63.0f / 300.0f);
    EXPECT_EQ(salon->getChildrenCount(), before);
}

// A tool step and the state expected after it. The pieces field counts the children the step adds
// to the salon.
struct ShortCase {
    const char* name;
    void (HairSalon::*step)(Vec2);
    float startScaleX;  // 1: a short strand, 0.04: a shaved one
    Vec2 offset;        // of the point from the root, in the strand's direction when zero
    float scaleX, scaleY;
    bool visible;
    std::size_t pieces;
};

class ShortStrands : public SalonTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortStrands, CuttingToolsDifferOnStrandsTooShortToCut) {
    const ShortCase& c = GetParam();
    Sprite* s = salon->FrontHair[15];
    isolate(s);
    // Shaved strands are shrunk on both axes, short ones on y only, so the x scale is what tells
    // the two states apart.
    if (c.startScaleX < 1) {
        s->setScale(c.startScaleX);
    } else {
        s->setScaleY(0.2f);
    }
    // A zero offset stands for the middle of the strand. Other rows measure from the root, as a
    // strand at 0.04 has hardly any length to aim at.
    const Vec2 p = c.offset == Vec2() ? onStrand(s, 0.5f) : salon->PositionsFrontHair[15] + c.offset;
    const std::size_t before = salon->getChildrenCount();
    std::invoke(c.step, salon, p);
    EXPECT_NEAR(s->getScaleX(), c.scaleX, 1e-6);
    EXPECT_NEAR(s->getScaleY(), c.scaleY, 1e-6);
    EXPECT_EQ(s->isVisible(), c.visible);
    EXPECT_EQ(salon->getChildrenCount() - before, c.pieces);
}

// On a strand of length 0.2 the scissors do nothing, the trimmer shrinks both axes to 0.04, and
// the razor hides the strand but keeps its scale. The razor also reaches a stub from 30 to the
// side. The curl and colour rows expect scale, visibility and child count unchanged.
INSTANTIATE_TEST_SUITE_P(
    Tools, ShortStrands,
    ::testing::Values(
        ShortCase{"scissorsLeaveShort", &HairSalon::SccisorMethod, 1, {}, 1, 0.2f, true, 0},
        ShortCase{"trimmerShavesShort", &HairSalon::TrimmerMethod, 1, {}, 0.04f, 0.04f, true, 1},
        ShortCase{"razorHidesShort", &HairSalon::RazorMethod, 1, {}, 1, 0.2f, false, 1},
        ShortCase{"scissorsLeaveShaved", &HairSalon::SccisorMethod, 0.04f, {0, 1}, 0.04f, 0.04f, true, 0},
        ShortCase{"trimmerShavesAgain", &HairSalon::TrimmerMethod, 0.04f, {0, 1}, 0.04f, 0.04f, true, 1},
        ShortCase{"razorFindsStubNearby", &HairSalon::RazorMethod, 0.04f, {30, 0}, 0.04f, 0.04f, false, 1},
        ShortCase{"straightenerSkipsShaved", &HairSalon::CurlMethod, 0.04f, {0, 1}, 0.04f, 0.04f, true, 0},
        ShortCase{"colourSkipsShaved", &HairSalon::ColorMethod, 0.04f, {0, 1}, 0.04f, 0.04f, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct OilCase {
    const char* name;
    float scaleX, scaleY;
    bool visible;
    float afterX, afterY;
};

class HairOil : public SalonTest, public ::testing::WithParamInterface<OilCase> {};

// Oil shows the strand again, restores x to 1 and adds 0.1 to y, but only if y was still below
// full length. The limit is tested before adding, so 0.95 goes to 1.05 and 1.05 then stays.
TEST_P(HairOil, RegrowsUpToFullLength) {
    const OilCase& c = GetParam();
    Sprite* s = salon->FrontHair[15];
    s->setScale(c.scaleX, c.scaleY);
    s->setVisible(c.visible);
    salon->HairOilMethod(salon->PositionsFrontHair[15] + Vec2(0, 1));
    EXPECT_FLOAT_EQ(s->getScaleX(), c.afterX);
    EXPECT_FLOAT_EQ(s->getScaleY(), c.afterY);
    EXPECT_TRUE(s->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Strands, HairOil,
                         ::testing::Values(OilCase{"razorRemoved", 1, 0.5f, false, 1, 0.6f},
                                           OilCase{"shaved", 0.04f, 0.04f, true, 1, 0.14f},
                                           OilCase{"almostFull", 1, 0.95f, true, 1, 1.05f},
                                           OilCase{"overFull", 1, 1.05f, true, 1, 1.05f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SalonTest, CombSkipsShavedStrandsUntilOilRevivesThem) {
    Sprite* s = salon->FrontHair[15];
    s->setScale(0.04f);
    const float turn = s->getRotation();
    const Vec2 p = salon->PositionsFrontHair[15] + Vec2(0, 1);
    // Set by hand because CombMethod is called without a touch, and it takes its direction from
    // this start point.
    salon->touchStart = p + Vec2(-20, 0);  // a drag to the right: 90 degrees
    salon->CombMethod(p);
    EXPECT_FLOAT_EQ(s->getRotation(), turn);
    // Oil brings the x scale back from 0.04 to 1, so the same comb stroke that was ignored now
    // turns the strand.
    salon->HairOilMethod(p);
    salon->CombMethod(p);
    EXPECT_NEAR(s->getRotation(), 90.0f, 1e-3);
}

struct StyleCase {
    void (HairSalon::*step)(Vec2);
    const char* image;
    int type;
};

class Styling : public SalonTest, public ::testing::WithParamInterface<StyleCase> {};

// Runs the step once on a visible strand and once on a hidden one. Image and stored type must
// change together on the first, and the hidden one must keep its image.
TEST_P(Styling, SwapsImageAndTypeOfActiveHits) {
    const StyleCase& c = GetParam();
    Sprite* hit = salon->FrontHair[15];
    Sprite* hidden = salon->BackHair[40];
    hidden->setVisible(false);
    const Vec2 p = onStrand(hit, 0.5f);
    const std::string hiddenImage = hidden->imageName();
    std::invoke(c.step, salon, p);
    EXPECT_EQ(hit->imageName(), c.image);
    EXPECT_EQ(salon->isFrontHairStraight[15], c.type);
    std::invoke(c.step, salon, onStrand(hidden, 0.5f));
    EXPECT_EQ(hidden->imageName(), hiddenImage);
}

INSTANTIATE_TEST_SUITE_P(Tools, Styling,
                         ::testing::Values(StyleCase{&HairSalon::StraightMethod, "Straight_Hair_1.png", 1},
                                           StyleCase{&HairSalon::CurlMethod, "Curl_Hair_1.png", 2},
                                           StyleCase{&HairSalon::SoftCurlMethod, "Soft_Curl_Hair_1.png", 3}));

TEST_F(SalonTest, BottleSixTintsRedWithOneSprayPerStrand) {
    for (int k = 0; k < 4; ++k) {
        tap(salon->nextButton);
        wait(0.4);
    }
    // The index counts from zero, so 5 is the sixth bottle. tap() reads the sprite's box at that
    // moment, so the presses and waits above have to come first.
    tap(salon->bottleTint[5]);
    ASSERT_TRUE(salon->colourOn);
    EXPECT_EQ(salon->selectedColour, (std::array<std::int32_t, 3>{255, 0, 0}));
    const Vec2 p = onStrand(salon->FrontHair[15], 0.4f);
    // Counts the visible strands under the point in both sets before colouring, as each of them
    // should give one spray.
    int hits = 0;
    for (int i = 0; i < HairSalon::kFrontCount; ++i)
        hits += HairSalon::strandHit(salon->FrontHair[i], p) && HairSalon::isActive(salon->FrontHair[i]);
    for (int j = 0; j < HairSalon::kBackCount; ++j)
        hits += HairSalon::strandHit(salon->BackHair[j], p) && HairSalon::isActive(salon->BackHair[j]);
    // With a single hit, one spray per strand could not be told from one spray per call.
    ASSERT_GE(hits, 2);
    salon->ColorMethod(p);
    EXPECT_EQ(salon->FrontHair[15]->getColor(), tiplow::Color3B(255, 0, 0));
    EXPECT_EQ(childrenWithImage("HairParticleImage.png"), std::size_t(hits));
    wait(0.2);
    EXPECT_EQ(childrenWithImage("HairParticleImage.png"), 0u);

    Sprite* hidden = salon->FrontHair[0];
    hidden->setVisible(false);
    salon->ColorMethod(onStrand(hidden, 0.5f));
    // The hidden strand must not turn red although the point lies on it.
    EXPECT_EQ(hidden->getColor(), tiplow::Color3B(236, 188, 147));
}

TEST_F(SalonTest, DryerAirTakesFrontStrandOnesTurn) {
    // The flags are set directly in place of tapping the tool; shampoo is switched off so that the
    // move drives the dryer.
    salon->dryerOn = true;
    salon->shampooOn = false;
    down({380, 900});
    // Read before the move, because the dryer pass turns the strand as well; the air is compared
    // with the rotation from before that turn.
    const float turnBefore = salon->FrontHair[1]->getRotation();
    move({400, 900});
    EXPECT_NEAR(salon->dryerAir->getPositionX(), 400, 1e-3);
    EXPECT_NEAR(salon->dryerAir->getPositionY(), 900, 1e-3);
    EXPECT_FLOAT_EQ(salon->dryerAir->getRotation(), turnBefore);
    // The dryer pass leaves the records stale.
    EXPECT_NE(salon->PreviousRotationFrontHair[1], salon->FrontHair[1]->getRotation());
    up({400, 900});
}

}  // namespace
}  // namespace salontest
