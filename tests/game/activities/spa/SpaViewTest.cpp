// The spa scene: its start, the touch lock, pages, pick-up and put-back, touch ends, voices,
// the menu panel and leaving.
#include "engine/core/Action.h"
#include "tests/game/activities/spa/SpaTest.h"

namespace {

using spatest::SpaTest;
using tiplow::Vec2;

// Stops SetUp() right after the scene starts, so these tests see the slide-in and the touch lock
// that the base fixture otherwise waits out.
class SpaStart : public SpaTest {
protected:
    bool startPlaying() const override { return false; }
};

TEST_F(SpaStart, OpensFromTheChooserCardWithAFreshGirl) {
    EXPECT_TRUE(ActivityRegistry::has(ActivityRegistry::kSpa));
    EXPECT_EQ(director().getWinSize().width, 320);
    // The chooser must hand over a girl with no eye shadow and the first hair, which are reset on
    // opening.
    EXPECT_EQ(flagEyeShadowNo, -1);
    EXPECT_EQ(flagHairNo, 0);
    EXPECT_EQ(count("host", {{"method", "hideMore"}}), 1u);
    EXPECT_TRUE(logged("Tiplow_Spa_SpaView"));
    // The parked point is one computation, so a parked sprite compares equal to it.
    EXPECT_TRUE(spa->hitArea->getPosition() == SpaView::offScreenPoint());
    EXPECT_TRUE(spa->eyesOpen());
}

TEST_F(SpaStart, TouchesWaitForTheFirstAutoAction) {
    wait(1.0);
    const std::size_t from = mark();
    down(toolCentre(101));
    // A press of 1.2 s would lift the brush in normal play. It runs from 1.0 s to 2.2 s after the
    // start, entirely within the 3 s lock, so it must do nothing, not even make a sound.
    wait(1.2);
    EXPECT_FALSE(spa->isHeld(101));
    up(toolCentre(101));
    EXPECT_TRUE(effectFiles(from).empty());
    EXPECT_EQ(Which_Page1, 1);
    wait(1.0);  // past 3 s
    // The clock stands at about 3.2 s, so the same press now works.
    down(toolCentre(101));
    wait(1.05);
    EXPECT_TRUE(spa->isHeld(101));
    up(toolCentre(101));
}

TEST_F(SpaTest, LongPressLiftsTheBrushAndATapMakesItHop) {
    const std::size_t from = mark();
    down(toolCentre(101));
    // Just short of the one second that lifts a tool, so the release counts as a tap.
    wait(0.9);
    up(toolCentre(101));
    EXPECT_FALSE(spa->isHeld(101));
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{"SFX_Cucumber pik.mp3"});
    EXPECT_GT(spa->shelfTool(101)->getNumberOfRunningActions(), 0u) << "the hop";

    pickUp(101);
    // The shelf tool itself is not what the finger carries: a separate copy is held, and it has to
    // start exactly where the tool stands.
    EXPECT_TRUE(spa->heldTool == spa->heldCopy(101));
    EXPECT_NEAR(spa->heldCopy(101)->getPositionX(), toolCentre(101).x, 0.01);
    EXPECT_NEAR(spa->heldCopy(101)->getPositionY(), toolCentre(101).y, 0.01);
    EXPECT_FALSE(spa->eyesOpen());
    // While a tool is held the panel is hidden and the shelf takes no touches, so that dragging
    // the tool cannot turn the page. Both must come back on release.
    EXPECT_FALSE(spa->panel()->isVisible());
    EXPECT_FALSE(spa->shelf()->isAttached());
    const auto files = effectFiles(from);
    // The request is drawn at random from three lines, so any one of them passes.
    EXPECT_TRUE(
        std::find(files.begin(), files.end(), "VOICE_apply the face mask.mp3") != files.end() ||
        std::find(files.begin(), files.end(), "VOICE_apply the mask.mp3") != files.end() ||
        std::find(files.begin(), files.end(), "VOICE_can i have the mask.mp3") != files.end());
    up(toolCentre(101));
    EXPECT_TRUE(spa->panel()->isVisible());
    EXPECT_TRUE(spa->shelf()->isAttached());
    // The put-back takes a moment. Only then is the tool at its home and the copy at the parked
    // point again.
    wait(0.4);
    EXPECT_TRUE(spa->shelfTool(101)->getPosition() == spa->toolHome[0][1]);
    EXPECT_TRUE(spa->heldCopy(101)->getPosition() == SpaView::offScreenPoint());
    EXPECT_TRUE(spa->eyesOpen());
}

