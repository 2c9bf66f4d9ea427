// The wardrobe: the girl from the globals, the buttons opening, switching and closing panels,
// the item choices and their guards, pupils, idle life and what carries over to the make-up.
#include "Classes/activities/dressup/DressUpView.h"
#include "Classes/common/Globals.h"
#include "Classes/activities/makeup/MakeUpView.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Random.h"
#include "engine/core/Texture.h"
#include "tests/game/GameTest.h"

namespace {

using tiplow::Vec2;

class DressUpTest : public gametest::GameTest {
protected:
    // The base `SetUp` resets the engine and the globals, so it has to run before the settings
    // made here. The fixed seed makes the engine's random draws repeat from run to run.
    void SetUp() override {
        GameTest::SetUp();
        tiplow::Engine::get().textures().setSearchPaths({TIPLOW_ASSET_DIR});
        tiplow::Engine::get().random().seed(1);
        whichView = ActivityRegistry::kDressUp;
    }
    // Set the globals a test needs before calling this, because the scene is built from them here.
    // After `touchIn`, the points given to `down`, `move` and `up` are in the layer's own space,
    // which is scaled to 0.85 vertically. A failed ASSERT leaves only this helper and not the
    // calling test.
    void start() {
        run(DressUpView::scene().get());
        view = layerAs<DressUpView>();
        ASSERT_NE(view, nullptr);
        touchIn(view);
        frames(1);
    }
    // A press on a category button, then the half second until the next one counts.
    void press(DressUpView::Category c, double settle = 0.55) {
        // The tap itself steps one frame between finger down and up. The default 0.55 s adds 33
        // frames at 60 a second, just over the 30 of the half second; a settle of 0 adds none, so
        // the caller sees the state straight after the press.
        tapNode(view->button(c));
        wait(settle);
    }
    void tapItem(DressUpView::Category c, std::size_t k, bool scroll = true) {
        tapThumbnail(view->panel(c), view->item(c, k), scroll);
    }
    // Gives "" both for a part that was never created and for one without a texture, so a
    // comparison with a file name fails cleanly instead of following a null pointer.
    [[nodiscard]] std::string image(DressUpView::Part p) const {
        const tiplow::Sprite* s = view->part(p);
        return s && s->getTexture() ? s->getTexture()->name() : "";
    }
    // Goes through every category, so a panel left open by mistake is counted even if the test
    // never names it.
    [[nodiscard]] std::size_t shownPanels() const {
        std::size_t n = 0;
        for (int c = 0; c < DressUpView::kCategories; ++c)
            n += view->isOpen(DressUpView::Category(c)) ? 1 : 0;
        return n;
    }

