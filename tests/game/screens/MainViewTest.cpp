// The title screen: music and spoken title, entry layout, logo tap, sound switch, play, back
// key, per-frame checks and the host's view scale.
#include "Classes/screens/MainView.h"
#include "Classes/screens/MultiLang.h"
#include "Classes/common/ScreenLayout.h"
#include "tests/game/GameTest.h"

namespace gametest {
namespace {

// Tags of the title screen's items. The two sound buttons share one place and swap visibility, so
// one shows at a time.
constexpr int kPlay = 1, kLanguage = 4, kSoundOn = 5, kSoundOff = 6;

class MainViewTest : public GameTest {
protected:
    MainView* open() {
        run(MainView::scene().get());
        return layerAs<MainView>();
    }
    // The logo is looked up by its image name. The result is null until the entry sequence has
    // built it, so tests wait before using it.
    tiplow::Node* logo() {
        return findNode(layer(), [](tiplow::Node* n) { return n->imageName() == "English.png"; });
    }
};

TEST_F(MainViewTest, CreationStartsTheMusicAndSpeaksTheTitleOneSecondLater) {
    // Both get values other than the expected -1 and 0, so that the reset at creation can be seen.
    flagWhichMask = 3;
    flagHairNo = 2;
    const std::size_t from = mark();
    open();
    EXPECT_EQ(director().getWinSize().width, 320);
    EXPECT_EQ(count("music_stop", {}, from), 1u);
    EXPECT_EQ(count("music_volume", {{"value", 0.3}}, from), 1u);
    EXPECT_EQ(count("music", {{"file", "MAIN SCREEN.mp3"}, {"loop", true}}, from), 1u);
    EXPECT_EQ(hostCount("mainScreenTrue", from), 1u);
    EXPECT_GE(hostCount("showMore", from), 2u);
    EXPECT_EQ(flagWhichMask, -1);
    EXPECT_EQ(flagHairNo, 0);
    wait(0.9);
    EXPECT_EQ(count("effect", {{"file", "tiplo makeover salon.mp3"}}), 0u);
    wait(0.15);
    EXPECT_EQ(count("effect", {{"file", "tiplo makeover salon.mp3"}, {"loop", false}}), 1u);
}

// Two seconds is well past the moment when the title would be spoken, so the missing sound is not
// just a late one.
TEST_F(MainViewTest, WithSoundOffThereIsNoMusicNoTitleAndOnlyTheSoundOffButton) {
    SOUND = false;
    open();
    wait(2.0);
    EXPECT_EQ(count("music"), 0u);
    EXPECT_EQ(count("effect"), 0u);
    EXPECT_FALSE(item(kSoundOn)->getParent()->isVisible());
    EXPECT_TRUE(item(kSoundOff)->getParent()->isVisible());
}

TEST_F(MainViewTest, EntryAnimationsEndAtTheirPoints) {
    open();
    wait(0.45);
    EXPECT_EQ(logo(), nullptr);  // built by SetCharacter at 0.5 s
    wait(1.2);
    ASSERT_NE(logo(), nullptr);
    const float S = meanFactor();
    // Just one coordinate is compared at a time, so the other one passed to plainPoint() is a
    // dummy 0.
    EXPECT_NEAR(logo()->getPositionX(), plainPoint(261.3f, 0).x, 1e-3);
    EXPECT_NEAR(logo()->getPositionY(), plainPoint(0, 786.48f).y, 1e-3);
    EXPECT_EQ(logo()->getLocalZOrder(), 10);
    EXPECT_NEAR(item(kPlay)->getParent()->getPositionY(), plainPoint(0, 465.1f).y, 1e-3);
    EXPECT_NEAR(item(kSoundOn)->getParent()->getPositionX(), plainPoint(366.12f, 0).x, 1e-3);
    EXPECT_NEAR(item(kLanguage)->getParent()->getPositionY(), plainPoint(0, 252.43f).y, 1e-3);
    EXPECT_EQ(item(kLanguage)->getScaleX(), 0.0f);
    tiplow::Node* girl = findNode(layer(), [](tiplow::Node* n) { return n->imageName() == "01.png"; });
    ASSERT_NE(girl, nullptr);
    EXPECT_NEAR(girl->getPositionX(), 639 * plainX(), 1e-3);
    // The 50 is added after scaling and does not shrink with the window: 460 * 480/1024 + 50 =
    // 265.625.
    EXPECT_NEAR(girl->getPositionY(), 460 * plainY() + 50, 1e-3);
    EXPECT_GT(S, 0);
}

// The first wait lets the title spoken at creation pass before the mark. The tap at 1.5 s is
// refused and the one at 2.1 s works, so a refused tap does not extend the lock.
TEST_F(MainViewTest, LogoTapSpeaksAndIsLockedForTwoSeconds) {
    open();
    wait(2.0);
    const std::size_t from = mark();
    tapNode(logo());
    EXPECT_EQ(count("effect", {{"file", "tiplo makeover salon.mp3"}}, from), 1u);
    wait(1.5);
    tapNode(logo());
    EXPECT_EQ(count("effect", {{"file", "tiplo makeover salon.mp3"}}, from), 1u);
    wait(0.6);
    tapNode(logo());
    EXPECT_EQ(count("effect", {{"file", "tiplo makeover salon.mp3"}}, from), 2u);
}

// whichView is 2 from the press until the chooser sets it to 0. The title is still up at 0.05 s
// and the chooser has replaced it by 0.15 s.
TEST_F(MainViewTest, PlayLeadsToTheChooserATenthOfASecondLater) {
    open();
    wait(1.5);
    tapNode(item(kPlay));
    EXPECT_EQ(count("effect", {{"file", "play button.mp3"}}), 1u);
    EXPECT_EQ(whichView, 2);
    wait(0.05);
    EXPECT_EQ(layerName(), "MainView");
    wait(0.1);
    EXPECT_EQ(layerName(), "LevelScreen");
    EXPECT_EQ(whichView, 0);
    EXPECT_EQ(hostCount("hideMore"), 1u);
    EXPECT_EQ(count("effects_stop_all"), 2u);  // the title's, then the chooser's own
}

// At 0.55 s the entry animations are still under way. Leaving must not depend on their having
// finished, nor be cancelled by them.
TEST_F(MainViewTest, PlayDuringTheEntryAnimationStillLeadsToTheChooser) {
    MainView* view = open();
    wait(0.55);
    view->ButtonAction(item(kPlay));
    wait(0.12);
    EXPECT_EQ(layerName(), "LevelScreen");
}

// Off sets the volume to 0 without starting or stopping a check on the track, while on starts the
// track again in a loop as well as restoring 0.3. The menu panel's switch differs: it changes the
// volume and never restarts the music.
TEST_F(MainViewTest, SoundSwitchTurnsTheMusicDownAndBackOn) {
    open();
    wait(1.5);
    std::size_t from = mark();
    tapNode(item(kSoundOn));
    EXPECT_FALSE(SOUND);
    EXPECT_EQ(count("music_volume", {{"value", 0}}, from), 1u);
    EXPECT_EQ(count("music", {}, from), 0u);
    EXPECT_TRUE(item(kSoundOff)->getParent()->isVisible());
    EXPECT_FALSE(item(kSoundOn)->getParent()->isVisible());
    frames(1);
    from = mark();
    tapNode(item(kSoundOff));
    EXPECT_TRUE(SOUND);
    EXPECT_EQ(count("effect", {{"file", "Other button.mp3"}}, from), 1u);
    EXPECT_EQ(count("music", {{"file", "MAIN SCREEN.mp3"}, {"loop", true}}, from), 1u);
    EXPECT_EQ(count("music_volume", {{"value", 0.3}}, from), 1u);
    EXPECT_TRUE(item(kSoundOn)->getParent()->isVisible());
}

// The back key has two meanings. With the pop-up open it closes that and the host hears nothing of
// the key; without one it is handed to the host through getInstance. The last press checks that
// closing the pop-up restores the second meaning.
TEST_F(MainViewTest, BackKeyGoesToTheHostUnlessThePopUpIsOpen) {
    MainView* view = open();
    wait(1.0);
    backKey();
    EXPECT_EQ(hostCount("getInstance"), 1u);

    view->ButtonAction(item(kLanguage));
    EXPECT_TRUE(newPopup);
    wait(0.15);
    ASSERT_NE(ml.get(), nullptr);
    EXPECT_EQ(ml.get()->getParent(), view);
    EXPECT_EQ(ml.get()->getLocalZOrder(), 20);
    EXPECT_TRUE(isMinigameOpened);
    EXPECT_TRUE(isMultilanguageFromMainScreen);
    const std::size_t from = mark();
    backKey();
    EXPECT_EQ(ml.get(), nullptr);  // the weak reference empties with the pop-up
    EXPECT_FALSE(isMinigameOpened);
    EXPECT_EQ(hostCount("mainScreenTrue", from), 1u);
    EXPECT_EQ(hostCount("getInstance", from), 0u);
    EXPECT_EQ(layerName(), "MainView");
    backKey();  // nothing left to remove: the host handles it
    EXPECT_EQ(hostCount("getInstance", from), 1u);
}

// The check calls the host once a frame, so ten frames give ten calls. A pending pop-up merely
// pauses it, whereas a language choice with whichView at 1 ends it: no calls follow even though
// newPopup is false again.
TEST_F(MainViewTest, PerFrameCheckShowsThePromotionUntilAPopUpIsPending) {
    open();
    wait(1.0);
    std::size_t from = mark();
    frames(10);
    EXPECT_EQ(hostCount("showMore", from), 10u);
    newPopup = true;
    from = mark();
    frames(10);
    EXPECT_EQ(hostCount("showMore", from), 0u);
    // A language choice restarting the title screen ends the check for good.
    newPopup = false;
    isReplace = true;
    whichView = 1;
    frames(1);
    EXPECT_FALSE(isReplace);
    from = mark();
    frames(10);
    EXPECT_EQ(hostCount("showMore", from), 0u);
}

struct ViewScaleCase {
    const char* name;
    const char* text;
    float scaleY;
};

void PrintTo(const ViewScaleCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ViewScale : public MainViewTest, public ::testing::WithParamInterface<ViewScaleCase> {};

// The value is a percentage, so "85" ends at 0.85, and text without a number ends at 0. Only the
// height changes, and the anchor at the middle of the top edge keeps that edge in place while the
// layer shrinks.
TEST_P(ViewScale, HostValueAnimatesTheLayerTowardsItsTopEdgeInHalfASecond) {
    MainView* view = open();
    wait(1.2);  // the layer's own delayed steps are over
    EXPECT_EQ(view->getScaleY(), 1.0f);
    // Sent through the application's callback entry, so the lookup by method name is tested along
    // with the scaling.
    ASSERT_TRUE(app_.onHostCallback("ScaleMyView", GetParam().text));
    frames(1);
    EXPECT_EQ(view->getNumberOfRunningActions(), 1u);
    frames(1);
    // The second frame must not add another action. A request that stayed pending would start the
    // half-second animation over and over.
    EXPECT_EQ(view->getNumberOfRunningActions(), 1u);  // not restarted
    EXPECT_EQ(view->getAnchorPoint(), tiplow::Vec2(0.5f, 1.0f));
    wait(0.5);
    EXPECT_NEAR(view->getScaleY(), GetParam().scaleY, 1e-6);
    EXPECT_EQ(view->getScaleX(), 1.0f);
    EXPECT_EQ(view->getNumberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Texts, ViewScale,
                         ::testing::Values(ViewScaleCase{"percent85", "85", 0.85f},
                                           ViewScaleCase{"garbage", "abc", 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A scale stored before the screen exists is applied directly, 90 giving 0.9 before any frame has
// run. The animation flag must be cleared too, or the request would still be pending for the
// frames that follow.
TEST_F(MainViewTest, StoredViewScaleIsAppliedAtCreationWithoutAnimation) {
    ScalePixels = 90;
    IsScaleWithAnimation = true;
    MainView* view = open();
    EXPECT_NEAR(view->getScaleY(), 0.9f, 1e-6);
    EXPECT_FALSE(IsScaleWithAnimation);
}

}  // namespace
}  // namespace gametest
