// What each spa tool does to the girl's face, and the eight steps that finish the spa.
#include "tests/game/activities/spa/SpaTest.h"

namespace {

using spatest::SpaTest;
using tiplow::Vec2;

// A finger point whose brush hit area lies on the face rectangle.
Vec2 overFace() {
    return designPoint(400, 450);
}

// Adds brushing and reward counting to the spa fixture. The helpers expect a tool to be held
// already, because they only move the finger that pickUp() left down.
class SpaTreatments : public SpaTest {
protected:
    // Brushes `n` moves with the held brush of `code`, the finger staying down.
    void brush(int n) {
        // Each move gets its own frame, and x alternates by one point so that two moves in a row
        // differ in position.
        for (int i = 0; i < n; ++i) {
            frames(1);
            move({overFace().x + float(i % 2), overFace().y});
        }
    }
    // Counts the reward sound from a mark() onwards, so a test can show that a step paid out
    // exactly once in a chosen stretch.
    [[nodiscard]] std::size_t rewards(std::size_t from = 0) const {
        return played("SFX_face clean sparcle.mp3", from);
    }
};

TEST_F(SpaTreatments, BlackheadCreamIsFullAfter125MovesAndThe126thDoesNothing) {
    pickUp(101);
    // Each move adds 2 to the level: 124 moves give 248, one short of full. The 125th gives 250
    // and completes the step.
    brush(124);
    EXPECT_EQ(spa->blackheadCreamLevel, 248);
    EXPECT_FALSE(spa->stepDone[0]);
    // Marked between the last incomplete move and the completing one, so that the reward is tied
    // to that single move.
    const std::size_t from = mark();
    brush(1);
    EXPECT_EQ(spa->blackheadCreamLevel, 250);
    EXPECT_EQ(spa->blackheadCreamMask->getOpacity(), 250);
    EXPECT_NE(spa->blackheadCreamDone, 0);
    EXPECT_TRUE(spa->stepDone[0]);
    EXPECT_EQ(rewards(from), 1u);
    // The full mask must neither grow past 250 nor give its reward a second time.
    brush(1);
    EXPECT_EQ(spa->blackheadCreamLevel, 250);
    EXPECT_EQ(rewards(from), 1u);
    up(overFace());
}

TEST_F(SpaTreatments, BrushOffTheFaceStopsItsSound) {
    pickUp(101);
    wait(1.05);  // the mask voice keeps the drag sound back for a second
    brush(1);
    const auto drags = events("effect", {{"file", "SFX_face brus blue drag.mp3"}});
    ASSERT_EQ(drags.size(), 1u);
    move({300, 100});  // hit area far below the face
    // The stop is matched by the id of the drag sound that was started, so stopping some other
    // effect would not pass.
    EXPECT_EQ(count("effect_stop", {{"id", drags[0]["id"]}}), 1u);
    EXPECT_TRUE(spa->voiceGate);
    up({300, 100});
}

// The same wash is run on two shelf pages. Both reach step 0, and they differ in whether the
// blackheads vanish too.
struct Wash {
    int page;
    bool blackheadsGone;
};
[[maybe_unused]] void PrintTo(const Wash& c, std::ostream* os) {
    *os << "page " << c.page;
}

class SpaWash : public SpaTreatments, public ::testing::WithParamInterface<Wash> {};

TEST_P(SpaWash, ShowerWashesTheCreamOffAndOnlyPageTwoTakesTheBlackheads) {
    const Wash& c = GetParam();
    // A tool code is page * 100 + index, so page 2 gives brush 201 and shower 202.
    const int brushCode = c.page * 100 + 1, showerCode = c.page * 100 + 2;
    pickUp(brushCode);
    brush(10);
    // Lifted over the face, so the cream stays on.
    up(overFace());
    // Ten brush moves at 2 each leave a level of 20, far from full, so the step can only be
    // completed by the wash that follows.
    ASSERT_EQ(c.page == 1 ? spa->blackheadCreamLevel : spa->cucumberCreamLevel, 20);
    pickUp(showerCode);
    const Vec2 wash = designPoint(400, 450);
    const std::size_t from = mark();
    for (int i = 0; i < 10; ++i) {
        frames(1);
        move({wash.x + float(i % 2), wash.y});
    }
    EXPECT_EQ(c.page == 1 ? spa->blackheadCreamLevel : spa->cucumberCreamLevel, 0);
    EXPECT_TRUE(spa->stepDone[0]);
    EXPECT_EQ(rewards(from), 1u);
    // Compares two truth values: on page 1 the blackheads must still be visible, on page 2 they
    // must be fully gone.
    EXPECT_EQ(spa->blackheads->getOpacity() == 0, c.blackheadsGone);
    up(wash);
}

INSTANTIATE_TEST_SUITE_P(Pages, SpaWash, ::testing::Values(Wash{1, false}, Wash{2, true}),
                         [](const auto& info) {
                             return std::string("page").append(std::to_string(info.param.page));
                         });

// With no cream on the face the shower has nothing to wash, and passing over the face must not
// complete step 0.
TEST_F(SpaTreatments, NoCreamNoWash) {
    pickUp(102);
    move(overFace());
    EXPECT_FALSE(spa->stepDone[0]);
    up(overFace());
}

class SpaPimples : public SpaTreatments {
protected:
    void touchPimple(int i) {
        frames(1);
        // The hit area lies 35 design units left of the finger and 140 above it, so the finger is
        // placed that much to the right of and below the pimple.
        move(aimed(spa->pimplePoint[std::size_t(i)], -35, 140));
    }
};

TEST_F(SpaPimples, SixRemovedThenTheNextMoveCompletes) {
    pickUp(300);
    // Removes pimples 0 to 5. The half second after each lets the fade end, so that every removal
    // stands alone.
    for (int i = 0; i < 6; ++i) {
        touchPimple(i);
        wait(0.5);  // faded and parked; the gate reopened
    }
    EXPECT_FALSE(spa->stepDone[5]);
    const std::size_t from = mark();
    frames(1);
    // Completion is noticed by a move, not by the removal itself. The point lies away from the
    // pimples because any move will do.
    move({50, 300});
    EXPECT_TRUE(spa->stepDone[5]);
    // The reward is counted only after this wait, so one that comes with a delay, or a repeated
    // one, is included.
    wait(1.05);
    EXPECT_EQ(rewards(from), 1u);
    EXPECT_EQ(spa->pimples[6]->getOpacity(), 255) << "the last one was never touched";
    up({50, 300});
}

TEST_F(SpaPimples, TwoRemovedInOneStrokeStillComplete) {
    pickUp(300);
    for (int i = 0; i < 5; ++i) {
        touchPimple(i);
        wait(0.5);
    }
    // Five are gone already, so these two bring the total to seven without a pause at six.
    // Completion must therefore not depend on meeting exactly six.
    touchPimple(5);
    touchPimple(6);  // within the same 0.2 s: the gate is shut, yet it is taken too
    wait(0.6);
    // Nothing has moved since the fades ended, so the step is still open until the move below.
    EXPECT_FALSE(spa->stepDone[5]);
    frames(1);
    move({50, 300});
    EXPECT_TRUE(spa->stepDone[5]);
    up({50, 300});
}

TEST_F(SpaPimples, OnePainVoiceForTwoPimplesWithinOneAndAHalfSeconds) {
    pickUp(300);
    wait(1.6);  // the request voice's gate
    const std::size_t from = mark();
    touchPimple(0);
    wait(0.3);
    // Comes about 0.3 s after the first pimple, well inside the 1.5 s in which the pain voice
    // stays quiet. The removal sound has no such limit and must play twice.
    touchPimple(1);
    // Either pain line may be drawn at random, so both files are added up.
    std::size_t pain =
        played("VOICE_ouch it hurts.mp3", from) + played("VOICE_oh thats painful.mp3", from);
    EXPECT_EQ(pain, 1u);
    EXPECT_EQ(played("SFX_pimple remove.mp3", from), 2u);
    up({50, 300});
}

class SpaBrows : public SpaTreatments {
protected:
    [[nodiscard]] Vec2 onHair(int side, int i) const {
        // The hit area is 95 design units left of and above the finger, so the finger goes 95 to
        // the right of and below the hair.
        return aimed(spa->browHairPoint[std::size_t(side)][std::size_t(i)], -95, 95);
    }
};

TEST_F(SpaBrows, HairIsPluckedAgainAfterAFifthOfASecondWhileItFades) {
    pickUp(403);
    // Side 0 is the left brow, so this point belongs to leftBrowHairs[3], which is checked further
    // down.
    const Vec2 p = onHair(0, 3);
    move(p);
    EXPECT_EQ(childrenWithImage("single-part.png"), 1u);
    // 0.1 s is inside the 0.2 s pause, so the next move makes no second hair. The further 0.12 s
    // bring the total to 0.22 s, just past it.
    wait(0.1);
    move({p.x + 0.5f, p.y});
    EXPECT_EQ(childrenWithImage("single-part.png"), 1u);
    wait(0.12);
    move(p);
    EXPECT_EQ(childrenWithImage("single-part.png"), 2u);
    EXPECT_GT(spa->leftBrowHairs[3]->getOpacity(), 0) << "still fading";
    wait(1.5);
    EXPECT_EQ(childrenWithImage("single-part.png"), 0u) << "fallen hairs go once unseen";
    up(p);
}

TEST_F(SpaBrows, AllHairsGiveTheBrowRewardOnceEvenWhenTheFingerMovedAway) {
    pickUp(403);
    const std::size_t from = mark();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < SpaView::kBrowHairs; ++i) {
            move(onHair(side, i));
            // Longer than the 0.2 s pause between two plucks, so each hair is taken by its own
            // move.
            wait(0.25);
        }
    }
    // The last hair began to fade after the last move over it; the next move anywhere counts.
    move({50, 300});
    EXPECT_TRUE(spa->stepDone[6]);
    // These moves go on for 1.5 s after completion. Each could find all hairs gone again, yet the
    // reward must stay at one.
    for (int i = 0; i < 5; ++i) {
        wait(0.3);
        move({50.0f + float(i), 300});
    }
    wait(0.6);
    EXPECT_EQ(rewards(from), 1u);
    up({50, 300});
}

