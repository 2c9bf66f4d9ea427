// The make-up table: the girl from the globals, tools opening, switching and closing panels,
// the item choices and their guards, the swipe, the lash "none" rule, pupils and leaving.
#include "Classes/panels/BMSMenu.h"
#include "Classes/common/Globals.h"
#include "Classes/activities/makeup/MakeUpView.h"
#include "Classes/panels/MyScroll.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Random.h"
#include "engine/core/Texture.h"
#include "tests/game/GameTest.h"

namespace {

using tiplow::Vec2;

// Tries seeds from 1 upwards until the first draw ends in the wanted digit. The search has no
// upper limit, so the digit must be one a draw can end in. The seed only fixes the first draw
// after seeding; anything that draws in between uses it up.
std::uint32_t seedWhere(int rMod10) {
    for (std::uint32_t s = 1;; ++s) {
        tiplow::Random r(s);
        if (r.nextInt() % 10 == rMod10) return s;
    }
}

class MakeUpTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        tiplow::Engine::get().textures().setSearchPaths({TIPLOW_ASSET_DIR});
        // A fixed seed makes the random voices the same on each run; a test that needs a certain
        // draw seeds again later.
        tiplow::Engine::get().random().seed(1);
        whichView = ActivityRegistry::kMakeUp;
    }
    // With play false the view is left as it stands right after the start, tools still locked.
    // Otherwise 3.1 s carry the test past the three-second lock. A failing ASSERT here leaves only
    // this helper, and the test body goes on.
    void start(bool play = true) {
        run(MakeUpView::scene().get());
        view = layerAs<MakeUpView>();
        ASSERT_NE(view, nullptr);
        touchIn(view);
        if (!play) return;
        wait(3.1);
        tapAt({160, 300});  // a first touch unlocks the shelf's paging
        frames(1);
    }

    // A tag is the page times 100 plus the place on it: 401 reads toolRect[3][1]. Pages count from
    // 1, so a tag below 100 would wrap to a huge index.
    [[nodiscard]] Vec2 toolAt(int tag) const {
        const tiplow::Rect r = view->toolRect[std::size_t(tag / 100 - 1)][std::size_t(tag % 100)];
        return {r.midX(), r.midY()};
    }
    // The wait lets the shelf finish its move; a tap sent earlier would aim at a page that is not
    // yet in place.
    void goToPage(int page) {
        view->shelf()->moveToPage(page);
        wait(0.6);
        ASSERT_EQ(Which_Page1, page);
    }
    // A tap on a tool, then the 0.7 s until tools take touches again.
    void useTool(int tag) {
        if (Which_Page1 != tag / 100) goToPage(tag / 100);
        tapAt(toolAt(tag));
        wait(0.75);
    }
    // With scroll false the entry is tapped where the panel happens to stand, which the test of
    // the y band needs for an entry near the window's top.
    void tapItem(MakeUpView::Category c, std::size_t k, bool scroll = true) {
        tapThumbnail(view->panel(c), view->item(c, k), scroll);
    }
    // A missing sprite or texture gives an empty string, so a comparison with a file name fails
    // instead of crashing.
    [[nodiscard]] std::string image(MakeUpView::Part p) const {
        const tiplow::Sprite* s = view->part(p);
        return s && s->getTexture() ? s->getTexture()->name() : "";
    }
    // This goes by the panel's position, so it is false while a slide is under way. panelClosed is
    // the view's own flag and is checked separately.
    [[nodiscard]] bool shown(MakeUpView::Category c) const {
        return view->motion().isShown(view->panel(c));
    }

    // Null until start has run. It does not keep the view alive, so the tests that leave the scene
    // stop using it from then on.
    MakeUpView* view = nullptr;
};

// The three numbers are the globals before the view is built, and the rest is what must be seen.
// Lips count from 0, so 0 is already a lipstick; 0 lashes means none; a blush of -1 means none was
// chosen.
struct Entry {
    const char* name;
    int lips, lashes, blush;
    const char* lipsImage;
    bool eyelid, lashesShown, blushShown;
};
// GoogleTest finds this by its name and prints the case's name in place of the raw bytes of the
// struct.
[[maybe_unused]] void PrintTo(const Entry& c, std::ostream* os) {
    *os << c.name;
}

