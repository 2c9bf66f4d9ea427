// The salon's build, strand model, shelf pages, touch dispatch, sounds, moods, hints and parking.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "Classes/panels/BMSMenu.h"
#include "Classes/activities/salon/HairSalonHairDo.h"
#include "engine/core/Action.h"
#include "engine/render/Renderer.h"
#include "tests/game/activities/salon/SalonTest.h"

namespace salontest {
namespace {

using tiplow::Sprite;

// A point on a strand's axis, `t` of the way from its root to its tip, in layer space.
Vec2 onStrand(const Sprite* strand, float t) {
    const tiplow::Size s = strand->getContentSize();
    // The root is the anchor, a little above the image's lower edge, so t = 0 starts there. With
    // an anchor of 0.05, half way along is 0.05 + 0.95 / 2 = 0.525 of the height. A t above 1 lies
    // past the tip.
    const float rootY = strand->getAnchorPoint().y * s.height;
    // This transform applies the strand's turn, scale and position but not the layer's own
    // squeeze, so the result is in layer space, the space strandHit expects.
    return strand->nodeToParentTransform().apply({s.width / 2, rootY + (s.height - rootY) * t});
}

TEST_F(SalonTest, SceneStartBuildsTheDefaultHairDo) {
    EXPECT_EQ(director().getWinSize(), tiplow::Size(768, 1024));
    Sprite* f0 = salon->FrontHair[0];
    EXPECT_NEAR(f0->getRotation(), -169.0179f, 1e-4);
    EXPECT_NEAR(f0->getScaleY(), 1.068975f, 1e-6);
    EXPECT_EQ(f0->imageName(), "Soft_Curl_Hair_1.png");
    // This is the height a blower pass from (283, 1003) gives: the root at (224.34, 592.83) is
    // 414.34 points away, and 920 - 414.34 = 505.66 is cut to 505.
    EXPECT_EQ(f0->getLocalZOrder(), 505);
    EXPECT_EQ(f0->getColor(), tiplow::Color3B(236, 188, 147));
    EXPECT_EQ(f0->getAnchorPoint(), Vec2(0.5f, 0.05f));
    Sprite* f139 = salon->FrontHair[139];
    // Strand 139 has no row in the default table. Its turn is the one a blower at (283, 1003)
    // causes: the root is 58.69 to the left and 438.05 below, which is 7.631 degrees off the
    // vertical, and 180 + 7.631 = 187.631.
    EXPECT_NEAR(f139->getRotation(), 187.631f, 1e-3);
    EXPECT_FLOAT_EQ(f139->getScaleY(), 1.0f);
    EXPECT_EQ(f139->imageName(), "Straight_Hair_1.png");
    EXPECT_EQ(salon->BackHair[0]->getLocalZOrder(), 0);
    EXPECT_EQ(salon->BackHair[0]->getAnchorPoint(), Vec2(0.5f, 0.04f));
    EXPECT_EQ(salon->isBackHairStraight[9], 2);
    EXPECT_EQ(salon->PositionsFrontHair.size(), 143u);
    EXPECT_EQ(salon->PositionsBackHair.size(), 73u);
    // The stored turn must match the sprite's from the beginning, not only after the first tool
    // has been used.
    EXPECT_FLOAT_EQ(salon->PreviousRotationFrontHair[0], f0->getRotation());

    EXPECT_EQ(salon->page, 1);
    EXPECT_TRUE(salon->shampooOn);
    // The chosen tool is the one that wobbles, and it loses its shadow while it is chosen; the
    // neighbours keep theirs.
    EXPECT_GT(salon->tools[0]->getNumberOfRunningActions(), 0u);
    for (int i = 0; i < HairSalon::kPlaces; ++i) EXPECT_EQ(salon->tools[i]->isVisible(), i < 3) << i;
    EXPECT_FALSE(salon->toolShadows[0]->isVisible());
    EXPECT_TRUE(salon->toolShadows[1]->isVisible());
    EXPECT_FALSE(salon->prevButton->isVisible());
    EXPECT_TRUE(salon->nextButton->isVisible());
    EXPECT_FLOAT_EQ(salon->getScaleY(), 0.85f);
    // Anchored at its top edge, the layer keeps that edge in place when it is squeezed, and the
    // space is gained at the bottom.
    EXPECT_EQ(salon->getAnchorPoint(), Vec2(0.5f, 1.0f));
    ASSERT_NE(salon->menuPanel, nullptr);
    EXPECT_EQ(salon->menuPanel->getLocalZOrder(), 2000);
    EXPECT_EQ(hostCount("hideMore"), 2u);
    EXPECT_EQ(salon->hintHand->getNumberOfRunningActions(), 1u);  // the first hint runs now
}

TEST_F(SalonTest, DefaultTableKeepsItsBounds) {
    int frontOnes = 0, backOnes = 0;
    // The sets keep one entry for each distinct turn and compare floats exactly. A last digit
    // changed in a shared turn adds an entry and fails the counts below.
    std::set<float> frontTurns, backTurns;
    for (const auto& row : hairdo::kFrontDefaults) {
        // The comparison adds 1 or 0. It is exact on purpose: only strands of untouched length
        // count.
        frontOnes += row.length == 1.0f;
        frontTurns.insert(row.rotation);
        EXPECT_GE(row.length, 0.481994f);
        EXPECT_LE(row.length, 1.098892f);
    }
    for (const auto& row : hairdo::kBackDefaults) {
        backOnes += row.length == 1.0f;
        backTurns.insert(row.rotation);
        EXPECT_GE(row.length, 0.476454f);
        EXPECT_LE(row.length, 1.098061f);
    }
    EXPECT_EQ(frontOnes, 31);
    EXPECT_EQ(backOnes, 30);
    EXPECT_EQ(frontTurns.size(), 26u);
    EXPECT_EQ(backTurns.size(), 38u);
    for (int i = 0; i < hairdo::kFrontDefaultCount; ++i) {
        const auto& root = hairdo::kFrontRoots[std::size_t(i)];
        // The strands cut clearly short all belong to one patch: right of 384, the middle of the
        // 768-point layer, and between 600 and 770 in height.
        if (hairdo::kFrontDefaults[std::size_t(i)].length < 0.83f) {
            EXPECT_GT(root.x, 384.0f) << "short strand " << i << " is on the right";
            EXPECT_TRUE(root.y >= 600 && root.y <= 770) << i;
        }
    }
}

// One known row of the front or back table. For front strands from 139 on only the root is
// compared, so their turn, length and type are left at zero.
struct TellingRow {
    bool front;
    int index;
    float x, y, rotation, length;
    int type;
};

class TellingRows : public ::testing::TestWithParam<TellingRow> {};

TEST_P(TellingRows, AreInTheTable) {
    const TellingRow& r = GetParam();
    const hairdo::Root root = r.front ? hairdo::kFrontRoots[std::size_t(r.index)] : hairdo::kBackRoots[std::size_t(r.index)];
    EXPECT_FLOAT_EQ(root.x, r.x);
    EXPECT_FLOAT_EQ(root.y, r.y);
    // The return has to come before the row is looked up: the front roots run to 142 but the
    // default rows end at 138, so the lookup would read past the table.
    if (r.front && r.index >= hairdo::kFrontDefaultCount) return;  // turned by the blower pass
    const hairdo::DefaultRow row =
        r.front ? hairdo::kFrontDefaults[std::size_t(r.index)] : hairdo::kBackDefaults[std::size_t(r.index)];
    EXPECT_FLOAT_EQ(row.rotation, r.rotation);
    EXPECT_FLOAT_EQ(row.length, r.length);
    EXPECT_EQ(row.type, r.type);
}

INSTANTIATE_TEST_SUITE_P(
    HairDo, TellingRows,
    ::testing::Values(TellingRow{true, 0, 224.34f, 592.83f, -169.0179f, 1.068975f, 3},
                      TellingRow{true, 3, 219.37f, 650.75f, -169.0179f, 1.008033f, 1},
                      TellingRow{true, 10, 284.20f, 766.60f, -150.4825f, 1.0f, 1},
                      TellingRow{true, 15, 364.06f, 794.48f, 137.979f, 1.0f, 1},
                      TellingRow{true, 30, 537.83f, 658.75f, 144.9756f, 0.490305f, 1},
                      TellingRow{true, 41, 233.31f, 606.88f, -160.5262f, 1.049585f, 3},
                      TellingRow{true, 58, 523.78f, 634.76f, 158.8969f, 0.689751f, 1},
                      TellingRow{true, 138, 232.33f, 629.79f, -169.0179f, 1.041274f, 1},
                      TellingRow{true, 139, 224.31f, 564.95f, 0, 0, 0}, TellingRow{true, 140, 224.31f, 550.04f, 0, 0, 0},
                      TellingRow{true, 141, 539.80f, 579.86f, 0, 0, 0}, TellingRow{true, 142, 539.80f, 568.84f, 0, 0, 0},
                      TellingRow{false, 0, 222.39f, 600.83f, -169.0179f, 1.066205f, 3},
                      TellingRow{false, 9, 247.25f, 446.08f, 187.9103f, 1.0f, 2},
                      TellingRow{false, 36, 525.83f, 504.00f, 157.134f, 0.637119f, 3},
                      TellingRow{false, 50, 489.85f, 750.60f, 144.9756f, 0.711911f, 1},
                      TellingRow{false, 72, 221.31f, 617.90f, -169.0179f, 1.077285f, 3}));

TEST(HairDoTable, KeepsItsGroupings) {
    // Among the front strands only 0 to 2, 41 and 42 are of type 3; the others are of type 1.
    auto frontType = [](int i) { return (i <= 2 || i == 41 || i == 42) ? 3 : 1; };
    // The order of the tests matters. The first takes out 0 to 8, 19 to 31, 36 and everything from
    // 71; of what is left, 9 to 18 and 32 to 35 are type 2, and 37 to 70 are type 1.
    auto backType = [](int j) {
        if (j <= 8 || (j >= 19 && j <= 31) || j == 36 || j >= 71) return 3;
        return (j <= 18 || j <= 35) ? 2 : 1;
    };
    for (int i = 0; i < hairdo::kFrontDefaultCount; ++i) EXPECT_EQ(hairdo::kFrontDefaults[std::size_t(i)].type, frontType(i)) << i;
    for (int j = 0; j < hairdo::kBackCount; ++j) EXPECT_EQ(hairdo::kBackDefaults[std::size_t(j)].type, backType(j)) << j;
    EXPECT_FLOAT_EQ(hairdo::kBackDefaults[7].rotation, 189.6006f);
    EXPECT_FLOAT_EQ(hairdo::kBackDefaults[31].rotation, 159.4876f);
    // Starting at 8 compares strand 7 with strand 8 first. The 24 steps lead from 189.6006 down to
    // 159.4876, about 1.25 degrees each, so the limits leave room for uneven steps but not for a
    // swapped pair.
    for (int j = 8; j <= 31; ++j) {
        const float step = hairdo::kBackDefaults[std::size_t(j - 1)].rotation - hairdo::kBackDefaults[std::size_t(j)].rotation;
        EXPECT_GT(step, 0.5f) << j;  // the fan turns steadily to the right
        EXPECT_LT(step, 1.5f) << j;
    }
    // From 32 on the strands stand in two parallel groups with one shared turn each. Strand 42
    // lies between the groups and is left out of both checks.
    for (int j = 32; j <= 41; ++j) EXPECT_FLOAT_EQ(hairdo::kBackDefaults[std::size_t(j)].rotation, 157.134f) << j;
    for (int j = 43; j <= 53; ++j) EXPECT_FLOAT_EQ(hairdo::kBackDefaults[std::size_t(j)].rotation, 144.9756f) << j;

    // Finds the smallest box around the roots and compares its four sides. The starting values lie
    // far outside the layer, so the first root replaces all of them.
    auto span = [](const auto& roots, float x0, float x1, float y0, float y1) {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const hairdo::Root& r : roots) {
            minX = std::min(minX, r.x), maxX = std::max(maxX, r.x);
            minY = std::min(minY, r.y), maxY = std::max(maxY, r.y);
        }
        EXPECT_FLOAT_EQ(minX, x0);
        EXPECT_FLOAT_EQ(maxX, x1);
        EXPECT_FLOAT_EQ(minY, y0);
        EXPECT_FLOAT_EQ(maxY, y1);
    };
    // The left side is the root of strand 3, the right side that of strands 141 and 142, and the
    // lower side that of strand 140. Moving one of the outermost roots inwards or outwards fails
    // here even if no single row is checked for it.
    span(hairdo::kFrontRoots, 219.37f, 539.80f, 550.04f, 795.56f);
    span(hairdo::kBackRoots, 220.34f, 540.74f, 317.27f, 795.56f);
}

// A distance and the stacking it must lead to. zBefore is a height that none of these distances
// would produce, so a strand that was skipped can be told from one that was restacked.
struct BlowerCase {
    const char* name;
    Vec2 offset;         // from front strand 0's root
    int zBefore;
    int zAfter;
};

class Blower : public SalonTest, public ::testing::WithParamInterface<BlowerCase> {};

TEST_P(Blower, RestacksFrontStrandsByDistance) {
    const BlowerCase& c = GetParam();
    Sprite* f0 = salon->FrontHair[0];
    // The default hair-do has already stacked the strand, so the known height has to be set first.
    salon->reorderChild(f0, c.zBefore);
    salon->BlowerMethod(salon->PositionsFrontHair[0] + c.offset);
    EXPECT_EQ(f0->getLocalZOrder(), c.zAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, Blower,
    ::testing::Values(BlowerCase{"far919_5KeepsItsZ", {919.5f, 0}, 7, 7}, BlowerCase{"at919GetsOne", {919, 0}, 7, 1},
                      BlowerCase{"at100_7Gets819", {0, 100.7f}, 7, 819}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SalonTest, BlowerTurnsActiveStrandsAwayFromThePoint) {
    salon->BlowerMethod({283, 1003});
    // Seen from the root the point is 58.66 to the right and 410.17 up, 8.139 degrees off the
    // vertical. Pointing the other way is 180 + 8.139.
    EXPECT_NEAR(salon->FrontHair[0]->getRotation(), 188.1389f, 1e-3);
    EXPECT_EQ(salon->FrontHair[0]->getLocalZOrder(), 505);

    salon->BlowerMethod(salon->PositionsBackHair[5]);  // atan2(0, 0) = 0
    EXPECT_FLOAT_EQ(salon->BackHair[5]->getRotation(), 270.0f);
    EXPECT_FLOAT_EQ(salon->changingAngleAccordingToCoordinateSystem({1, 2}, {300, -7}, -90), 180.0f);

    // A shaved or hidden strand keeps its turn; the shaved front one is still restacked.
    Sprite* shaved = salon->FrontHair[4];
    Sprite* hidden = salon->FrontHair[5];
    // A scale this small is how a shaved strand is told from a cut one; a hidden strand is told by
    // its visibility.
    shaved->setScale(0.04f);
    hidden->setVisible(false);
    const float shavedTurn = shaved->getRotation(), hiddenTurn = hidden->getRotation();
    // The point lies 100.7 above strand 4's root, the same distance as in the table of cases, so
    // the height must again be 819.
    const Vec2 p = salon->PositionsFrontHair[4] + Vec2(0, 100.7f);
    salon->BlowerMethod(p);
    EXPECT_FLOAT_EQ(shaved->getRotation(), shavedTurn);
    EXPECT_FLOAT_EQ(hidden->getRotation(), hiddenTurn);
    EXPECT_EQ(shaved->getLocalZOrder(), 819);
}

TEST_F(SalonTest, StrandHitTestUsesTheStrandsOwnSpaceOnce) {
    // strandHit turns the point into the strand's own space, so one test serves for a strand at an
    // angle and, further down, for one standing upright.
    Sprite* s = salon->FrontHair[15];
    EXPECT_TRUE(HairSalon::strandHit(s, onStrand(s, 0.5f)));
    // The layer is squeezed to 0.85: a test that applied it again would miss the tip.
    EXPECT_TRUE(HairSalon::strandHit(s, onStrand(s, 0.97f)));
    EXPECT_FALSE(HairSalon::strandHit(s, onStrand(s, 1.05f)));
    // With no turn the strand stands straight up from its root, so the x offset measures across
    // it. 19 is inside and 21 is outside, which puts half its width at about 20.
    s->setRotation(0);
    const Vec2 root = salon->PositionsFrontHair[15];
    EXPECT_TRUE(HairSalon::strandHit(s, root + Vec2(19, 250)));
    EXPECT_FALSE(HairSalon::strandHit(s, root + Vec2(21, 250)));
}

struct FilterCase {
    float dx;
    std::size_t bubbles;
};

class MoveFilter : public SalonTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(MoveFilter, MovesUnderTenPointsAreIgnored) {
    // A straight-up strand under a horizontal drag: the x step maps to frame pixels exactly.
    Sprite* s = salon->FrontHair[20];
    // Turned by 90 degrees the strand lies along x, so a sideways drag that begins at 0.4 of its
    // length runs along it and stays on the hair.
    s->setRotation(90);
    const Vec2 start = onStrand(s, 0.4f);
    down(start);
    move({start.x + GetParam().dx, start.y});
    // No frame has passed, so the bubble has to come from the move itself. Shampoo is the tool in
    // hand from the start.
    EXPECT_EQ(salon->liveBubbles().size(), GetParam().bubbles);
    up({start.x + GetParam().dx, start.y});
}

// The limit itself counts as a move: 9.9 is dropped and 10.0 leaves one bubble.
INSTANTIATE_TEST_SUITE_P(Steps, MoveFilter, ::testing::Values(FilterCase{9.9f, 0}, FilterCase{10.0f, 1}));

TEST_F(SalonTest, PagesWalkForwardAndBack) {
    struct Expect {
        int page;
        std::vector<int> places;   // shown tools
        std::vector<int> bottles;  // shown bottles
        bool prev, next;
    };
    // Numbers are places counted from 1, as on the shelf. They do not simply run on from page to
    // page: place 12 stands on page 3, before 9 to 11. A page holds either tools or bottles, never
    // both.
    const std::vector<Expect> forward = {
        {2, {4, 5, 6}, {}, true, true},       {3, {7, 8, 12}, {}, true, true},  {4, {9, 10, 11}, {}, true, true},
        {5, {}, {1, 2, 3, 4, 5, 6}, true, true}, {6, {}, {7, 8, 9, 10, 11, 12}, true, false},
    };
    auto check = [this](const Expect& e) {
        EXPECT_EQ(salon->page, e.page);
        // Places count from 1 while the sprite arrays count from 0, hence the i - 1 below. All
        // places are checked, so an item left over from the page before is caught too.
        for (int i = 1; i <= HairSalon::kPlaces; ++i) {
            const bool toolShown = std::count(e.places.begin(), e.places.end(), i) != 0;
            const bool bottleShown = std::count(e.bottles.begin(), e.bottles.end(), i) != 0;
            EXPECT_EQ(salon->tools[i - 1]->isVisible(), toolShown) << "page " << e.page << " place " << i;
            EXPECT_EQ(salon->bottleTint[i - 1]->isVisible(), bottleShown) << "page " << e.page << " bottle " << i;
            EXPECT_EQ(salon->bottleCover[i - 1]->isVisible(), bottleShown);
        }
        // The first item of the page is chosen, wobbling, without its shadow.
        Sprite* chosen = e.places.empty() ? salon->bottleTint[e.bottles[0] - 1] : salon->tools[e.places[0] - 1];
        EXPECT_GT(chosen->getNumberOfRunningActions(), 0u);
        EXPECT_FALSE((e.places.empty() ? salon->bottleShadows[e.bottles[0] - 1] : salon->toolShadows[e.places[0] - 1])
                         ->isVisible());
        EXPECT_EQ(salon->prevButton->isVisible(), e.prev);
        EXPECT_EQ(salon->nextButton->isVisible(), e.next);
    };
    for (const Expect& e : forward) {
        tap(salon->nextButton);
        // The page change is animated; the shown items and the chosen one are checked after it has
        // ended.
        wait(0.4);
        check(e);
    }
    EXPECT_TRUE(salon->colourOn);
    // Arriving on page 6 chooses its first bottle, number 7, and this is the colour it puts in the
    // hand.
    EXPECT_EQ(salon->selectedColour, (std::array<std::int32_t, 3>{251, 81, 0}));

    const std::vector<Expect> backward = {
        {5, {}, {1, 2, 3, 4, 5, 6}, true, true}, {4, {9, 10, 11}, {}, true, true}, {3, {7, 8, 12}, {}, true, true},
        {2, {4, 5, 6}, {}, true, true},          {1, {1, 2, 3}, {}, false, true},
    };
    for (const Expect& e : backward) {
        tap(salon->prevButton);
        wait(0.4);
        check(e);
    }
    // Turning a page chooses its first item, so coming back to page 1 picks up the shampoo and
    // lets go of the colour.
    EXPECT_TRUE(salon->shampooOn);
    EXPECT_FALSE(salon->colourOn);
}

TEST_F(SalonTest, TappingTheChosenToolIsARelease) {
    // The shampoo is already in hand, so this tap chooses nothing and ends as a lifted finger
    // does.
    tap(salon->tools[0]);
    EXPECT_TRUE(salon->shampooOn);
    EXPECT_TRUE(salon->soundStart);  // the release branch ran
    tap(salon->tools[1]);
    EXPECT_TRUE(salon->towelOn);
    EXPECT_FALSE(salon->shampooOn);
    // A new choice clears the flag. The lift at the end of the next drag sets it again, which is
    // why a freshly chosen tool works one drag in silence.
    EXPECT_FALSE(salon->soundStart);
}

TEST_F(SalonTest, SoundsStartOnTheSecondDragAfterAChoice) {
    const Vec2 a = onStrand(salon->FrontHair[15], 0.3f), b = a + Vec2(60, -40);
    std::size_t from = mark();
    drag(a, b, 4);
    // The order is part of the check: first the voice, then the loop. Lifting the finger
    // afterwards must stop the effects.
    EXPECT_EQ(effectFiles(from), (std::vector<std::string>{"SHAMPOO TIME .mp3", "shampoo rub.mp3 (loop)"}));
    EXPECT_GE(count("effects_stop_all", {}, from), 1u);

    tap(salon->tools[1]);  // towel
    // The mark is taken after the tap, so that sounds made by choosing the towel are not counted
    // with those of the drag.
    from = mark();
    drag(a, b, 4);
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{});
    from = mark();
    drag(a, b, 4);
    EXPECT_EQ(effectFiles(from), (std::vector<std::string>{"WIPE IT PROPERLY .mp3", "towel.mp3 (loop)"}));
}

TEST_F(SalonTest, CurlerVoiceFollowsItsLoopAndSoftCurlerHasNone) {
    // Three steps lead to page 4, where places 9 to 11 are. Index 9 is place 10 and index 10 is
    // place 11.
    for (int k = 0; k < 3; ++k) {
        tap(salon->nextButton);
        wait(0.4);
    }
    const Vec2 a = onStrand(salon->FrontHair[15], 0.3f), b = a + Vec2(60, -40);
    tap(salon->tools[9]);  // curling iron
    drag(a, b, 3);         // silent
    std::size_t from = mark();
    drag(a, b, 3);
    // Here the loop comes before the voice, the other way round than for shampoo and towel.
    EXPECT_EQ(effectFiles(from),
              (std::vector<std::string>{"hair design machine sound.mp3 (loop)", "I LOVE CURLS .mp3"}));
    tap(salon->tools[10]);  // soft curler
    drag(a, b, 3);
    from = mark();
    drag(a, b, 3);
    EXPECT_EQ(effectFiles(from), (std::vector<std::string>{"hair design machine sound.mp3 (loop)"}));
}

TEST_F(SalonTest, DragEndingOnTheNextButtonIsARelease) {
    const tiplow::Rect next = salon->nextButton->getBoundingBox();
    // The drag begins on the hair and only ends on the button. A button is pressed by a touch that
    // begins there, so the page stays, and the lift ends the tool's work as usual.
    drag(onStrand(salon->FrontHair[15], 0.3f), {next.midX(), next.midY()}, 6);
    EXPECT_EQ(salon->page, 1);
    EXPECT_FALSE(salon->toolUsed);
    EXPECT_TRUE(salon->soundStart);
}

TEST_F(SalonTest, BackKeyLeavesForTheChooser) {
    const std::size_t from = mark();
    backKey();
    frames(1);
    EXPECT_EQ(layerName(), "LevelScreen");
    // The mark was taken before the key, so this counts one button sound for one press.
    EXPECT_EQ(count("effect", {{"file", "Other button.mp3"}}, from), 1u);
}

TEST_F(SalonTest, LeavingMidDragStopsTheToolLoop) {
    const Vec2 a = onStrand(salon->FrontHair[15], 0.3f), b = a + Vec2(60, -40);
    drag(a, b, 4);  // the shampoo is chosen at the start; its sounds come with the second drag
    const std::size_t from = mark();
    down(a);
    for (int k = 1; k <= 4; ++k) {
        frames(1);
        // Each step is 15 across and 10 down, about 18 points, which is well over the ten points
        // below which a move is ignored.
        move(a + Vec2(15.0f * float(k), -10.0f * float(k)));
    }
    const auto loops = events("effect", {{"loop", true}}, from);
    // The loop must be running before the key is pressed, or the stop below would prove nothing.
    ASSERT_EQ(loops.size(), 1u);
    backKey();  // the finger is still down
    frames(1);
    ASSERT_EQ(layerName(), "LevelScreen");
    // The stop has to name the id of this very loop. No lift ever comes for this touch, so leaving
    // the scene must end the sound itself.
    EXPECT_EQ(count("effect_stop", {{"id", loops[0]["id"]}}, from), 1u);
}

// The last digit of the draw and the face it leads to. blink tells whether the eyelashes move,
// which goes with the normal face.
struct MoodCase {
    int draw;  // r mod 10
    const char* eyebrows;
    const char* lips;
    bool blink;
};

class Moods : public SalonTest, public ::testing::WithParamInterface<MoodCase> {};

TEST_P(Moods, ComeFromTheDrawForOneSecond) {
    const MoodCase& c = GetParam();
    // The mood is picked by the first draw after seeding, so nothing that draws may come between
    // this line and the call.
    seed(seedWhere([&](tiplow::Random& r) { return r.next() % 10 == unsigned(c.draw); }));
    salon->Random_Animation();
    EXPECT_EQ(salon->eyebrows->imageName(), c.eyebrows);
    EXPECT_EQ(salon->lips->imageName(), c.lips);
    EXPECT_EQ(salon->eyelash->getNumberOfRunningActions() > 0, c.blink);
    // The face lasts one second; the extra 0.05 s makes sure that the change back has run.
    wait(1.05);
    EXPECT_EQ(salon->eyebrows->imageName(), "Eyebrow_Normal.png");
    EXPECT_EQ(salon->lips->imageName(), "Lips_Normal.png");
}

// Digits 0, 1 and 2 each have a face of their own, and the sad brows go with the angry lips. 3 and
// 9 are the two ends of the range that only blinks.
INSTANTIATE_TEST_SUITE_P(
    Draws, Moods,
    ::testing::Values(MoodCase{0, "Eyebrow_Happy.png", "Lips_Happy.png", false},
                      MoodCase{1, "Eyebrow_Angry.png", "Lips_Angry.png", false},
                      MoodCase{2, "Eyebrow_Sad.png", "Lips_Angry.png", false},
                      MoodCase{3, "Eyebrow_Normal.png", "Lips_Normal.png", true},
                      MoodCase{9, "Eyebrow_Normal.png", "Lips_Normal.png", true}));

TEST_F(SalonTest, MoodCutsTheViewScaleAnimationShort) {
    // A start well away from 0.85 leaves the animation a distance to cover, so that stopping it
    // half way can be seen.
    salon->setScaleY(0.5f);
    IsScaleWithAnimation = true;
    frames(1);  // the every-frame check starts the 0.5 s scale-to
    // Ten frames are only part of the 0.5 s, so the scale is caught somewhere between 0.5 and
    // 0.85.
    frames(10);
    salon->Angry_Animation();
    const float cut = salon->getScaleY();
    EXPECT_GT(cut, 0.5f);
    EXPECT_LT(cut, 0.85f);
    // This is longer than the whole animation. Had it survived the mood, the scale would have
    // reached 0.85 by now.
    wait(0.6);
    EXPECT_FLOAT_EQ(salon->getScaleY(), cut);
}

TEST_F(SalonTest, HintsRepeatUntilTheFirstToolDragAndReturnAfterAChoice) {
    // The first hint has run its course by now, and the hand is hidden until the next one.
    wait(2.5);
    EXPECT_FALSE(salon->hintHand->isVisible());
    wait(3.6);  // past the 6 s tick
    EXPECT_EQ(salon->hintHand->getNumberOfRunningActions(), 1u);

    drag(onStrand(salon->FrontHair[15], 0.3f), onStrand(salon->FrontHair[15], 0.3f) + Vec2(40, -30), 3);
    EXPECT_FALSE(salon->hintAllowed);
    EXPECT_EQ(salon->hintHand->getNumberOfRunningActions(), 0u);
    // More than one full period passes, so a tick must have come round and found the hint not
    // allowed.
    wait(6.1);
    EXPECT_EQ(salon->hintHand->getNumberOfRunningActions(), 0u);

    // Choosing another tool allows the hint again but does not start it; the hand moves with a
    // later tick.
    tap(salon->tools[2]);  // the shower: a choice allows the hint again
    EXPECT_TRUE(salon->hintAllowed);
    wait(6.1);
    EXPECT_EQ(salon->hintHand->getNumberOfRunningActions(), 1u);
}

TEST_F(SalonTest, HintSparkleSitsAboveTheHand) {
    const std::size_t before = salon->getChildrenCount();
    // The sparkle takes its place from the hand at the moment of the call, 50 points above it, so
    // (200, 300) leads to (200, 350).
    salon->hintHand->setPosition(200, 300);
    salon->ParticleOnHint();
    salon->ParticleOnHint();
    ASSERT_EQ(salon->getChildrenCount(), before + 2);
    int sparkles = 0;
    // The layer has many other children, so the sparkles are picked out by class and place. Two
    // calls must leave two of them: the second does not replace the first.
    for (const auto& child : salon->getChildren())
        if (std::string(child->className()) == "ParticleSystem" && child->getPosition() == Vec2(200, 350)) {
            EXPECT_EQ(child->getLocalZOrder(), 1011);
            ++sparkles;
        }
    EXPECT_EQ(sparkles, 2);
}

// Counts the quads of each texture that reach the renderer.
class CountingRenderer : public tiplow::Renderer {
public:
    void begin(tiplow::Size, int, int) override {}
    void drawQuad(const tiplow::Quad& quad) override {
        // Quads without a texture have no name to count and are passed over.
        if (quad.texture) names.push_back(quad.texture->name());
    }
    // Clips are ignored, so a quad that a clip would cut away is still counted.
    void pushClip(const tiplow::Rect&) override {}
    void popClip() override {}
    void end() override {}
    // The whole name must match, and each quad counts once, so a texture drawn by two sprites
    // gives 2.
    [[nodiscard]] long count(const std::string& name) const { return std::count(names.begin(), names.end(), name); }
    std::vector<std::string> names;
};

TEST_F(SalonTest, ParkedSpritesAreNeverDrawn) {
    // The shower in use, then released: head, spray and probe go back to their far points.
    tap(salon->tools[2]);
    const Vec2 a = onStrand(salon->FrontHair[15], 0.3f);
    down(a);
    // The move brings the shower into the hand; the frame is drawn before the lift, while the tool
    // is still in use.
    move(a + Vec2(30, 0));
    CountingRenderer during;
    director().drawScene(during);
    EXPECT_EQ(during.count("Panel_Shower.png"), 2);  // the shelf's and the one in the hand
    up(a + Vec2(30, 0));

    // A second counter is needed because the names pile up in the first one.
    CountingRenderer after;
    director().drawScene(after);
    EXPECT_EQ(after.count("Panel_Shower.png"), 1);
    for (const char* parked : {"ShampooHand.png", "Towel_On_Face.png", "Black_Dot.png", "HairSalonHand.png"})
        EXPECT_EQ(after.count(parked), 0) << parked;
    const tiplow::Rect window(0, 0, 768, 1024);
    // These are checked by where they stand instead of by texture name: their origin, taken to
    // window space, must lie outside the window.
    for (const tiplow::Node* n : {static_cast<tiplow::Node*>(salon->showerSpray),
                                  static_cast<tiplow::Node*>(salon->dryerAir), static_cast<tiplow::Node*>(salon->oilSparkle)})
        EXPECT_FALSE(window.containsPoint(n->convertToWorldSpace({0, 0})));
}

TEST_F(SalonTest, CancelledDryerTouchEndsLikeALift) {
    tap(salon->tools[0]);
    tap(salon->nextButton);
    wait(0.4);
    tap(salon->tools[5]);  // dryer
    ASSERT_TRUE(salon->dryerOn);
    // Setting the flag by hand saves the silent first drag that a freshly chosen tool needs.
    salon->soundStart = true;
    const Vec2 a{380, 900};
    down(a);
    // The hair begins to flutter as soon as the finger is down, before any move.
    EXPECT_GT(salon->FrontHair[0]->getNumberOfRunningActions(), 0u);  // the flutter
    move(a + Vec2(20, 0));
    frames(3);
    // Counted from the start of the test: the three frames and the move may start the loop only
    // once.
    EXPECT_EQ(count("effect", {{"file", "blower.mp3"}, {"loop", true}}), 1u);
    const std::size_t from = mark();
    cancel(a + Vec2(20, 0));
    // A cancelled touch must do all that a lift does: stop the sounds once, end the flutter on
    // each front strand and take the air out of the window.
    EXPECT_EQ(count("effects_stop_all", {}, from), 1u);
    for (int i = 0; i < HairSalon::kFrontCount; ++i) EXPECT_EQ(salon->FrontHair[i]->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(tiplow::Rect(0, 0, 768, 1024).containsPoint(salon->dryerAir->convertToWorldSpace({0, 0})));
}

TEST_F(SalonTest, BadInputNeitherCrashesNorLeavesALoop) {
    // A move with no touch down, touches far outside the window.
    tiplow::Touch stray;
    stray.location = {5000, -300};
    // The call goes straight to the layer, past the dispatcher, which would not deliver a move for
    // a touch that never began.
    salon->onTouchesMoved({&stray});
    drag({-4000, -4000}, {9000, 12000}, 5);
    // A drag with no tool chosen.
    salon->ResetAllFlag();
    std::size_t from = mark();
    drag({300, 700}, {420, 640}, 5);
    EXPECT_EQ(count("effect", {}, from), 0u);
    // With no tool in hand nothing may sound, yet the lift still stops the effects, exactly once.
    EXPECT_EQ(count("effects_stop_all", {}, from), 1u);
    // Missing strand images stand in as 32 x 32 placeholders.
    for (int i = 0; i < HairSalon::kFrontCount; ++i)
        salon->FrontHair[i]->setTexture(tiplow::Texture::makePlaceholder("gone.png").get());
    // Each step is a member function called on 20 strands. i * 7 reaches 133, so the points are
    // spread over the front strands and stay within the table. A tool that relies on the size of a
    // real strand image would fail on the placeholders.
    for (auto step : {&HairSalon::SccisorMethod, &HairSalon::TrimmerMethod, &HairSalon::RazorMethod,
                      &HairSalon::HairOilMethod, &HairSalon::Towel_Method, &HairSalon::Shower_Method})
        for (int i = 0; i < 20; ++i) std::invoke(step, salon, salon->PositionsFrontHair[std::size_t(i * 7)] + Vec2(2, -10));
    // Both flags are set directly, so the towel is in hand and past its silent drag without a tap
    // on the shelf.
    salon->towelOn = true;
    salon->soundStart = true;
    from = mark();
    drag({300, 700}, {420, 640}, 5);
    EXPECT_EQ(count("effects_stop_all", {}, from), 1u);
    // Another second lets actions and timers started above run on the changed strands, where a
    // late failure would show.
    wait(1);
}

}  // namespace
}  // namespace salontest