TEST_F(SpaTreatments, DotSpongeTakes51MovesPerPatch) {
    pickUp(501);
    // Copied before any rubbing, because a patch that is rubbed away is parked off screen and its
    // position could no longer be used as a target.
    const Vec2 left = spa->leftDots->getPosition(), right = spa->rightDots->getPosition();
    // The sponge's own box rubs, and it follows the finger after each move's step: the first
    // move there only brings it.
    move(left);
    // Each move takes 5 from the level, so 5 is left after 50 moves and the 51st below brings it
    // to 0.
    for (int i = 0; i < 50; ++i) move({left.x + float(i % 2), left.y});
    EXPECT_EQ(spa->leftDotsLevel, 5);
    move(left);
    EXPECT_EQ(spa->leftDotsLevel, 0);
    EXPECT_FALSE(spa->stepDone[2]);
    const std::size_t from = mark();
    move(right);
    // One patch alone does not finish the step. The right one needs its 51 moves too, after the
    // move that brings the sponge there.
    for (int i = 0; i < 51; ++i) move({right.x + float(i % 2), right.y});
    EXPECT_TRUE(spa->stepDone[2]);
    EXPECT_EQ(rewards(from), 1u);
    EXPECT_TRUE(spa->leftDots->getPosition() == SpaView::offScreenPoint());
    up(right);
}

