// The chooser: ads and stored key at creation, activity presses through the registry, the
// one-press lock, unavailable activities, back button and back key, the language pop-up.
#include "Classes/screens/LevelScreen.h"
#include "Classes/screens/MultiLang.h"
#include "Classes/common/ScreenLayout.h"
#include "tests/game/GameTest.h"
#include "engine/storage/UserSettings.h"

namespace gametest {
namespace {

// Item tags, which are not the activity numbers: the spa button has tag 1 but opens view 2, and
// make-up has tag 2 but opens view 3. For the hair salon both are 5.
constexpr int kBack = 0, kSpa = 1, kMakeUp = 2, kDressUp = 3, kLanguage = 4, kHairSalon = 5;

class LevelScreenTest : public GameTest {
protected:
    // Runs a fresh chooser scene on each call, so a test can open it twice to see what creation
    // repeats.
    LevelScreen* open() {
        run(LevelScreen::scene().get());
        return layerAs<LevelScreen>();
    }
};

TEST_F(LevelScreenTest, CreationAsksForTwoAdsAndMarksTheChooserSeen) {
    // Set to true first, so that reading false afterwards proves that creation wrote the key.
    tiplow::Engine::get().settings().setBool("OpenFirstTime", true);
    open();
    EXPECT_EQ(director().getWinSize().height, 480);
    EXPECT_FALSE(tiplow::Engine::get().settings().getBool("OpenFirstTime"));
    EXPECT_EQ(hostCount("showInterstitialAd"), 2u);
    EXPECT_EQ(hostCount("mainScreenFalse"), 1u);
    open();
    // The count runs from the start of the test, so the second chooser adds its two ads to the
    // first two.
    EXPECT_EQ(hostCount("showInterstitialAd"), 4u);
}

// On the 320x480 window the activity buttons are scaled evenly by 0.75 * 0.442708 = 0.332031. The
// back button is stretched: 1.1 * 320/768 = 0.458333 across and 0.9 * 480/1024 = 0.421875 up. The
// language button exists but has scale 0, so it is not visible.
TEST_F(LevelScreenTest, ButtonsSitAtTheirDesignPoints) {
    open();
    const float S = meanFactor();
    struct Expect {
        int tag;
        tiplow::Vec2 at;
        float sx, sy;
    };
    for (const Expect& e : {Expect{kSpa, {384, 821}, 0.75f * S, 0.75f * S}, Expect{kMakeUp, {200, 550}, 0.75f * S, 0.75f * S},
                            Expect{kHairSalon, {600, 550}, 0.75f * S, 0.75f * S},
                            Expect{kDressUp, {384, 212}, 0.75f * S, 0.75f * S},
                            Expect{kBack, {78, 953}, 1.1f * plainX(), 0.9f * plainY()},
                            Expect{kLanguage, {550, 953}, 0, 0}}) {
        tiplow::MenuItem* it = item(e.tag);
        ASSERT_NE(it, nullptr) << e.tag;
        const tiplow::Vec2 at = plainPoint(e.at.x, e.at.y);
        EXPECT_NEAR(it->getParent()->getPositionX(), at.x, 1e-3) << e.tag;
        EXPECT_NEAR(it->getParent()->getPositionY(), at.y, 1e-3) << e.tag;
        EXPECT_NEAR(it->getScaleX(), e.sx, 1e-6) << e.tag;
        EXPECT_NEAR(it->getScaleY(), e.sy, 1e-6) << e.tag;
    }
}

struct ActivityCase {
    const char* name;
    int tag;
    int view;
};

void PrintTo(const ActivityCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ActivityPress : public LevelScreenTest, public ::testing::WithParamInterface<ActivityCase> {};

// The press at once plays two sounds, raises the button's menu and starts a burst, but the scene
// changes a second later: the chooser is still there at 0.9 s and gone by 1.05 s.
TEST_P(ActivityPress, OpensItsActivityOneSecondLaterAndIgnoresASecondPress) {
    const ActivityCase& c = GetParam();
    for (int view : {2, 3, 4, 5}) ActivityRegistry::set(view, fakeActivityScene);
    open();
    // Counts that take this mark as their start leave out what creating the chooser recorded.
    const std::size_t from = mark();
    tapNode(item(c.tag));
    EXPECT_EQ(count("effect", {{"file", "Other button.mp3"}}, from), 1u);
    EXPECT_EQ(count("effect", {{"file", "SFX_face clean sparcle.mp3"}}, from), 1u);
    tiplow::Node* pressedMenu = item(c.tag)->getParent();
    EXPECT_EQ(pressedMenu->getLocalZOrder(), 10);
    // The burst is centred on the pressed button and drawn above every button.
    tiplow::Node* burst = findNode(layer(), [](tiplow::Node* n) { return std::string(n->className()) == "ParticleSystem"; });
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getPosition(), pressedMenu->getPosition());
    EXPECT_EQ(burst->getLocalZOrder(), 15);
    EXPECT_NEAR(burst->getScale(), meanFactor(), 1e-6);
    // Another activity within the second is ignored (the hair salon item stays enabled: the
    // lock alone holds it).
    const int other = c.tag == kHairSalon ? kMakeUp : kHairSalon;
    tapNode(item(other));
    EXPECT_EQ(count("effect", {{"file", "SFX_face clean sparcle.mp3"}}, from), 1u);
    wait(0.9);
    EXPECT_EQ(layerName(), "LevelScreen");
    wait(0.15);
    ASSERT_EQ(layerName(), "FakeActivity");
    EXPECT_EQ(whichView, c.view);
    EXPECT_EQ(layerAs<FakeActivity>()->viewAtCreation, c.view);  // set before the scene is built
    // At least one, since the number of hide calls is not part of what is being tested.
    EXPECT_GE(hostCount("hideMore", from), 1u);
}

INSTANTIATE_TEST_SUITE_P(Activities, ActivityPress,
                         ::testing::Values(ActivityCase{"spa", kSpa, 2}, ActivityCase{"makeUp", kMakeUp, 3},
                                           ActivityCase{"dressUp", kDressUp, 4},
                                           ActivityCase{"hairSalon", kHairSalon, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Make-up fails after its one-second delay, and the chooser must then be usable again, with the
// button back at its normal scale. The spa is registered after the chooser was opened, so its
// success also shows that the registry is consulted at the press and not at creation.
TEST_F(LevelScreenTest, UnavailableActivityIsLoggedAndTheChooserIsReArmed) {
    ActivityRegistry::set(ActivityRegistry::kMakeUp, {});
    ActivityRegistry::set(ActivityRegistry::kSpa, {});
    open();
    const float S = meanFactor();
    tapNode(item(kMakeUp));
    wait(1.1);
    EXPECT_EQ(layerName(), "LevelScreen");
    EXPECT_TRUE(logged("activity not available"));
    EXPECT_EQ(whichView, 1);
    EXPECT_NEAR(item(kMakeUp)->getScaleX(), 0.75f * S, 1e-6);
    EXPECT_TRUE(item(kSpa)->isEnabled());
    ActivityRegistry::set(2, fakeActivityScene);
    tapNode(item(kSpa));
    wait(1.1);
    EXPECT_EQ(layerName(), "FakeActivity");
}

// The view number, the sound and the disabled buttons are checked before a frame has run, so they
// must take effect inside the press itself. The title screen appears on the next frame.
TEST_F(LevelScreenTest, BackButtonReturnsToTheTitleScreenAtOnce) {
    whichView = 0;
    open();
    tapNode(item(kBack));
    EXPECT_EQ(whichView, 1);
    EXPECT_EQ(count("effect", {{"file", "Other button.mp3"}}), 1u);
    EXPECT_FALSE(item(kSpa)->isEnabled());
    frames(1);
    EXPECT_EQ(layerName(), "MainView");
}

TEST_F(LevelScreenTest, BackKeyClosesThePopUpFirstThenLeaves) {
    whichView = 0;
    LevelScreen* chooser = open();
    // The language button has scale 0 and offers nothing to tap, so its handler is called
    // directly. The pop-up follows a little later, hence the wait.
    chooser->ButtonAction(item(kLanguage));
    EXPECT_TRUE(isReplace);
    EXPECT_TRUE(newPopup);
    wait(0.15);
    ASSERT_NE(Multi_LevelScreen.get(), nullptr);
    EXPECT_FALSE(isMultilanguageFromMainScreen);
    const std::size_t from = mark();
    backKey();
    // Closing the pop-up empties the global reference within the key press, before another frame.
    // With no pop-up left, the second back key leaves the chooser.
    EXPECT_EQ(Multi_LevelScreen.get(), nullptr);
    EXPECT_EQ(hostCount("mainScreenFalse", from), 1u);
    EXPECT_EQ(count("effect", {{"file", "Other button.mp3"}}, from), 1u);
    frames(1);
    EXPECT_EQ(layerName(), "LevelScreen");
    backKey();
    frames(1);
    EXPECT_EQ(layerName(), "MainView");
    EXPECT_EQ(whichView, 0);  // the back key leaves it alone
}

// The first frame uses up the pending choice and keeps the chooser running. The mark is taken
// after it, so five further frames must give exactly five calls.
TEST_F(LevelScreenTest, PerFrameCheckClearsAPendingLanguageChoice) {
    whichView = 0;
    open();
    isReplace = true;
    frames(1);
    EXPECT_FALSE(isReplace);
    const std::size_t from = mark();
    frames(5);
    EXPECT_EQ(hostCount("showMore", from), 5u);
}

}  // namespace
}  // namespace gametest