TEST_F(SpaTest, UpwardDragPicksUpAndSidewaysSwipeTurnsTheShelf) {
    const Vec2 brush = toolCentre(101);
    down(brush);
    frames(1);
    // 9 design units are below the limit and 11 above it. The second move also drifts 2 points
    // sideways, which must not stop the pick-up.
    move({brush.x, brush.y + 9 * POSY()});
    EXPECT_FALSE(spa->isHeld(101)) << "10 design units are needed";
    move({brush.x + 2, brush.y + 11 * POSY()});
    EXPECT_TRUE(spa->isHeld(101));
    up({brush.x + 2, brush.y + 11 * POSY()});

    // Waits out the 0.6 s lock left by the first touch, or the swipe would begin on a tool that
    // does not answer.
    wait(0.7);
    down(brush);
    // Six steps of 15 points add up to 90 to the left, with no upward part, so the touch belongs
    // to the shelf and not to the brush.
    for (int k = 1; k <= 6; ++k) {
        frames(1);
        move({brush.x - 15.0f * float(k), brush.y});
    }
    EXPECT_FALSE(spa->isHeld(101));
    up({brush.x - 90, brush.y});
    wait(0.6);
    EXPECT_EQ(Which_Page1, 2);
}

TEST_F(SpaTest, ToolsWaitSixTenthsOfASecondAfterATouchOnATool) {
    tapAt(toolCentre(100));
    // At 0.3 s the second tap falls inside the 0.6 s lock and must stay silent.
    wait(0.3);
    std::size_t from = mark();
    tapAt(toolCentre(100));
    EXPECT_EQ(played("SFX_Cucumber pik.mp3", from), 0u) << "still locked";
    // About 0.65 s have passed since the first tap but only 0.35 s since the second. The click
    // that follows thus shows that a tap made during the lock does not start it again.
    wait(0.35);
    from = mark();
    tapAt(toolCentre(100));
    EXPECT_EQ(played("SFX_Cucumber pik.mp3", from), 1u);
}

TEST_F(SpaTest, BottleTapFlashesClicksAndTheBrushHopsWithAMaskVoice) {
    const std::size_t from = mark();
    down(toolCentre(100));
    EXPECT_EQ(spa->shelfTool(100)->getOpacity(), 150);
    // Exactly one sound comes with the touch-down. The mask voice belongs to the release, so the
    // total of two is checked only after up().
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{"SFX_Cucumber pik.mp3"});
    frames(1);
    up(toolCentre(100));
    EXPECT_GT(spa->shelfTool(101)->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(effectFiles(from).size(), 2u) << "and a mask voice";
}

TEST_F(SpaTest, LeftSwipeFromAToolGivesNoTapFeedbackButARightOneDoes) {
    struct Case {
        float dx;
        std::size_t clicks;
    };
    // The same distance is tried both ways: 31 points to the left count as a swipe and give no
    // click, 31 to the right still count as a tap.
    for (const Case c : {Case{-31, 0}, Case{31, 1}}) {
        wait(0.7);
        const Vec2 shower = toolCentre(102);
        const Vec2 end{shower.x + c.dx, shower.y};
        const std::size_t from = mark();
        down(shower);
        frames(1);
        move(end);
        frames(1);
        up(end);
        EXPECT_EQ(played("SFX_Cucumber pik.mp3", from), c.clicks) << c.dx;
        wait(0.5);
        // Puts the shelf back on page 1, where tool 102 stands, before the next case starts.
        goToPage(1);
    }
}

