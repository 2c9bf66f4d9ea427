// The spa's touch routing: the three touch handlers, the hit test on the shelf, tap feedback,
// pick-up and put-back. What differs from tool to tool is read from its row of the tool table
// (SpaTools.cpp), and its treatment acts through the row's hooks (treatments/).
#include <algorithm>

#include "Classes/activities/spa/SpaShared.h"
#include "Classes/activities/spa/SpaTool.h"
#include "Classes/activities/spa/SpaView.h"
#include "Classes/common/Globals.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/panels/MyScroll.h"
#include "engine/core/Action.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;
using spa::kClick;
using spa::kPutBackTag;
using spa::sound;

namespace {

// Runs the row's hook, if it has one, with the row's code.
void run(SpaView& spa, const SpaTool* row, SpaTool::Hook SpaTool::*hook) {
    // Does nothing for a null row or a null hook, so callers can pass toolRow(touchCode()) even
    // when no tool was hit: the code is then 0, which no row has.
    if (row && row->*hook) (spa.*(row->*hook))(row->code);
}

}  // namespace

// --- touches -----------------------------------------------------------------------------------

void SpaView::onTouchesBegan(const TouchSet& touches) {
    // Only the first touch of a set counts. touchLive_ is set once it is known to exist, and moves
    // and ends are ignored without it.
    if (touches.empty() || !touches[0]) return;
    touchLive_ = true;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    stopIdleVoice();
    touchStart = touchPoint;

    // Cleared before the early return below, so a touch that hits nothing cannot act on the
    // previous touch's tool.
    pickArmed = true;
    heldTool = nullptr;
    pickedThisTouch = false;
    toolIndex = 0;
    touchPage = 0;
    ResetPage();

    // A page outside the shelf (none published yet) has no tools to hit.
    if (!flagTouch || Which_Page1 < 1 || Which_Page1 > kPages) return;
    const int page = Which_Page1;
    const int tools = std::min(int(pageLayer[std::size_t(page - 1)]->getChildrenCount()),
                               toolCount[std::size_t(page - 1)]);
    for (int c = 0; c < tools; ++c) {
        if (!toolRect[std::size_t(page - 1)][std::size_t(c)].containsPoint(touchPoint)) continue;
        // Overlapping tools (slices on their plate) each react; the last one hit is the touch's.
        toolIndex = c + 1;
        // Fixed for the rest of the touch, so touchCode() names the same tool even if the shelf
        // turns. The third tool of page 2 has c = 2 and toolIndex 3, giving 2 * 100 + 3 - 1 = 202.
        touchPage = page;
        const int code = touchCode();
        if (isTapTool(code)) {
            BeganAction();
        } else {
            // Any move unschedules this, so the timed lift needs a finger that stays still; a
            // moving one lifts by the upward drag in onTouchesMoved().
            armOnce("getSpriteOnPoint", 1.0f, &SpaView::getSpriteOnPoint);
            run(*this, toolRow(code), &SpaTool::onDown);
        }
        // While this is false, a new touch stops before the hit test. endTouch() arms setTouch()
        // 0.6 s after a touch that hit a tool.
        flagTouch = false;
    }
}

void SpaView::onTouchesMoved(const TouchSet& touches) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    stopIdleVoice();
    unschedule("getSpriteOnPoint");

    const int code = touchCode();
    // Lifts once the finger has risen more than 10 design units while within half the image's
    // unscaled width of the tool's x. For a width of 100 at x 200, that is strictly between 150
    // and 250. getSpriteOnPoint() clears pickArmed, so a touch lifts its tool once.
    if (toolIndex != 0 && pickArmed && !isTapTool(code)) {
        if (const Sprite* tool = shelfTool(code)) {
            const float half = tool->getContentSize().width / 2;
            const float x = tool->getPositionX();
            if (touchPoint.x > x - half && touchPoint.x < x + half &&
                touchPoint.y - touchStart.y > 10 * POSY())
                getSpriteOnPoint();
        }
    }

    // Runs before the held copy follows, so an onMove hook sees the new touchPoint but the copy's
    // previous position. It also runs when nothing has been lifted.
    MovedAction();

    if (heldTool) {
        const SpaTool* row = toolRow(code);
        const float top = row ? row->carryTop * POSY() : 0;
        if (row && row->carryTop > 0 && touchPoint.y > top) {
            // Only the height is capped: with carryTop 680 and POSY() at 1, a finger at y 750
            // leaves the copy at 680 while its x still follows.
            heldTool->setPosition(touchPoint.x, top);
        } else {
            heldTool->setPosition(touchPoint);
        }
    }
}

void SpaView::onTouchesEnded(const TouchSet& touches) {
    endTouch(touches, false);
}

void SpaView::onTouchesCancelled(const TouchSet& touches) {
    endTouch(touches, true);
}

