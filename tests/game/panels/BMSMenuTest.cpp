// The menu panel: layout per activity, fold and unfold, lock-outs, home, the activity order,
// the sound switch and the spa's openMenuPanel.
#include "Classes/panels/BMSMenu.h"
#include "Classes/common/ScreenLayout.h"
#include "tests/game/GameTest.h"
#include "engine/core/Action.h"
#include "engine/storage/UserSettings.h"

namespace gametest {
namespace {

using Tag = BMSMenu::Tag;

// Base for the panel tests. openIn() puts a panel on a fake activity and makes that the running
// scene; the tests then press items and advance time with wait() or frames(), because the panel's
// moves, locks and scene changes take time.
class BMSMenuTest : public GameTest {
protected:
    // An activity scene carrying the panel, as every activity builds it.
    BMSMenu* openIn(int view, float w = 320, float h = 480) {
        // setMenuPanel() takes no arguments, so the activity number and the window size have to be
        // in force before the panel is built.
        whichView = view;
        director().setDesignResolutionSize(w, h);
        auto scene = tiplow::Scene::create();
        auto activity = tiplow::makeRef<FakeActivity>(view);
        auto panel = tiplow::makeRef<BMSMenu>();
        panel->setMenuPanel();
        activity->addChild(panel.get(), 30);
        scene->addChild(activity.get());
        run(scene.get());
        // The local references end here, so the returned pointer is good only as long as the
        // running scene keeps the panel.
        return panel.get();
    }
    // Calls the handler directly, without a touch, so a press that has no effect was refused by
    // the panel itself.
    void press(BMSMenu* panel, int tag) { panel->MenuAction(item(tag, panel)); }
    // An item's place is that of the menu holding it, while its scale is read from the item
    // itself.
    tiplow::Vec2 menuAt(BMSMenu* panel, int tag) { return item(tag, panel)->getParent()->getPosition(); }
    void useFakeActivities() {
        // Counting the scenes built lets a test show that an ignored press did not build a second
        // one. The factories capture the fixture, so they must not run after it is gone.
        for (int view : {2, 3, 4, 5})
            ActivityRegistry::set(view, [this] {
                ++activityScenes_;
                return fakeActivityScene();
            });
    }
    int activityScenes_ = 0;
};

// Expected places are written in design units and converted for the window in force, so the same
// numbers serve tests that use different window sizes.
void expectAt(tiplow::Vec2 actual, tiplow::Vec2 design, const char* what) {
    const tiplow::Vec2 expected = plainPoint(design.x, design.y);
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// Where a button waits when the current activity does not use it. Floats this large lie more than
// 1e-3 apart, so expectAt() in effect asks for an exact match here.
constexpr tiplow::Vec2 kParked{100000, 100000};

struct LayoutCase {
    const char* name;
    int view;
    tiplow::Vec2 previousClosed, nextClosed;
    // Where home, the sound switch, previous and next are once unfolded.
    tiplow::Vec2 home, sound, previousOpen, nextOpen;
    float sideScale;  // previous / next item scale once unfolded, in units of S
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would add that base a second time.
class PanelLayout : public BMSMenuTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PanelLayout, UnfoldsAndFoldsByActivity) {
    const LayoutCase& c = GetParam();
    BMSMenu* panel = openIn(c.view);
    const float S = meanFactor();
    expectAt(menuAt(panel, Tag::kHome), {64, 960}, "home closed");
    expectAt(menuAt(panel, Tag::kPrevious), c.previousClosed, "previous closed");
    expectAt(menuAt(panel, Tag::kNext), c.nextClosed, "next closed");
    // Folded, previous and next are hidden by a scale of 0, even in activities that will show
    // them.
    EXPECT_EQ(item(Tag::kPrevious, panel)->getScaleX(), 0.0f);
    EXPECT_EQ(item(Tag::kNext, panel)->getScaleX(), 0.0f);
    EXPECT_EQ(item(Tag::kGear, panel)->getParent()->getLocalZOrder(), 100);

    tapNode(item(Tag::kGear, panel));
    EXPECT_FALSE(panel->isClosed());
    EXPECT_EQ(count("effect", {{"file", "Other button.mp3"}}), 1u);
    // Long enough for the unfolding, and also for the gear's half-second lock, which would
    // otherwise swallow the second tap.
    wait(0.5);
    expectAt(menuAt(panel, Tag::kHome), c.home, "home open");
    expectAt(menuAt(panel, Tag::kSoundOn), c.sound, "sound on open");
    expectAt(menuAt(panel, Tag::kSoundOff), c.sound, "sound off open");
    expectAt(menuAt(panel, Tag::kPrevious), c.previousOpen, "previous open");
    expectAt(menuAt(panel, Tag::kNext), c.nextOpen, "next open");
    // An activity may use just one of the two buttons while the other stays at 0, so the larger
    // scale is the one to check. In the spa both stay at 0.
    const float side = std::max(item(Tag::kPrevious, panel)->getScaleX(), item(Tag::kNext, panel)->getScaleX());
    EXPECT_NEAR(side, c.sideScale * S, 1e-6);
    EXPECT_NEAR(item(Tag::kGear, panel)->getScaleX(), S, 1e-5);

    tapNode(item(Tag::kGear, panel));
    EXPECT_TRUE(panel->isClosed());
    wait(0.6);
    expectAt(menuAt(panel, Tag::kHome), {64, 960}, "home folded");
    expectAt(menuAt(panel, Tag::kSoundOn), {64, 960}, "sound folded");
}

// Make-up (3) is first in the order and has no previous button, dress-up (4) is last and has no
// next, and the spa (2) has neither. Dress-up unfolds along the top row at y 960, the others down
// the column at x 64.
INSTANTIATE_TEST_SUITE_P(
    Activities, PanelLayout,
    ::testing::Values(
        LayoutCase{"spa", 2, kParked, kParked, {64, 845}, {64, 735}, kParked, kParked, 0},
        LayoutCase{"makeUp", 3, kParked, {64, 845}, {64, 845}, {64, 735}, kParked, {64, 625}, 1},
        LayoutCase{"dressUp", 4, {178, 960}, kParked, {178, 960}, {284, 960}, {388, 960}, kParked, 1},
        LayoutCase{"hairSalon", 5, {64, 845}, {178, 960}, {64, 845}, {64, 735}, {64, 600}, {64, 500}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// After a fold the two buttons do not return to where they were at creation: next started at {64,
// 960}'s right-hand neighbour {178, 960} but ends at {64, 745}. On a 768x1024 window design units
// and window points are the same.
TEST_F(BMSMenuTest, HairSalonFoldKeepsPreviousAndNextInTheColumn) {
    BMSMenu* panel = openIn(5, 768, 1024);
    press(panel, Tag::kGear);
    wait(0.6);
    press(panel, Tag::kGear);
    wait(0.6);
    expectAt(menuAt(panel, Tag::kPrevious), {64, 845}, "previous");
    expectAt(menuAt(panel, Tag::kNext), {64, 745}, "next");
}

// The press at 0.4 s is refused and the one at 0.55 s works. That also shows that a refused press
// does not restart the lock, which would then last until 0.9 s.
TEST_F(BMSMenuTest, GearIsLockedForHalfASecond) {
    BMSMenu* panel = openIn(3);
    press(panel, Tag::kGear);
    wait(0.4);
    press(panel, Tag::kGear);
    EXPECT_FALSE(panel->isClosed());
    wait(0.15);
    press(panel, Tag::kGear);
    EXPECT_TRUE(panel->isClosed());
}

// The test starts on the large window and with both flags set, so that the small window and the
// cleared flags can only come from going home. The scene is unchanged at 0.15 s and replaced by
// 0.25 s.
TEST_F(BMSMenuTest, HomeReturnsToTheChooserOnTheSmallWindowAndLocksThePanel) {
    useFakeActivities();
    isReplace = true;
    newPopup = true;
    BMSMenu* panel = openIn(5, 768, 1024);
    press(panel, Tag::kHome);
    press(panel, Tag::kHome);  // locked for 2.0 s
    EXPECT_EQ(count("effect", {{"file", "Other button.mp3"}}), 1u);
    EXPECT_EQ(count("effects_stop_all"), 1u);
    EXPECT_EQ(item(Tag::kHome, panel)->getOpacity(), 100);
    wait(0.15);
    EXPECT_EQ(layerName(), "FakeActivity");
    wait(0.1);
    EXPECT_EQ(layerName(), "LevelScreen");
    EXPECT_EQ(whichView, 0);
    EXPECT_FALSE(isReplace);
    EXPECT_FALSE(newPopup);
    EXPECT_EQ(director().getWinSize().width, 320);
    // The chooser's hit reports the window it was built on.
    EXPECT_TRUE(logged("sr=320x480"));
}

struct WalkCase {
    const char* name;
    int from;
    int tag;
    int to;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ActivityOrder : public BMSMenuTest, public ::testing::WithParamInterface<WalkCase> {};

// The order is 3, 5, 4, so next from 5 leads to 4 and previous from 4 leads back to 5. The view
// recorded by the fake activity shows that whichView already held the new number while the scene
// was being built.
TEST_P(ActivityOrder, PreviousAndNextWalkMakeUpHairSalonDressUp) {
    const WalkCase& c = GetParam();
    useFakeActivities();
    BMSMenu* panel = openIn(c.from);
    press(panel, c.tag);
    press(panel, c.tag);  // a second press within 2.0 s changes nothing
    wait(0.25);
    ASSERT_EQ(layerName(), "FakeActivity");
    EXPECT_EQ(whichView, c.to);
    EXPECT_EQ(layerAs<FakeActivity>()->viewAtCreation, c.to);
    EXPECT_EQ(activityScenes_, 1);
    EXPECT_EQ(count("effect", {{"file", "Other button.mp3"}}), 1u);
}

INSTANTIATE_TEST_SUITE_P(Walks, ActivityOrder,
                         ::testing::Values(WalkCase{"salonBack", 5, Tag::kPrevious, 3},
                                           WalkCase{"dressUpBack", 4, Tag::kPrevious, 5},
                                           WalkCase{"makeUpNext", 3, Tag::kNext, 5},
                                           WalkCase{"salonNext", 5, Tag::kNext, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty factory stands for an activity that is not there. whichView must still name the
// activity on screen afterwards.
TEST_F(BMSMenuTest, MissingNextActivityIsLoggedAndTheSceneStays) {
    ActivityRegistry::set(ActivityRegistry::kHairSalon, {});
    BMSMenu* panel = openIn(3);
    press(panel, Tag::kNext);
    wait(0.3);
    EXPECT_TRUE(logged("activity not available"));
    EXPECT_EQ(whichView, 3);
    EXPECT_EQ(layerName(), "FakeActivity");
}

TEST_F(BMSMenuTest, LeavingStopsTheActivityLayersTimersAndActionsWithItsChildren) {
    useFakeActivities();
    for (int tag : {Tag::kHome, Tag::kNext}) {
        BMSMenu* panel = openIn(3);
        // This reference keeps the old layer alive after its scene is replaced, so its timers,
        // actions and children can still be inspected.
        tiplow::RefPtr<tiplow::Layer> activity(layer());
        int ticks = 0;
        activity->schedule("tick", [&ticks](float) { ++ticks; }, 0.05f);
        // The ten-second action far outlasts the test, so a count of 0 later means it was stopped,
        // not that it finished.
        activity->runAction(tiplow::DelayTime::create(10).get());
        press(panel, tag);
        wait(0.25);
        ASSERT_NE(layer(), activity.get()) << tag;
        EXPECT_FALSE(activity->isScheduled("tick")) << tag;
        EXPECT_EQ(activity->getNumberOfRunningActions(), 0u) << tag;
        EXPECT_EQ(activity->getChildrenCount(), 0u) << tag;
        const int before = ticks;
        wait(0.2);
        EXPECT_EQ(ticks, before) << tag;
        wait(2.0);  // the panel's lock
    }
}

// Here the factory exists but returns null, so the failure shows only after it has been called.
// The old layer must therefore keep its children until the new scene is in hand.
TEST_F(BMSMenuTest, ANextSceneThatFailsToBuildLeavesTheActivityWhole) {
    ActivityRegistry::set(ActivityRegistry::kHairSalon, [] { return tiplow::RefPtr<tiplow::Scene>(); });
    BMSMenu* panel = openIn(3);
    press(panel, Tag::kNext);
    wait(0.3);
    EXPECT_EQ(whichView, 3);
    EXPECT_EQ(layerName(), "FakeActivity");
    EXPECT_GT(layer()->getChildrenCount(), 0u);
}

// Sound off sets the volume to 0 and leaves the track playing: neither a start nor a stop of the
// music may be recorded. Sound on brings the volume back to 0.3.
TEST_F(BMSMenuTest, SoundSwitchChangesOnlyTheMusicVolume) {
    BMSMenu* panel = openIn(2);
    EXPECT_TRUE(item(Tag::kSoundOn, panel)->getParent()->isVisible());
    EXPECT_FALSE(item(Tag::kSoundOff, panel)->getParent()->isVisible());
    press(panel, Tag::kSoundOn);
    EXPECT_FALSE(SOUND);
    EXPECT_EQ(count("music_volume", {{"value", 0}}), 1u);
    EXPECT_TRUE(item(Tag::kSoundOff, panel)->getParent()->isVisible());
    press(panel, Tag::kSoundOff);
    EXPECT_TRUE(SOUND);
    EXPECT_EQ(count("music_volume", {{"value", 0.3}}), 1u);
    EXPECT_EQ(count("music") + count("music_stop"), 0u);
    EXPECT_TRUE(panel->isPanelEnabled());  // sound presses take no lock
}

TEST_F(BMSMenuTest, OpenMenuPanelPulsesHomeWithoutPilingUpUntilTheGear) {
    BMSMenu* panel = openIn(2);
    tiplow::MenuItem* home = item(Tag::kHome, panel);
    for (int i = 0; i < 20; ++i) {
        panel->openMenuPanel();  // the spa calls it at every touch end once complete
        frames(3);
    }
    // Twenty calls must not stack twenty pulses on the button; at most two actions may run at
    // once. The setting is likewise written a single time.
    EXPECT_LE(home->getNumberOfRunningActions(), 2u);
    EXPECT_FALSE(panel->isClosed());
    EXPECT_TRUE(tiplow::Engine::get().settings().getBool("openLevel"));
    EXPECT_EQ(count("setting", {{"key", "openLevel"}}), 1u);
    wait(0.5);
    expectAt(menuAt(panel, Tag::kHome), {64, 845}, "home");
    expectAt(menuAt(panel, Tag::kSoundOn), {64, 735}, "sound");
    press(panel, Tag::kGear);  // folds, and ends the pulse
    wait(0.5);
    EXPECT_EQ(home->getNumberOfRunningActions(), 0u);
    // Ending the pulse must also restore the normal scale, or the button would stay at whatever
    // size the pulse had reached.
    EXPECT_NEAR(home->getScaleX(), meanFactor(), 1e-6);
}

}  // namespace
}  // namespace gametest
