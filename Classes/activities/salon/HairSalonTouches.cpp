// The salon's touch dispatch: a touch starts the dryer's flutter, each accepted move runs the
// chosen tool's step and, when due, its voice and loop; the lift ends the flutter and turns a
// page, chooses an item or releases the tool in use.
#include "Classes/activities/salon/HairSalon.h"

#include "Classes/activities/salon/HairSalonCommon.h"
#include "Classes/activities/salon/HairSalonShelf.h"
#include "engine/core/Log.h"
#include "engine/core/Touch.h"

using namespace tiplow;
using namespace salon;

void HairSalon::onTouchesBegan(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    const Vec2 p = convertTouchToNodeSpace(*touches[0]);
    // touchStart keeps this point for the whole stroke, as turnAlongDrag needs, while
    // lastMovePoint advances with each accepted move.
    touchStart = lastMovePoint = p;
    if (dryerOn) startFlutter();
    if (combOn) probe->setPosition(p);
}

void HairSalon::onTouchesMoved(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    const Vec2 p = convertTouchToNodeSpace(*touches[0]);
    // Distance is measured from the last accepted point, so slow drags still add up: three steps
    // of 4 in a line are refused at 4 and 8 and accepted at 12.
    if (lastMovePoint.distance(p) < 10) return;
    lastMovePoint = p;

    // The first row with its flag set wins and ends the search. If no flag is set, toolUsed is
    // untouched and the lift can still count as a tap.
    for (int k = 0; k < kDispatchCount; ++k) {
        const ToolRow& row = kDispatch[k];
        if (!(this->*row.flag)) continue;
        if (row.step) {
            (this->*row.step)(p);
        } else {
            dryerStep(p);
        }
        toolUsed = true;
        // Sounds start with the first step after they were armed, not with every move;
        // releaseTools arms them again.
        if (soundStart) {
            startToolSounds(k);
            soundStart = false;
        }
        break;
    }
    // Once a tool has worked, the hint stays off until ResetAllFlag allows it again at the next
    // choice.
    if (toolUsed) {
        hintAllowed = false;
        hideHintHand();
    }
}

// The voice may be null and is tested; the loop is not, so each row must name one. The loop's id
// is kept so onExit can stop that sound alone.
void HairSalon::startToolSounds(int dispatchIndex) {
    const ToolRow& row = kDispatch[dispatchIndex];
    if (row.voice && !row.voiceAfterLoop) sound().playEffect(row.voice, false);
    toolLoopId_ = sound().playEffect(row.loop, true);
    if (row.voice && row.voiceAfterLoop) sound().playEffect(row.voice, false);
}

void HairSalon::onTouchesEnded(const TouchSet& touches) { endTouch(touches); }

void HairSalon::onTouchesCancelled(const TouchSet& touches) { endTouch(touches); }

// Lift and cancel end the same way. After a stroke toolUsed is set, takesTap refuses everything
// and control falls through to releaseTools; a tap on empty space ends there too.
void HairSalon::endTouch(const TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    const Vec2 p = convertTouchToNodeSpace(*touches[0]);
    soundStart = false;
    logf("ccp(%0.2f*POSX, %0.2f*POSY);", double(p.x), double(p.y));
    // Stops every action on the strands, which ends the dryer's flutter wherever it stood.
    for (std::size_t j = 0; j < PositionsBackHair.size(); ++j) BackHair[j]->stopAllActions();
    for (std::size_t i = 0; i < PositionsFrontHair.size(); ++i) FrontHair[i]->stopAllActions();

    if (takesTap(nextButton, p) && page <= 5) {
        turnPage(+1);
    } else if (takesTap(prevButton, p) && page > 1) {
        turnPage(-1);
    } else {
        // Zero means nothing was hit, which is why places and bottles count from 1. Both searches
        // stop at the first hit, and bottles are searched only when no tool took the tap.
        int place = 0;
        for (int i = 0; i < kPlaces && !place; ++i)
            if (takesTap(tools[i], p)) place = i + 1;
        int bottle = 0;
        for (int i = 0; i < kPlaces && !place && !bottle; ++i)
            if (takesTap(bottleTint[i], p)) bottle = i + 1;
        if (place) {
            choosePlace(place);
        } else if (bottle) {
            chooseBottle(bottle);
        } else {
            releaseTools();
            // A release changes no choice and no page, so the shadows need no new check.
            return;
        }
    }
    Check_Shadow();
}

void HairSalon::onExit() {
    // Stopping by id: stopping every effect would also cut the next scene's first voice.
    if (toolLoopId_ != 0) sound().stopEffect(toolLoopId_);
    // Zero marks that no loop is held, so a second exit wouldn't stop a sound by an old id.
    toolLoopId_ = 0;
    Layer::onExit();
}