TEST_F(SpaTest, ShowerHeldHighStopsAtTheTopAndItsWaterBelowIt) {
    pickUp(102);
    // 900 design units is above both limits checked below, so the values show the clamp and not
    // the finger's position.
    const Vec2 high{150, 900 * POSY()};
    move(high);
    // The tool stops at 680 design units and the spray at 835, each scaled to the window by
    // POSY().
    EXPECT_FLOAT_EQ(spa->heldTool->getPositionY(), 680 * POSY());
    EXPECT_FLOAT_EQ(spa->showerSpray->getPositionY(), 835 * POSY());
    up(high);
}

TEST_F(SpaTest, PutBackAlwaysStopsTheShowerLoopEvenWhenTheShelfTurnsUnderIt) {
    // Swipe the shelf to page 2 and pick up the shower while the strip still glides: the touch
    // began on page 1's shower, and that is the tool it keeps.
    const Vec2 bottle = toolCentre(100);
    down(bottle);
    // Four steps of 25 points move the strip 100 to the left, enough to turn to page 2 although
    // the touch began on a tool.
    for (int k = 1; k <= 4; ++k) {
        frames(1);
        move({bottle.x - 25.0f * float(k), bottle.y});
    }
    up({bottle.x - 100, bottle.y});
    wait(0.7);  // 0.6 s lock over; strip rests on page 2
    ASSERT_EQ(Which_Page1, 2);
    spa->shelf()->moveToPage(1);
    // Eight frames are about 0.13 s, so the strip is between the pages while Which_Page1 still
    // says 2.
    frames(8);  // gliding back; page 2 still published
    const std::size_t from = mark();
    down(toolCentre(202));
    // Read back from the spa and not assumed to be 202, because the strip is moving and the finger
    // may meet a tool of either page.
    const int codeAtDown = spa->touchCode();
    // The strip comes to rest during this long press, so the published page may change under a
    // touch that is still down.
    wait(1.05);
    ASSERT_TRUE(spa->heldTool != nullptr);
    EXPECT_EQ(spa->touchCode(), codeAtDown) << "the touch keeps its tool as the pages change";
    const auto loops = events("effect", {{"file", "SFX_Shower.mp3"}, {"loop", true}}, from);
    // Exactly one looping shower sound must have started; its id is then used to prove that this
    // very loop is stopped.
    ASSERT_EQ(loops.size(), 1u);
    up(toolCentre(202));
    EXPECT_EQ(count("effect_stop", {{"id", loops[0]["id"]}}, from), 1u);
    wait(0.4);
    const int page = codeAtDown / 100, index = codeAtDown % 100;
    // Tool homes are stored from index 0 for page 1, hence page - 1. The tool must return to its
    // own home, not to one on the page now showing.
    EXPECT_TRUE(spa->shelfTool(codeAtDown)->getPosition() ==
                spa->toolHome[std::size_t(page - 1)][std::size_t(index)]);
}

TEST_F(SpaTest, CancelWhileHoldingTheShowerEndsTheTouch) {
    pickUp(102);
    const std::size_t from = mark();
    const auto loop = events("effect", {{"file", "SFX_Shower.mp3"}});
    ASSERT_EQ(loop.size(), 1u);
    // A cancel has to clean up as fully as a release does: loop stopped, tool let go, shelf and
    // panel back.
    cancel({150, 300});
    EXPECT_EQ(count("effect_stop", {{"id", loop[0]["id"]}}, from), 1u);
    EXPECT_EQ(spa->heldTool, nullptr);
    EXPECT_TRUE(spa->shelf()->isAttached());
    EXPECT_TRUE(spa->panel()->isVisible());
    // Covers the 0.6 s lock after a touch on a tool, after which flagTouch must be open again.
    wait(0.7);
    EXPECT_TRUE(spa->flagTouch);
    EXPECT_TRUE(spa->eyesOpen());
    pickUp(102);  // playable again
    up({150, 300});
}

TEST_F(SpaTest, SecondFingerNeitherDrivesTheSpaNorDropsTheHeldTool) {
    pickUp(300);
    // The second argument is the finger's id. Finger 0 still holds tool 300 while finger 1
    // touches, moves and lifts.
    down({100, 300}, 1);
    move({120, 320}, 1);
    up({120, 320}, 1);
    EXPECT_TRUE(spa->heldTool == spa->heldCopy(300));
    EXPECT_TRUE(spa->isHeld(300));
    up(toolCentre(300));
    EXPECT_EQ(spa->heldTool, nullptr);
}

