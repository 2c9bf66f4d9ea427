// The spa's look-ups (which tool a touch is on, where its parts are, whether it is held) and
// the small helpers the touch routing and the treatments share: timers, eyes, tool sound, hop.
#include "Classes/activities/spa/SpaShared.h"
#include "Classes/activities/spa/SpaTool.h"
#include "Classes/activities/spa/SpaView.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"

using namespace tiplow;

// --- look-ups ----------------------------------------------------------------------------------

int SpaView::touchCode() const {
    return toolIndex == 0 ? 0 : touchPage * 100 + toolIndex - 1;
}

Sprite* SpaView::shelfTool(int code) const {
    const int page = code / 100;
    if (page < 1 || page > kPages || !pageLayer[std::size_t(page - 1)]) return nullptr;
    return dynamic_cast<Sprite*>(pageLayer[std::size_t(page - 1)]->getChildByTag(code));
}

Sprite* SpaView::heldCopy(int code) const {
    auto it = heldCopies_.find(code);
    return it == heldCopies_.end() ? nullptr : it->second;
}

bool SpaView::isHeld(int code) const {
    const Sprite* tool = shelfTool(code);
    return tool && tool->getPosition() == offScreenPoint();
}

bool SpaView::isTapTool(int code) {
    const SpaTool* row = toolRow(code);
    return row && row->grip == SpaTool::Grip::Tap;
}

bool SpaView::eyesOpen() const {
    return closedEyes->getOpacity() == 0 && openEyes->getOpacity() == 255;
}

bool SpaView::anythingOnTheEyes() const {
    return faceCucumber[0]->getOpacity() == 255 || faceCucumber[1]->getOpacity() == 255 ||
           faceEyeMask[0]->getOpacity() == 255 || faceEyeMask[1]->getOpacity() == 255;
}

Rect SpaView::faceRect() const {
    const Vec2 corner = design(322, 498);
    return {corner.x, corner.y, 200, 300};
}

// --- helpers -----------------------------------------------------------------------------------

void SpaView::after(double seconds, void (SpaView::*fn)()) {
    runAction(Sequence::create(
                  {DelayTime::create(seconds), CallFunc::create([this, fn] { (this->*fn)(); })})
                  .get());
}

void SpaView::armOnce(const char* key, float seconds, void (SpaView::*fn)()) {
    scheduleOnce(
        key, [this, fn](float) { (this->*fn)(); }, seconds);
}

void SpaView::startIdleVoice() {
    schedule(
        "scheduleSounds", [this](float) { scheduleSounds(); }, 20.0f);
}

void SpaView::stopIdleVoice() {
    unschedule("scheduleSounds");
}

void SpaView::openTheEyes() {
    closedEyes->setOpacity(0);
    openEyes->setOpacity(255);
}

void SpaView::closeTheEyes() {
    closedEyes->setOpacity(255);
    openEyes->setOpacity(0);
}

void SpaView::stopBlink() {
    closedEyes->stopAllActions();
    openEyes->stopAllActions();
}

// A stopped id is forgotten: there is nothing left to stop, and a later stop must not hit
// whatever the engine plays next.
void SpaView::stopToolSound() {
    if (toolSoundId != 0) spa::sound().stopEffect(toolSoundId);
    toolSoundId = 0;
    toolSoundLoops_ = false;
}

void SpaView::placeHitArea(Vec2 offset) {
    hitArea->setPosition(touchPoint + offset);
}

void SpaView::hop(int code) {
    Sprite* tool = shelfTool(code);
    if (!tool) return;
    const int page = code / 100, index = code % 100;
    // A hop still in the air would otherwise become the next hop's ground.
    tool->stopActionByTag(spa::kHopTag);
    if (index < toolCount[std::size_t(page - 1)])
        tool->setPosition(toolHome[std::size_t(page - 1)][std::size_t(index)]);
    RefPtr<Action> jump = JumpBy::create(0.5, {0, 0}, 15, 1);
    jump->setTag(spa::kHopTag);
    tool->runAction(jump.get());
}