    // Null until `start()`. It does not own the layer, so do not use it once another scene has
    // replaced the wardrobe.
    DressUpView* view = nullptr;
};

TEST_F(DressUpTest, FreshGirlHasNoFaceMakeUpLayersAndHidesTheOptionalItems) {
    start();
    EXPECT_EQ(image(DressUpView::kHairLayer), "3hair_ (1).png");
    EXPECT_EQ(image(DressUpView::kDressLayer), "3dress_(1).png");
    EXPECT_EQ(image(DressUpView::kShoesLayer), "3shoes_ (1).png");
    EXPECT_EQ(image(DressUpView::kLips), "3lips_ (1).png");
    // These parts do not exist at all on a fresh girl, while the optional items below exist but
    // are hidden. Code that touches the first group therefore needs a null check.
    for (DressUpView::Part p : {DressUpView::kBlush, DressUpView::kEyeShadow, DressUpView::kLashes})
        EXPECT_EQ(view->part(p), nullptr) << p;
    for (DressUpView::Part p : {DressUpView::kHeadBandLayer, DressUpView::kEarRingsLayer,
                                DressUpView::kNecklaceLayer, DressUpView::kMaskLayer})
        EXPECT_FALSE(view->part(p)->isVisible()) << p;
    EXPECT_FLOAT_EQ(view->background->getScaleY(), 0.71875f);
    EXPECT_FLOAT_EQ(view->background->getPositionY(), 260);
    EXPECT_FLOAT_EQ(view->getScaleY(), 0.85f);
}

TEST_F(DressUpTest, ChoicesFromTheMakeUpTableShowAtFullLength) {
    // The lips and dress flags count from 0 and their images from 1, so 4 shows "(5)" and 9 shows
    // "(10)". The blush flag equals its image number, 2 for "(2)", since a fresh girl has no blush
    // layer.
    flagLipsNo = 4;   // lipstick tag 515
    flagBlushNo = 2;  // blush tag 313
    flagWhichDress = 9;
    start();
    EXPECT_EQ(image(DressUpView::kLips), "3lips_ (5).png");
    ASSERT_NE(view->part(DressUpView::kBlush), nullptr);
    EXPECT_EQ(image(DressUpView::kBlush), "3blush_ (2).png");
    EXPECT_EQ(image(DressUpView::kDressLayer), "3dress_(10).png");
}

TEST_F(DressUpTest, ButtonsOpenSwitchAndCloseWithAtMostOnePanelOut) {
    start();
    std::size_t from = mark();
    // No time passes after this press, so the checks that follow see what the press did by itself.
    press(DressUpView::kHair, 0);
    // Hair is placed at once, 30 design units above the others' shown point.
    EXPECT_TRUE(view->isOpen(DressUpView::kHair));
    EXPECT_FLOAT_EQ(view->panel(DressUpView::kHair)->getPositionY(),
                    view->motion().panelShown().y + 30 * POSY());
    EXPECT_EQ(effectFiles(from).front(), "button tap.mp3");
    EXPECT_EQ(effectFiles(from).size(), 2u);
    wait(0.55);
    EXPECT_TRUE(view->motion().backdropShown());

    from = mark();
    // Switching must close the hair panel within the same press: one panel counts as open even
    // before any sliding has had time to run.
    press(DressUpView::kDress, 0);
    EXPECT_TRUE(view->isOpen(DressUpView::kDress)) << "at once";
    EXPECT_EQ(shownPanels(), 1u);
    EXPECT_EQ(effectFiles(from),
              (std::vector<std::string>{"button tap.mp3", "VOICE_i am so exited.mp3"}));
    wait(0.55);

    from = mark();
    press(DressUpView::kDress, 0.4);
    EXPECT_FALSE(view->isOpen(DressUpView::kDress));
    EXPECT_FALSE(view->motion().backdropShown());
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{"button tap.mp3"});
    // Completes the 0.4 s above to 0.55 s, or the first press of the loop would fall within the
    // half second and be ignored.
    wait(0.15);
    // Every open button closes what it opened, however often.
    for (int i = 0; i < 3; ++i) {
        // The first two presses of a later round find nothing open, then a panel to switch from.
        // Mask comes last in this list, so the press after the loop closes it; if the order
        // changes, that press has to change too.
        for (DressUpView::Category c :
             {DressUpView::kShoes, DressUpView::kHair, DressUpView::kMask}) {
            press(c);
            EXPECT_TRUE(view->isOpen(c)) << "round " << i << " category " << c;
            EXPECT_EQ(shownPanels(), 1u);
        }
        press(DressUpView::kMask);
        EXPECT_EQ(shownPanels(), 0u);
    }
}

TEST_F(DressUpTest, ASecondPressWithinHalfASecondIsIgnored) {
    start();
    press(DressUpView::kShoes, 0.3);
    // Comes about 19 frames after the first press, short of the 30 that make half a second. The
    // 0.3 s that follow take the clock past the limit, which shows that the ignored press is
    // dropped and not carried out late.
    press(DressUpView::kMask, 0.3);
    EXPECT_TRUE(view->isOpen(DressUpView::kShoes));
    EXPECT_FALSE(view->isOpen(DressUpView::kMask));
}

TEST_F(DressUpTest, DressFiftyFiveSparklesWithoutATapSound) {
    start();
    press(DressUpView::kDress, 1.1);
    const std::size_t from = mark();
    // Counted once the panel is out, so that the only new child after the tap is the sparkle.
    const std::size_t before = view->getChildrenCount();
    tapItem(DressUpView::kDress, 4);
    EXPECT_EQ(flagWhichDress, 4);
    EXPECT_EQ(image(DressUpView::kDressLayer), "3dress_(5).png");
    const auto files = effectFiles(from);
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.front(), "sparcle tap.mp3");
    EXPECT_EQ(std::count(files.begin(), files.end(), "SFX_button tap.mp3"), 0);
    EXPECT_EQ(view->getChildrenCount(), before + 1) << "the sparkle";
}