class MakeUpEntry : public MakeUpTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(MakeUpEntry, TheGirlIsBuiltFromTheGlobals) {
    const Entry& c = GetParam();
    // The globals are set before start, since the layers take their images and visibility from
    // them while the view is built.
    flagLipsNo = c.lips;
    flagEyeLashNo = c.lashes;
    flagBlushNo = c.blush;
    start(false);
    EXPECT_EQ(image(MakeUpView::kHairLayer), "hair_ (1).png");
    EXPECT_EQ(image(MakeUpView::kLeftPupil), "2eye_colour_ (1).png");
    EXPECT_EQ(image(MakeUpView::kLips), c.lipsImage);
    EXPECT_EQ(view->part(MakeUpView::kBareEyelid)->isVisible(), c.eyelid);
    EXPECT_EQ(view->part(MakeUpView::kLashes)->isVisible(), c.lashesShown);
    EXPECT_EQ(view->part(MakeUpView::kBlushLayer)->isVisible(), c.blushShown);
    // These four were not chosen in any of the cases. Their sprites exist all the same, only
    // hidden.
    for (MakeUpView::Part p : {MakeUpView::kEyeShadowLayer, MakeUpView::kNecklaceLayer,
                               MakeUpView::kHeadBandLayer, MakeUpView::kEarRingsLayer})
        EXPECT_FALSE(view->part(p)->isVisible()) << p;
    EXPECT_TRUE(view->part(MakeUpView::kRightPupil)->isFlipX());
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.9f);
    EXPECT_FLOAT_EQ(view->background->getPositionY(), 284);
    EXPECT_NEAR(view->motion().panelHidden().x, 347.77, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Globals, MakeUpEntry,
    ::testing::Values(Entry{"fresh", 0, 0, -1, "2lips_ (1).png", true, false, false},
                      Entry{"lips4", 4, 0, -1, "2lips_ (5).png", true, false, false},
                      Entry{"lashes3", 0, 3, 2, "2lips_ (1).png", false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakeUpTest, ToolsWaitThreeSecondsAfterTheStart) {
    start(false);
    wait(1.0);
    const std::size_t from = mark();
    tapAt(toolAt(100));
    // Half a second is longer than a slide, so a tap that had been accepted would show the panel
    // by now.
    wait(0.5);
    EXPECT_TRUE(effectFiles(from).empty());
    EXPECT_FALSE(shown(MakeUpView::kHair));
}

TEST_F(MakeUpTest, ToolOpensItsPanelSwitchesToItsSiblingAtOnceAndCloses) {
    start();
    const std::size_t from = mark();
    useTool(100);
    EXPECT_EQ(played("SFX_button tap.mp3", from), 1u);
    EXPECT_EQ(effectFiles(from).size(), 2u) << "and one hair request voice";
    EXPECT_TRUE(shown(MakeUpView::kHair));
    EXPECT_TRUE(view->motion().backdropShown());
    EXPECT_FALSE(view->panelClosed[MakeUpView::kHair]);

    std::size_t at = mark();
    // No frame passes between this tap and the checks below. They hold only if the sibling is
    // placed directly instead of sliding in.
    tapAt(toolAt(101));
    EXPECT_TRUE(shown(MakeUpView::kEyeColour)) << "at once";
    EXPECT_FALSE(shown(MakeUpView::kHair));
    EXPECT_EQ(played("VOICE_change the colour lenses plz.mp3", at), 1u);
    EXPECT_TRUE(view->panelClosed[MakeUpView::kHair]);
    wait(0.75);

    at = mark();
    // A second tap on the tool whose panel is open closes it. The only sound is the tap: a request
    // voice belongs to opening.
    tapAt(toolAt(101));
    frames(6);
    EXPECT_FALSE(view->motion().backdropShown()) << "sliding out";
    wait(0.4);
    EXPECT_TRUE(view->motion().panelHidden() == view->panel(MakeUpView::kEyeColour)->getPosition());
    EXPECT_TRUE(view->panelClosed[MakeUpView::kEyeColour]);
    EXPECT_EQ(effectFiles(at), std::vector<std::string>{"SFX_button tap.mp3"});
}

TEST_F(MakeUpTest, HairRequestVoiceFollowsTheDraw) {
    start();
    // Seeding comes after start, so that draws made while the view starts cannot use up the one
    // the request voice depends on.
    tiplow::Engine::get().random().seed(seedWhere(7));
    const std::size_t from = mark();
    useTool(100);
    EXPECT_EQ(played("VOICE_wish to have a different hair style.mp3", from), 1u);
}

TEST_F(MakeUpTest, ChoicesWaitAfterThePanelOpensAndKeepToTheBand) {
    start();
    goToPage(3);
    useTool(300);  // blush; its panel opened 0.75 s ago
    tapItem(MakeUpView::kBlush, 4);
    EXPECT_EQ(flagBlushNo, -1) << "1.1 s have not passed";
    // The 0.75 s inside useTool and these 0.4 s make 1.15 s, just over the 1.1 s for which choices
    // are refused.
    wait(0.4);
    // The y band is the layer's, through its 0.9 squeeze: an item seen at the window's top edge
    // lies above 955 in the layer.
    // The panel opens on its first entries; the top one, "none", is seen above 955.
    tapItem(MakeUpView::kBlush, 0, false);
    EXPECT_EQ(flagBlushNo, -1);
    // The same entry is accepted once it is scrolled down into the band, so the refusal above came
    // from its height and not from the entry.
    tapItem(MakeUpView::kBlush, 0);
    EXPECT_EQ(flagBlushNo, 0);
}

TEST_F(MakeUpTest, BlushFourThenNone) {
    start();
    goToPage(3);
    useTool(300);
    wait(0.5);
    const std::size_t from = mark();
    // Sparkles are found by the change in the number of children, so the count has to be taken
    // before the tap.
    const std::size_t before = view->getChildrenCount();
    tapItem(MakeUpView::kBlush, 4);
    EXPECT_EQ(flagBlushNo, 4);
    EXPECT_TRUE(view->part(MakeUpView::kBlushLayer)->isVisible());
    EXPECT_EQ(image(MakeUpView::kBlushLayer), "2blush_ (4).png");
    EXPECT_EQ(view->part(MakeUpView::kBlushLayer)->getOpacity(), 100) << "fading in";
    EXPECT_EQ(view->getChildrenCount(), before + 2) << "two sparkles";
    EXPECT_EQ(played("SFX_sparcle tap.mp3", from), 1u);
    // The sparkles remove themselves within this time. The count is then read afresh, so that the
    // check for "none" does not depend on them.
    wait(2.1);
    const std::size_t sparklesGone = view->getChildrenCount();
    tapItem(MakeUpView::kBlush, 0);
    EXPECT_EQ(flagBlushNo, 0);
    EXPECT_FALSE(view->part(MakeUpView::kBlushLayer)->isVisible());
    EXPECT_EQ(view->getChildrenCount(), sparklesGone) << "no sparkles for none";
}

TEST_F(MakeUpTest, LipstickEntriesCountFromTheFirstLipstick) {
    start();
    goToPage(5);
    useTool(500);
    wait(0.5);
    tapItem(MakeUpView::kLipstick, 9);
    EXPECT_EQ(flagLipsNo, 9);
    EXPECT_EQ(image(MakeUpView::kLips), "2lips_ (10).png");
    const std::size_t from = mark();
    // Entry 0 is a real lipstick and not a "none": the lips stay visible with image 1. It plays
    // the tap sound alone, without the sparkle sound.
    tapItem(MakeUpView::kLipstick, 0);
    EXPECT_EQ(flagLipsNo, 0);
    EXPECT_EQ(image(MakeUpView::kLips), "2lips_ (1).png");
    EXPECT_TRUE(view->part(MakeUpView::kLips)->isVisible());
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{"SFX_button tap.mp3"});
}

TEST_F(MakeUpTest, EyeColourKeepsTheRightPupilMirrored) {
    start();
    useTool(101);
    wait(0.5);
    // Entry 6 counts from 0 and shows image 7. Changing the image must leave each pupil's flip as
    // it was.
    tapItem(MakeUpView::kEyeColour, 6);
    EXPECT_EQ(flagEyeColorNo, 6);
    EXPECT_EQ(image(MakeUpView::kRightPupil), "2eye_colour_ (7).png");
    EXPECT_TRUE(view->part(MakeUpView::kRightPupil)->isFlipX());
    EXPECT_FALSE(view->part(MakeUpView::kLeftPupil)->isFlipX());
}

TEST_F(MakeUpTest, TwoChoicesWithinTwoSecondsGiveOneComment) {
    start();
    useTool(100);
    wait(0.5);
    const std::size_t from = mark();
    tapItem(MakeUpView::kHair, 2);
    wait(0.5);
    tapItem(MakeUpView::kHair, 3);
    EXPECT_EQ(played("SFX_sparcle tap.mp3", from), 2u);
    EXPECT_EQ(played("SFX_button tap.mp3", from), 2u);
    // Each choice plays a tap and a sparkle sound, which makes four, and only the first adds a
    // comment. Once two seconds have passed since that comment, a third choice gives all three
    // sounds again.
    EXPECT_EQ(effectFiles(from).size(), 5u) << "two pairs of sounds and one comment";
    wait(2.0);
    const std::size_t later = mark();
    tapItem(MakeUpView::kHair, 4);
    EXPECT_EQ(effectFiles(later).size(), 3u);
    EXPECT_EQ(flagHairNo, 4);
}

struct Swipe {
    const char* name;
    bool fromTool;
    float endY;  // design, in the layer
    float dx;    // design units, to the left
    bool closes;
};
[[maybe_unused]] void PrintTo(const Swipe& c, std::ostream* os) {
    *os << c.name;
}

class MakeUpSwipe : public MakeUpTest, public ::testing::WithParamInterface<Swipe> {};

// Two things decide: the finger must travel far enough to the left, where 120 is enough and 110 is
// not, and the swipe must either end low, on the band at 160, or have begun on a tool.
TEST_P(MakeUpSwipe, LeftwardSwipeClosesByWhereItBeganAndEnded) {
    const Swipe& c = GetParam();
    start();
    goToPage(4);
    useTool(400);
    ASSERT_TRUE(shown(MakeUpView::kEarRings));
    // Tool 401 is the neighbour of the tool that opened the panel, so the swipe does not begin on
    // the panel's own tool.
    const Vec2 from = c.fromTool ? toolAt(401) : plainPoint(600, 600);
    const Vec2 to{from.x - c.dx * plainX(), plainPoint(0, c.endY).y};
    down(from);
    frames(1);
    move(to);
    frames(1);
    up(to);
    // Half a second outlasts a slide, so the panel stands still whether it closed or stayed, and
    // the flag and the position can both be checked.
    wait(0.5);
    EXPECT_EQ(view->panelClosed[MakeUpView::kEarRings], c.closes);
    EXPECT_EQ(shown(MakeUpView::kEarRings), !c.closes);
}

INSTANTIATE_TEST_SUITE_P(Rules, MakeUpSwipe,
                         ::testing::Values(Swipe{"onTheBand", false, 160, 120, true},
                                           Swipe{"aboveTheBandFromAnywhere", false, 500, 120,
                                                 false},
                                           Swipe{"aboveTheBandFromATool", true, 500, 120, true},
                                           Swipe{"tooShort", false, 160, 110, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakeUpTest, LashNoneTakesItsTouchForItselfSoItsGuardReadsAnOlderPoint) {
    // The lashes have to be on before the view is built, or there would be nothing for "none" to
    // take off.
    flagEyeLashNo = 3;
    start();
    goToPage(2);
    useTool(202);
    wait(0.5);
    // The last point the layer saw is the tool's, below the band: the "none" entry is ignored.
    tapItem(MakeUpView::kEyeLashes, 0);
    EXPECT_EQ(flagEyeLashNo, 3);
    // A drag inside the panel leaves the layer's point up there; now "none" counts.
    const Vec2 inPanel = view->panel(MakeUpView::kEyeLashes)->getPosition() + Vec2{20, 150};
    down(inPanel);
    frames(1);
    move(inPanel + Vec2{0, 1});
    up(inPanel + Vec2{0, 1});
    wait(0.5);
    tapItem(MakeUpView::kEyeLashes, 0);
    EXPECT_EQ(flagEyeLashNo, 0);
    // Lashes and bare eyelid follow opposite rules for the same global, so exactly one of the two
    // is visible.
    EXPECT_FALSE(view->part(MakeUpView::kLashes)->isVisible());
    EXPECT_TRUE(view->part(MakeUpView::kBareEyelid)->isVisible());
}

TEST_F(MakeUpTest, ADragOfOnePageWidthOnTheLastPageStaysThere) {
    start();
    goToPage(5);
    const Vec2 from = plainPoint(700, 160);
    down(from);
    // Eight steps of 40 make 320, the width of one page. There is no page after the fifth, so the
    // shelf has to come back to it.
    for (int k = 1; k <= 8; ++k) {
        frames(1);
        move({from.x - 40.0f * float(k), from.y});
    }
    up({from.x - 320, from.y});
    wait(0.6);
    EXPECT_EQ(Which_Page1, 5);
    tapAt(toolAt(500));  // the page's tool table is still read within bounds
}

TEST_F(MakeUpTest, CancelledDragRestoresTimersPupilsAndTheShelf) {
    start();
    const Vec2 from = plainPoint(600, 600);
    down(from);
    frames(1);
    move({from.x - 100, from.y + 50});
    EXPECT_FALSE(view->part(MakeUpView::kLeftPupil)->getPosition() == view->eyeRestLeft);
    // The cancel goes straight to the dispatcher, which takes frame coordinates, hence the
    // conversion of the last point.
    tiplow::TouchDispatcher::current()->touchesCancelled(
        {{0, frameOf({from.x - 100, from.y + 50})}});
    // The pupils glide back to rest rather than jump, so they need a moment before the exact
    // comparison.
    wait(0.2);
    EXPECT_TRUE(view->part(MakeUpView::kLeftPupil)->getPosition() == view->eyeRestLeft);
    EXPECT_TRUE(view->isScheduled("scheduleSounds"));
    EXPECT_TRUE(view->isScheduled("IdleExpression"));
    EXPECT_EQ(Which_Page1, 1);
}

TEST_F(MakeUpTest, IdleGlanceEveryFiveSecondsAndCallOutEveryTwenty) {
    start();
    const std::size_t from = mark();
    wait(5.2);
    EXPECT_FALSE(view->part(MakeUpView::kLeftPupil)->getPosition() == view->eyeRestLeft)
        << "glancing";
    wait(15);
    std::size_t callOuts = 0;
    // The draw decides which of the three is heard, so they are counted together: 5.2 + 15 = 20.2
    // s hold one call-out.
    for (const char* f : {"hello.mp3", "hey whrere you.mp3", "lets continue.mp3"})
        callOuts += played(f, from);
    EXPECT_EQ(callOuts, 1u);
}

TEST_F(MakeUpTest, LeavingByHomeRunsNoMakeUpTimerAfterwards) {
    start();
    useTool(100);
    tiplow::MenuItem* gear = item(BMSMenu::kGear, view->panelMenu());
    ASSERT_NE(gear, nullptr);
    tapNode(gear);
    // The home button is reached through the gear, and the menu needs this time to open before it
    // can be tapped.
    wait(0.6);
    tapNode(item(BMSMenu::kHome, view->panelMenu()));
    wait(0.5);
    ASSERT_EQ(layerName(), "LevelScreen");
    const std::size_t from = mark();
    // This is longer than the twenty-second call-out period, so a timer that outlived the view
    // would be heard.
    wait(21);
    for (const char* f : {"hello.mp3", "hey whrere you.mp3", "lets continue.mp3"})
        EXPECT_EQ(played(f, from), 0u);
}

TEST_F(MakeUpTest, BackKeyReturnsToTheChooser) {
    start();
    useTool(100);
    frames(5);  // the panel still sliding
    backKey();
    frames(2);
    EXPECT_EQ(layerName(), "LevelScreen");
    EXPECT_EQ(played("Other button.mp3"), 1u);
}

}  // namespace
