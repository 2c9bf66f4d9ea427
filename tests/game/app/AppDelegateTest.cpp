// Start-up: stored keys, the clean-up loop and its bound, the language, background/foreground.
#include <climits>

#include "Classes/app/AppDelegate.h"
#include "Classes/common/Globals.h"
#include "tests/game/GameTest.h"
#include "engine/storage/UserSettings.h"

namespace gametest {
namespace {

using tiplow::Engine;

// Starts the app delegate against the engine's settings store and judges it by the settings, the
// globals and the recorded events it leaves behind. Settings written in a test survive
// director().end(), so a second launch() in the same test sees what the first one stored. Event
// counts cover the whole test unless they are given a mark() taken earlier, which limits them to
// what was recorded after it. The clean-up loop and the background/foreground handlers are also
// called directly, with tables of cases.
class AppDelegateTest : public GameTest {
protected:
    tiplow::UserSettings& settings() { return Engine::get().settings(); }
};

TEST_F(AppDelegateTest, FirstStartWritesTheHostKeysAndRunsTheSplash) {
    launch();
    EXPECT_EQ(settings().getInteger("SpineResetData"), 1000);
    EXPECT_EQ(settings().getInteger("SpineIndex"), 1);
    EXPECT_FALSE(settings().getBool("IsAppOpenFirsTime_Spine"));
    EXPECT_FLOAT_EQ(settings().getFloat("AdScaleRatio"), 1.0f);
    EXPECT_FLOAT_EQ(settings().getFloat("Scale_Ratio"), 1.0f);
    EXPECT_TRUE(settings().getBool("Ad_Gravity_Bottom"));
    // An empty store makes no clean-up pass.
    EXPECT_EQ(count("setting", {{"key", "SpineDataFlag_"}}), 0u);
    EXPECT_EQ(LanguageID, 10);
    EXPECT_EQ(count("host", {{"method", "call_multilang"}, {"arg", "10"}}), 1u);
    EXPECT_EQ(My_ScreenSize.width, 768);
    EXPECT_EQ(director().getWinSize().height, 1024);
    EXPECT_FALSE(director().isDisplayStats());
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60.0);
    frames(1);
    EXPECT_EQ(layerName(), "SplashScreen");
}

TEST_F(AppDelegateTest, SecondStartClearsTheFlagNamedUnder1000) {
    launch();
    // The first launch left the bound at 1000, so the second makes exactly one pass, for number
    // 1000, and finds this name. Storing it before the first launch would not test the same path.
    settings().setString("1000", "dance");
    director().end();
    // Taken after the first run has ended, so only the second start's writes are counted.
    const std::size_t from = mark();
    launch();
    EXPECT_EQ(count("setting", {{"key", "SpineDataFlag_dance"}, {"value", false}}, from), 1u);
    // Zero although SpineDataFlag_dance was just written: count compares the whole key, not its
    // beginning.
    EXPECT_EQ(count("setting", {{"key", "SpineDataFlag_"}}, from), 0u);
}

// One stored bound and the passes it must give. Numbering starts at 1000, so a bound of 1002
// visits 1000, 1001 and 1002, which is bound - 999 = 3 passes.
struct CleanUpCase {
    const char* name;
    bool store;
    long long bound;
    std::int64_t passes;
    // True only when the cap cut passes off: 1999 needs exactly 1000 passes and is not capped,
    // 2000 would need 1001 and is.
    bool capped;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its output instead
// of the raw bytes of the struct.
void PrintTo(const CleanUpCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class CleanUpLoop : public AppDelegateTest, public ::testing::WithParamInterface<CleanUpCase> {};

TEST_P(CleanUpLoop, VisitsEachNumberUpToTheStoredBoundAndNoMoreThanTheCap) {
    const CleanUpCase& c = GetParam();
    // The absent case leaves the key unset, which must count as no passes rather than fall back to
    // 1000.
    if (c.store) settings().setInteger("SpineResetData", c.bound);
    const std::int64_t passes = AppDelegate::cleanUpSpineData();
    EXPECT_EQ(passes, c.passes);
    // A name that was never stored reads "", so each pass writes the bare prefix.
    EXPECT_EQ(count("setting", {{"key", "SpineDataFlag_"}, {"value", false}}), std::size_t(c.passes));
    EXPECT_EQ(logged("clean-up capped"), c.capped);
}

// The two extremes guard the arithmetic: bound - 999 overflows at LLONG_MIN, and a plain loop up
// to LLONG_MAX would not end in practice.
INSTANTIATE_TEST_SUITE_P(
    Bounds, CleanUpLoop,
    ::testing::Values(CleanUpCase{"absent", false, 0, 0, false},
                      CleanUpCase{"below1000", true, 999, 0, false},
                      CleanUpCase{"negative", true, LLONG_MIN, 0, false},
                      CleanUpCase{"exactly1000", true, 1000, 1, false},
                      CleanUpCase{"host1002", true, 1002, 3, false},
                      CleanUpCase{"lastUncapped", true, 1999, 1000, false},
                      CleanUpCase{"firstCapped", true, 2000, 1000, true},
                      CleanUpCase{"extreme", true, LLONG_MAX, 1000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, StoredNamesOfEachPassAreCleared) {
    // Three passes: 1001 finds "b", while 1000 and 1002 have no name and write the bare prefix,
    // hence the 2 below.
    settings().setInteger("SpineResetData", 1002);
    settings().setString("1001", "b");
    AppDelegate::cleanUpSpineData();
    EXPECT_EQ(count("setting", {{"key", "SpineDataFlag_b"}}), 1u);
    EXPECT_EQ(count("setting", {{"key", "SpineDataFlag_"}}), 2u);
}

TEST_F(AppDelegateTest, LanguageIsRestoredOnlyWhenTheHostSaysSo) {
    // The stored 3 alone changes nothing. It takes effect at the second launch, once
    // IsLocalAppLanguage is set.
    settings().setInteger("MyMultiLanguageID", 3);
    launch();
    EXPECT_EQ(LanguageID, 10);
    director().end();
    settings().setBool("IsLocalAppLanguage", true);
    launch();
    EXPECT_EQ(LanguageID, 3);
    // The host is always told 10 at start-up, whatever was restored.
    EXPECT_EQ(count("host", {{"method", "call_multilang"}, {"arg", "10"}}), 2u);
}

struct LifecycleCase {
    const char* name;
    bool sound;
    bool background;
    // Order matters: going to the background sets music first, coming back sets effects first.
    std::vector<std::pair<std::string, double>> volumes;  // in order
};

void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class Lifecycle : public AppDelegateTest, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(Lifecycle, SetsVolumesByTheSoundSwitch) {
    const LifecycleCase& c = GetParam();
    SOUND = c.sound;
    const std::size_t from = mark();
    if (c.background) {
        app_.applicationDidEnterBackground();
        EXPECT_TRUE(director().isPaused());
    } else {
        // Paused by hand so that the check below proves the foreground handler resumes the
        // director.
        director().pause();
        app_.applicationWillEnterForeground();
        EXPECT_FALSE(director().isPaused());
    }
    std::vector<std::pair<std::string, double>> seen;
    for (std::size_t i = from; i < recorder_.events.size(); ++i) {
        const json& e = recorder_.events[i];
        const std::string ev = e["ev"];
        // Other events are skipped, so the handlers may record more without failing the test. The
        // values are compared exactly as doubles; a volume widened from 0.3f would not equal 0.3.
        if (ev == "music_volume" || ev == "effects_volume") seen.emplace_back(ev, e["value"].get<double>());
    }
    EXPECT_EQ(seen, c.volumes);
}

// With the sound off, the background sets no volume at all, but the foreground still puts effects
// back to 0.5 and leaves the music alone.
INSTANTIATE_TEST_SUITE_P(
    Switch, Lifecycle,
    ::testing::Values(
        LifecycleCase{"backgroundSoundOn", true, true, {{"music_volume", 0.0}, {"effects_volume", 0.0}}},
        LifecycleCase{"backgroundSoundOff", false, true, {}},
        LifecycleCase{"foregroundSoundOn", true, false, {{"effects_volume", 0.5}, {"music_volume", 0.3}}},
        LifecycleCase{"foregroundSoundOff", false, false, {{"effects_volume", 0.5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, HostCallBacksReachTheBridgeByName) {
    EXPECT_TRUE(app_.onHostCallback("ScaleMyView", "85"));
    EXPECT_FLOAT_EQ(ScalePixels, 85.0f);
    EXPECT_TRUE(IsScaleWithAnimation);
    EXPECT_TRUE(app_.onHostCallback("isAdColonyAdAvailable", ""));
    EXPECT_TRUE(settings().getBool("isAdColonyAdAvailable"));
    EXPECT_EQ(count("message_box", {{"title", "AdColony ad Available"}, {"text", "AdColony ad Available"}}), 1u);
    // Must follow the availability call above, since it shows the flag going from true back to
    // false.
    EXPECT_TRUE(app_.onHostCallback("AdColonyVideoShown", ""));
    EXPECT_FALSE(settings().getBool("isAdColonyAdAvailable"));
    EXPECT_EQ(count("message_box", {{"title", "AdColony Video Compelte"}, {"text", "AdColony Video Compelte"}}), 1u);
    EXPECT_FALSE(app_.onHostCallback("NoSuchCallBack", ""));
}

TEST_F(AppDelegateTest, GlobalsReportEveryNameWithItsValue) {
    // Changed from outside so that the report is seen to carry the current value.
    whichView = 5;
    const json g = app_.globals();
    EXPECT_EQ(g["whichView"], 5);
    EXPECT_EQ(g["SOUND"], true);
    EXPECT_EQ(g["flagWhichMask"], 0);
    EXPECT_EQ(g["flagNeckleasNo"], -1);
    EXPECT_TRUE(g["ml"].is_null());
    // These are checked for presence only; their values are not pinned here.
    for (const char* name : {"LanguageID", "ScalePixels", "IsScaleWithAnimation", "isReplace", "newPopup",
                             "isMinigameOpened", "isMultilanguageFromMainScreen", "Multi_LevelScreen",
                             "Which_Page1", "s1", "My_ScreenSize", "flagHairNo", "flagEyeShadowNo"})
        EXPECT_TRUE(g.contains(name)) << name;
}

}  // namespace
}  // namespace gametest