TEST_F(SpaTest, MovesAndEndsWithoutABeganAreIgnored) {
    move({100, 300});
    up({100, 300});
    cancel({100, 300});
    EXPECT_EQ(spa->toolIndex, 0);
    // The stray events must leave no state behind that keeps a normal pick-up from working.
    pickUp(101);
    up(toolCentre(101));
}

TEST_F(SpaTest, ReleasesOnTheShelfWipeTheCreams) {
    // The state of a half-creamed face is set by hand, which saves some sixty brush moves.
    spa->blackheadCreamMask->setOpacity(120);
    spa->blackheadCreamLevel = 120;
    spa->blackheadCreamDone = 1;
    tapAt({150, 210 * POSY()});
    EXPECT_EQ(spa->blackheadCreamMask->getOpacity(), 0);
    EXPECT_EQ(spa->blackheadCreamLevel, 0);
    // Only the cream itself is wiped. The mark that the cream step was once completed stays, so
    // progress is not lost.
    EXPECT_EQ(spa->blackheadCreamDone, 1);
}

TEST_F(SpaTest, AllEightStepsUnfoldThePanelWithOnePulsingHome) {
    tapAt({150, 300});
    EXPECT_TRUE(spa->panel()->isClosed());
    // All steps are marked done directly. The panel does not react to this by itself; the tap that
    // follows makes the spa look at them.
    spa->stepDone.fill(true);
    tapAt({150, 300});
    EXPECT_FALSE(spa->panel()->isClosed());
    wait(0.5);
    tiplow::MenuItem* home = item(BMSMenu::kHome, spa->panel());
    ASSERT_NE(home, nullptr);
    // Taken after the panel has unfolded. Each of the five taps below finds all steps done again,
    // and none may add another pulse to the button.
    const std::size_t running = home->getNumberOfRunningActions();
    for (int i = 0; i < 5; ++i) tapAt({150, 300});
    wait(0.5);
    EXPECT_EQ(home->getNumberOfRunningActions(), running) << "pulses must not pile up";
}

TEST_F(SpaTest, IdleVoiceEveryTwentySecondsRestartedByTouches) {
    // The idle line is random, so plays of all three files are added up.
    auto idle = [this](std::size_t from) {
        std::size_t n = 0;
        for (const char* f : {"hello.mp3", "hey whrere you.mp3", "lets continue.mp3"})
            n += played(f, from);
        return n;
    };
    // The first touch ended 3.1 s after the start: the first idle voice 20 s later.
    std::size_t from = mark();
    // 19.8 s and 0.4 s bracket the 20 s point, which shows that the voice comes neither early nor
    // late.
    wait(19.8);
    EXPECT_EQ(idle(from), 0u);
    wait(0.4);
    EXPECT_EQ(idle(from), 1u);
    wait(20.0);
    EXPECT_EQ(idle(from), 2u);
    // At the tap some 15 s of the current wait have passed. Without a restart the next voice would
    // come about 5 s later, inside the 19.8 s that must stay silent.
    wait(15);
    from = mark();
    tapAt({150, 300});
    wait(19.8);
    EXPECT_EQ(idle(from), 0u) << "a touch starts the wait again";
    wait(0.4);
    EXPECT_EQ(idle(from), 1u);
}

struct VoicePick {
    int rMod10;
    const char* idle;
    const char* pain;
};
[[maybe_unused]] void PrintTo(const VoicePick& c, std::ostream* os) {
    *os << "r mod 10 = " << c.rMod10;
}

class SpaVoices : public SpaTest, public ::testing::WithParamInterface<VoicePick> {};