// One run of a tool that works by time: the tool, the step it completes, and whether it stays long
// enough to do so.
struct Timed {
    int code;
    int step;
    double holdFor;  // seconds the finger stays after the first contact
    bool completes;
};
[[maybe_unused]] void PrintTo(const Timed& c, std::ostream* os) {
    *os << c.code << " held " << c.holdFor << " s";
}

class SpaTimed : public SpaTreatments, public ::testing::WithParamInterface<Timed> {};

TEST_P(SpaTimed, CompletesAfterThreeSecondsUnlessPutBackEarlier) {
    const Timed& c = GetParam();
    pickUp(c.code);
    // The steamer (301) is aimed at the cream mask and the talc (503) at the blackheads.
    const Vec2 target =
        c.code == 301 ? spa->cucumberCreamMask->getPosition() : spa->blackheads->getPosition();
    move(target);  // brings the held tool there
    move(target);
    // Contact shuts the gate while the three seconds run. This also proves that contact was made
    // before the timed wait begins.
    EXPECT_FALSE(spa->effectGate);
    wait(c.holdFor);
    up(target);
    // Long enough that a timer left running after an early release would show: 2.0 + 3.5 = 5.5 s
    // is well past the 3 s.
    wait(3.5);
    EXPECT_EQ(spa->stepDone[std::size_t(c.step)], c.completes);
    EXPECT_TRUE(spa->effectGate) << "reopened for the next try";
}

// Each tool is tried on both sides of the limit, held for 3.1 s and for 2.0 s.
INSTANTIATE_TEST_SUITE_P(SteamAndTalc, SpaTimed,
                         ::testing::Values(Timed{301, 4, 3.1, true}, Timed{301, 4, 2.0, false},
                                           Timed{503, 7, 3.1, true}, Timed{503, 7, 2.0, false}),
                         [](const auto& info) {
                             return std::string(info.param.code == 301 ? "steam" : "talc") +
                                    (info.param.completes ? "Completes" : "PutBackEarly");
                         });