void SpaView::endTouch(const TouchSet& touches, bool cancelled) {
    if (touches.empty() || !touches[0] || !touchLive_) return;
    // Cleared at once, so a second end or cancel for the same touch does nothing.
    touchLive_ = false;
    touchPoint = convertTouchToNodeSpace(*touches[0]);
    unschedule("getSpriteOnPoint");
    stopSteamSound();

    // Undoes the detach made by getSpriteOnPoint(), after a cancel as well as a normal end.
    if (shelfTouchesOff) {
        scroll->attachTouches();
        shelfTouchesOff = false;
    }
    // A cancel is no tap: the finger was taken away, not lifted on the tool.
    if (!cancelled && touchStart.x - touchPoint.x < 30 && !pickedThisTouch) EndedAction();
    pickedThisTouch = true;
    // The put-back comes first and only starts actions, so onRelease still finds the copy where it
    // was let go. heldTool is cleared last, after both have run.
    if (heldTool) {
        putSpriteFromPoint();
        EndedActionCompletion();
        heldTool = nullptr;
    }
    if (toolIndex != 0) {
        const SpaTool* row = toolRow(touchCode());
        // The eyes stay shut while a slice or mask lies on either of them, whichever tool was
        // used.
        if (!(row && row->keepsEyes) && !anythingOnTheEyes()) openTheEyes();
        armOnce("setTouch", 0.6f, &SpaView::setTouch);
    }
    hitArea->setPosition(offScreenPoint());
    for (ParticleSystem* p : {showerSpray, steamCloud, dotFoam, talcDust})
        p->setPosition(offScreenPoint());
    startIdleVoice();

    openMenuPanelWhenDone();

    if (touchPoint.y < 211 * POSY()) {
        // A finger lifted on the shelf wipes the creams off; what was achieved stays achieved.
        blackheadCreamMask->setOpacity(0);
        cucumberCreamMask->setOpacity(0);
        // Reset together with the opacities, so the levels agree with what the face shows.
        blackheadCreamLevel = cucumberCreamLevel = 0;
    }
}

void SpaView::BeganAction() {
    const int code = touchCode();
    const SpaTool* row = toolRow(code);
    if (!row || !row->flashes) return;
    if (Sprite* bottle = shelfTool(code)) {
        bottle->setOpacity(150);
        bottle->runAction(FadeTo::create(1.0, 255));
    }
    sound().playEffect(kClick, false);
}

// Called by endTouch() when the touch was not cancelled, lifted nothing and did not end 30 or more
// to the left of its start: going from x 400 to 365 is no tap.
void SpaView::EndedAction() {
    if (toolIndex == 0) return;
    const int code = touchCode();
    const SpaTool* row = toolRow(code);
    if (!row) return;
    // A mask not at full opacity on the shelf gives no feedback at all: the return skips the click
    // and the onTap hook too.
    if (row->hopsWhenShown) {
        const Sprite* tool = shelfTool(code);
        if (!tool || tool->getOpacity() != 255) return;
    }
    // The tool that hops need not be the one tapped: bottle 100 makes its brush, 101, hop.
    if (row->hops != 0) hop(row->hops);
    if (row->tapClicks) sound().playEffect(kClick, false);
    run(*this, row, &SpaTool::onTap);
}

// --- pick-up and put-back ----------------------------------------------------------------------

void SpaView::getSpriteOnPoint() {
    const int code = touchCode();
    const SpaTool* row = toolRow(code);
    Sprite* tool = shelfTool(code);
    Sprite* copy = heldCopy(code);
    if (!row || !tool || !copy || isTapTool(code)) return;

    // Set before anything moves: with pickArmed false a later drag cannot lift again, and
    // pickedThisTouch keeps the end of this touch from counting as a tap.
    pickedThisTouch = shelfTouchesOff = voiceGate = true;
    heldTool = nullptr;
    pickArmed = false;
    scroll->detachTouches();

    if (row->closesEyes) stopBlink();
    showMenuPanel(false);
    // A put-back still running from the last use would send the tool home and the copy off screen
    // in the middle of this hold.
    tool->stopActionByTag(kPutBackTag);
    copy->stopActionByTag(kPutBackTag);
    sound().playEffect(row->pickSound, false);
    // This position is the mark isHeld() tests for.
    tool->setPosition(offScreenPoint());
    copy->setPosition(touchPoint);
    // Set before the pick-up hook runs, so the hook already finds the copy in place.
    heldTool = copy;

    run(*this, row, &SpaTool::onPickUp);
    if (row->closesEyes) closeTheEyes();
}

void SpaView::putSpriteFromPoint() {
    const int code = touchCode();
    const SpaTool* row = toolRow(code);
    Sprite* tool = shelfTool(code);
    Sprite* copy = heldCopy(code);
    if (!row || !tool || !copy || isTapTool(code)) return;
    const int page = code / 100, index = code % 100;
    if (index >= toolCount[std::size_t(page - 1)]) return;

    showMenuPanel(true);
    if (row->closesEyes) Expression();

    // Its own home, whatever page the shelf shows by now.
    const Vec2 home = toolHome[std::size_t(page - 1)][std::size_t(index)];
    tool->stopActionByTag(kPutBackTag);
    copy->stopActionByTag(kPutBackTag);
    // Timed to match the copy's glide: both take 0.3 s, so the shelf tool reappears as the copy
    // arrives and leaves the screen. The shared tag lets a new pick-up stop both.
    RefPtr<Action> wait = Sequence::create({DelayTime::create(0.3), spa::place(tool, home)});
    wait->setTag(kPutBackTag);
    tool->runAction(wait.get());
    RefPtr<Action> glide =
        Sequence::create({MoveTo::create(0.3, home), spa::place(copy, offScreenPoint())});
    glide->setTag(kPutBackTag);
    copy->runAction(glide.get());

    run(*this, row, &SpaTool::onPutBack);
}

// --- the treatments' two entry points ----------------------------------------------------------

void SpaView::MovedAction() {
    run(*this, toolRow(touchCode()), &SpaTool::onMove);
    // Goes by the page the shelf shows now, whereas EndedActionCompletion() goes by the page the
    // touch began on.
    if (Which_Page1 == 2) raiseSlicesOnEyes();
}

void SpaView::EndedActionCompletion() {
    run(*this, toolRow(touchCode()), &SpaTool::onRelease);
    // Runs after any held tool of the page is released, not just a slice: the brush, 201, has no
    // onRelease hook but still gets here.
    if (touchPage == 2) afterCucumberRelease();
    if (touchPage == 4) afterMaskRelease();
}