// The seed is searched so that the first draw ends in the wanted digit. Digits 0 to 3, 4 to 6 and
// 7 to 9 pick the three idle lines, while 0 to 4 and 5 to 9 pick the two pain lines.
TEST_P(SpaVoices, LastDigitOfTheDrawChoosesTheLine) {
    const VoicePick& c = GetParam();
    auto nextIs = [&](tiplow::Random& r) { return r.nextInt() % 10 == c.rMod10; };
    tiplow::Engine::get().random().seed(spatest::seedWhere(nextIs));
    std::size_t from = mark();
    spa->scheduleSounds();
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{c.idle});
    // Seeded again because the idle call has used up the draw, and the pain voice must see the
    // same digit.
    tiplow::Engine::get().random().seed(spatest::seedWhere(nextIs));
    from = mark();
    // Opened by hand, so the result does not depend on what set-up or the idle voice left in the
    // gate.
    spa->effectGate = true;
    spa->painfulSounds();
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{c.pain});
}

// The digits sit on both sides of each border: 3 and 4, 6 and 7 for the idle lines, 4 and 5 for
// the pain lines.
INSTANTIATE_TEST_SUITE_P(
    Thirds, SpaVoices,
    ::testing::Values(VoicePick{0, "hello.mp3", "VOICE_ouch it hurts.mp3"},
                      VoicePick{3, "hello.mp3", "VOICE_ouch it hurts.mp3"},
                      VoicePick{4, "hey whrere you.mp3", "VOICE_ouch it hurts.mp3"},
                      VoicePick{5, "hey whrere you.mp3", "VOICE_oh thats painful.mp3"},
                      VoicePick{6, "hey whrere you.mp3", "VOICE_oh thats painful.mp3"},
                      VoicePick{7, "lets continue.mp3", "VOICE_oh thats painful.mp3"},
                      VoicePick{9, "lets continue.mp3", "VOICE_oh thats painful.mp3"}),
    [](const auto& info) { return std::string("r").append(std::to_string(info.param.rMod10)); });

TEST_F(SpaTest, BlinkClosesTheEyesForATenthEveryFourPointOneSeconds) {
    wait(4.5);  // AutoAction restarted the loop at 3 s
    int closedFrames = 0;
    // The window is one full blink period, so it holds exactly one blink wherever in the loop it
    // starts: 0.1 s at 60 frames a second is 6 frames.
    for (int f = 0; f < 246; ++f) {  // 4.1 s
        frames(1);
        if (!spa->eyesOpen()) ++closedFrames;
    }
    EXPECT_EQ(closedFrames, 6);
}

TEST_F(SpaTest, BackKeyWhileHoldingTheShowerLeavesWithoutALoopLeft) {
    whichView = ActivityRegistry::kSpa;
    pickUp(102);
    const auto loop = events("effect", {{"file", "SFX_Shower.mp3"}});
    ASSERT_EQ(loop.size(), 1u);
    // The finger is still down and no release is sent, so leaving the scene itself has to stop the
    // shower loop.
    backKey();
    frames(2);
    EXPECT_EQ(layerName(), "LevelScreen");
    EXPECT_EQ(whichView, ActivityRegistry::kSpa) << "the back key leaves whichView alone";
    EXPECT_EQ(count("effect_stop", {{"id", loop[0]["id"]}}), 1u);
}

TEST_F(SpaTest, HomeLeavesWithoutASpaTimerFiringAfterwards) {
    // Arm every kind of delayed spa call-back, then leave by home at once.
    pickUp(301);
    move(spa->cucumberCreamMask->getPosition());
    // Lifted soon after the contact, while the steamer's delayed calls may still be pending.
    up(spa->cucumberCreamMask->getPosition());
    spa->stepDone.fill(true);
    // Unfolds the panel, which brings the home button within reach.
    tapAt({150, 300});
    wait(0.5);
    tiplow::MenuItem* home = item(BMSMenu::kHome, spa->panel());
    ASSERT_NE(home, nullptr);
    tapNode(home);
    wait(0.5);
    ASSERT_EQ(layerName(), "LevelScreen");
    // Marked once the level screen is up, so voices played before leaving do not count.
    const std::size_t from = mark();
    wait(25);
    // rfind with position 0 looks only at the start of the name, so npos means that the file is
    // not one of the VOICE_ lines.
    for (const auto& e : events("effect", nlohmann::json::object(), from))
        EXPECT_EQ(e["file"].get<std::string>().rfind("VOICE_", 0), std::string::npos) << e.dump();
}

}  // namespace