TEST_F(SpaTreatments, SteamMachineSoundsOnlyWhileTheSteamerIsHeldPastOneSecond) {
    goToPage(3);
    wait(0.7);
    std::size_t from = mark();
    down(toolCentre(301));
    frames(1);
    // A drag of 20 design units upwards lifts the steamer at once, without the one-second press,
    // so the time it is held starts here.
    move({toolCentre(301).x, toolCentre(301).y + 20 * POSY()});  // drag pick-up
    ASSERT_TRUE(spa->isHeld(301));
    // Released after 0.8 s, before the machine's one-second delay is over. The two seconds that
    // follow show that the pending start was dropped.
    wait(0.8);
    up({150, 300});
    wait(2);
    EXPECT_EQ(played("SFX_Steam mashine.mp3", from), 0u);

    wait(0.7);
    from = mark();
    pickUp(301);  // held from 1 s after the touch-down; the machine starts 1 s later
    // pickUp() returns about 0.05 s after the lift, so the steamer is held for some 2.65 s in all,
    // enough for two plays and not for a third.
    wait(2.6);
    EXPECT_EQ(played("SFX_Steam mashine.mp3", from), 2u);
    up({150, 300});
    // Long enough for further plays to be heard if the release had not ended the repetition.
    wait(3);
    EXPECT_EQ(played("SFX_Steam mashine.mp3", from), 2u);
}

TEST_F(SpaTreatments, SlicesLandOnTheEyesAndTheShowerWashesThemOffWithTheFreshReward) {
    for (int code : {204, 205}) {
        pickUp(code);
        const Vec2 eye = spa->faceCucumberPoint[code == 204 ? 0 : 1];
        // The slice is first brought over the eye and then released there, as the place of release
        // decides whether it stays on the face.
        move(eye);
        up(eye);
    }
    EXPECT_EQ(spa->faceCucumber[0]->getOpacity(), 255);
    EXPECT_EQ(spa->faceCucumber[1]->getOpacity(), 255);
    EXPECT_FALSE(spa->eyesOpen());
    // The request to wash comes once for the pair, not once for each slice.
    EXPECT_EQ(played("VOICE_wash iit with the shower.mp3"), 1u);
    pickUp(202);
    const std::size_t from = mark();
    // The water on a slice: finger 150 design units below it.
    move({spa->faceCucumberPoint[0].x, spa->faceCucumberPoint[0].y - 150 * POSY()});
    EXPECT_EQ(played("VOICE_feeling fresh.mp3", from), 1u);
    EXPECT_TRUE(spa->stepDone[1]);
    frames(1);
    // One point further the water is still on the slice, and the voice must not play again.
    move({spa->faceCucumberPoint[0].x + 1, spa->faceCucumberPoint[0].y - 150 * POSY()});
    EXPECT_EQ(played("VOICE_feeling fresh.mp3", from), 1u);
    wait(1.0);
    EXPECT_EQ(spa->faceCucumber[0]->getOpacity(), 0) << "washed back to the plate";
    EXPECT_TRUE(spa->leftCucumberFree);
    up({150, 300});
}

TEST_F(SpaTreatments, SliceDroppedOffTheEyesReopensThemAndBlinks) {
    pickUp(204);
    move({60, 300});
    // Released well away from the eye, so the slice goes back to the shelf and counts as free
    // again.
    up({60, 300});
    EXPECT_TRUE(spa->leftCucumberFree);
    EXPECT_TRUE(spa->eyesOpen());
    EXPECT_GT(spa->closedEyes->getNumberOfRunningActions(), 0u) << "the blink loop runs again";
}

TEST_F(SpaTreatments, BothEyeMasksTakeTheDarkCircles) {
    for (int code : {401, 402}) {
        pickUp(code);
        // Code 401 belongs to the left eye, index 0, and 402 to the right eye, index 1.
        const Vec2 eye = spa->faceEyeMaskPoint[code == 401 ? 0 : 1];
        move(eye);
        up(eye);
    }
    EXPECT_TRUE(spa->stepDone[3]);
    // The step is done at once with the second mask, while the circles' fade and the masks' return
    // need about a second more.
    wait(1.1);
    EXPECT_EQ(spa->leftDarkCircle->getOpacity(), 0);
    EXPECT_TRUE(spa->eyesOpen());
    EXPECT_EQ(spa->shelfTool(401)->getOpacity(), 255) << "back on the plate";
    EXPECT_TRUE(spa->leftMaskFree);
}

TEST_F(SpaTreatments, SlicesOnTheEyesLeaveThemWhenTheShelfTurns) {
    for (int code : {204, 205}) {
        pickUp(code);
        const Vec2 eye = spa->faceCucumberPoint[code == 204 ? 0 : 1];
        move(eye);
        up(eye);
    }
    // Turning to another page must clear the face. The shelf slice stays hidden meanwhile, since
    // its page is not the one on show.
    goToPage(3);
    EXPECT_EQ(spa->faceCucumber[0]->getOpacity(), 0);
    EXPECT_EQ(spa->shelfTool(204)->getOpacity(), 0) << "hidden until page 2 shows again";
    goToPage(2);
    EXPECT_EQ(spa->shelfTool(204)->getOpacity(), 255);
    EXPECT_TRUE(spa->leftCucumberFree && spa->rightCucumberFree);
}

}  // namespace