TEST_F(DressUpTest, NecklaceNoneHereIsNoneAtTheMakeUpTableToo) {
    // Starts from a chosen necklace, so the 0 checked below can only come from the tap on "none".
    flagNeckleasNo = 3;
    start();
    press(DressUpView::kNecklace, 1.1);
    tapItem(DressUpView::kNecklace, 0);
    EXPECT_EQ(flagNeckleasNo, 0);
    EXPECT_FALSE(view->part(DressUpView::kNecklaceLayer)->isVisible());
    // Set before the scene is created, as a real change of activity would have it. The checks then
    // use the new layer, because `view` still points to the wardrobe's.
    whichView = ActivityRegistry::kMakeUp;
    run(MakeUpView::scene().get());
    auto* makeUp = layerAs<MakeUpView>();
    ASSERT_NE(makeUp, nullptr);
    EXPECT_FALSE(makeUp->part(MakeUpView::kNecklaceLayer)->isVisible());
}

TEST_F(DressUpTest, MaskNoneThenAnItemStillGetsItsComment) {
    start();
    press(DressUpView::kMask, 1.1);
    std::size_t from = mark();
    tapItem(DressUpView::kMask, 0);
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{"SFX_button tap.mp3"});
    // A fresh mark, so the sound of the "none" tap is not counted among the three of the next one.
    from = mark();
    tapItem(DressUpView::kMask, 3);
    EXPECT_EQ(flagWhichMask, 3);
    EXPECT_EQ(effectFiles(from).size(), 3u) << "sparkle tap, button tap and a comment";
}

TEST_F(DressUpTest, ChoicesCountOnlyInsideTheBand) {
    start();
    press(DressUpView::kShoes, 1.1);
    // The panel opens on its first entries; the topmost one is seen above 834 in the layer.
    tapItem(DressUpView::kShoes, 0, false);
    EXPECT_EQ(flagWhichShoe, 0);
    tapItem(DressUpView::kShoes, 1, false);
    // Scrolled to the middle of the panel first, unlike the two taps before it, so the touch lands
    // inside the band and the choice counts.
    tapItem(DressUpView::kShoes, 6);
    EXPECT_EQ(flagWhichShoe, 6);
}

TEST_F(DressUpTest, PupilsFollowWithinTheirLimitsExceptFromTheBackdrop) {
    start();
    const Vec2 rest = view->eyeRestLeft;
    down({100, 300});
    // The finger travels 4900 units to the right, far over the limit of 180. A fiftieth of 180 is
    // 3.6, which `plainY()` then scales.
    move({5000, 300});
    EXPECT_NEAR(view->part(DressUpView::kLeftPupil)->getPositionX() - rest.x, 3.6 * plainY(), 1e-3)
        << "180 design units at most, a fiftieth of them";
    up({5000, 300});
    wait(0.2);
    EXPECT_TRUE(view->part(DressUpView::kLeftPupil)->getPosition() == rest);
    // A press on a button is a touch as well, so the pupil must be back at rest before the
    // backdrop is tried.
    press(DressUpView::kDress, 0.5);
    const Vec2 onBackdrop = view->panelBackdrop->getPosition();
    down(onBackdrop);
    move({10, 10});
    EXPECT_TRUE(view->part(DressUpView::kLeftPupil)->getPosition() == rest);
    // Ends the finger put down on the backdrop, so it must carry the same id, 0, as `down` used by
    // default.
    tiplow::TouchDispatcher::current()->touchesCancelled({{0, frameOf({10, 10})}});
    EXPECT_TRUE(view->isScheduled("IdleExpression")) << "a cancel ends the touch too";
}

TEST_F(DressUpTest, GlancesEveryEightSecondsCallOutsEveryTwenty) {
    start();
    const std::size_t from = mark();
    // With the two frames from `start()` this makes 476 frames, just under the 480 of eight
    // seconds.
    wait(7.9);
    EXPECT_TRUE(view->part(DressUpView::kLeftPupil)->getPosition() == view->eyeRestLeft);
    wait(0.4);
    EXPECT_FALSE(view->part(DressUpView::kLeftPupil)->getPosition() == view->eyeRestLeft);
    // Brings the total to about 20.3 s, past the first call-out and far from a second at 40 s.
    // Which of the three files plays is left open, so their counts are added up.
    wait(12);
    std::size_t callOuts = 0;
    for (const char* f : {"hello.mp3", "hey whrere you.mp3", "lets continue.mp3"})
        callOuts += count("effect", {{"file", f}}, from);
    EXPECT_EQ(callOuts, 1u);
}

TEST_F(DressUpTest, BackKeyWhileAPanelSlidesLeavesForTheChooser) {
    start();
    // Six frames are too few for the slide to finish, so the back key arrives while the panel is
    // still moving.
    press(DressUpView::kShoes, 0.1);
    backKey();
    frames(2);
    EXPECT_EQ(layerName(), "LevelScreen");
    EXPECT_EQ(whichView, ActivityRegistry::kDressUp);
}

}  // namespace
