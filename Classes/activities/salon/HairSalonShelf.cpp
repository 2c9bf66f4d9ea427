// The salon's shelf at work: the reset before every choice, shadows, pages and the next and
// previous buttons, choosing a tool or a bottle, and the release that parks the tools in use.
// What sits where is data, in HairSalonShelf.h.
#include "Classes/activities/salon/HairSalonShelf.h"

#include "Classes/activities/salon/HairSalonCommon.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;
using namespace salon;

namespace {

// Far window point for the probe, the sprite the cutting tools and the comb place at the touch.
constexpr Vec2 kProbePark{454564, 5454};
constexpr const char* kTapSound = "tap button.mp3";
constexpr float kHangRise = 35;  // design points above its home where a chosen hanging tool waits

}  // namespace

// Moves only the working sprites and leaves the choice flags alone, so releaseTools can call it
// and keep the tool chosen. ResetAllFlag calls it as well and clears the flags itself.
void HairSalon::parkToolsInUse() {
    shampooHand->setPosition(kHandPark);
    faceTowel->setPosition(kTowelPark);
    showerHead->setPosition(kShowerHeadPark);
    showerSpray->setPosition(kShowerSprayPark);
    dryerAir->setPosition(kDryerPark);
    oilSparkle->setPosition(kOilPark);
}

// Returns the shelf to rest before a new choice. Actions stop before positions are set, or an
// unfinished lift would pull an item off its home again. Stopping them also brings the running
// action counts to zero, which takesTap and Check_Shadow read as "not chosen". It doesn't clear
// toolUsed; releaseTools does.
void HairSalon::ResetAllFlag() {
    sound().stopAllEffects();
    hideHintHand();
    hintAllowed = true;
    parkToolsInUse();
    for (Sprite* tool : tools) {
        tool->stopAllActions();
        tool->setRotation(0);
    }
    for (int i = 0; i < kPlaces; ++i) {
        bottleTint[i]->stopAllActions();
        bottleCover[i]->stopAllActions();
    }
    for (int i = 0; i < kPlaces; ++i) {
        const Place& place = kShelf[i];
        tools[i]->setPosition(designPoint(place.home.x, place.home.y));
        tools[i]->setRotation(0);
        // A chosen item may still have the (0.5, 0.3) anchor, and its position is measured from
        // the anchor, so the centre must be restored for the item to sit on its home. Hanging
        // tools never left their own anchor.
        if (!place.hangs) tools[i]->setAnchorPoint({0.5f, 0.5f});
        const Vec2 home = designPoint(kBottleX[i % 6], kBottleY);
        for (Sprite* part : {bottleTint[i], bottleCover[i]}) {
            part->setPosition(home);
            part->setRotation(0);
            part->setAnchorPoint({0.5f, 0.5f});
        }
    }
    // Shadows are placed from the items' current positions, so this loop has to follow the one
    // that sends the items home.
    for (int i = 0; i < kPlaces; ++i) {
        const Vec2 t = tools[i]->getPosition();
        toolShadows[i]->setPosition(t.x, t.y - tools[i]->getContentSize().height / 2);
        const Vec2 c = bottleCover[i]->getPosition();
        bottleShadows[i]->setPosition(c.x, c.y - bottleCover[i]->getContentSize().height / 2);
    }
    // The dispatch table is walked rather than the shelf because it also holds colourOn, which
    // belongs to no shelf place.
    for (const ToolRow& row : kDispatch) this->*row.flag = false;
}

// A chosen item swings without end, so its action count stays above zero and its shadow stays
// hidden. Items of other pages are invisible and lose theirs the same way.
void HairSalon::Check_Shadow() {
    for (int i = 0; i < kPlaces; ++i) {
        toolShadows[i]->setVisible(tools[i]->isVisible() && tools[i]->getNumberOfRunningActions() == 0);
        bottleShadows[i]->setVisible(bottleTint[i]->isVisible() &&
                                     bottleTint[i]->getNumberOfRunningActions() == 0);
    }
}

// The endless swing is also the mark of a chosen item: takesTap refuses an item with running
// actions. Lowering the anchor from 0.5 to 0.3 while the position stays put raises the picture by
// a fifth of its height, on top of the one-point move.
void HairSalon::chooseLook(Sprite* item) {
    item->runAction(RepeatForever::create(
        Sequence::create({RotateTo::create(1, -10), RotateTo::create(1, 10)}).get()));
    const Vec2 at = item->getPosition();
    item->runAction(MoveTo::create(0.3, {at.x, at.y + 1 * POSY()}));
    item->setAnchorPoint({0.5f, 0.3f});
}

// Page and item numbers count from 1 and the arrays from 0: page 3 lists items 7, 8 and 12, which
// are tools[6], tools[7] and tools[11]. Shadows are left to Check_Shadow.
void HairSalon::showPage(int pageNo, bool visible) {
    const Page& contents = kPageContents[pageNo - 1];
    for (int k = 0; k < contents.count; ++k) {
        const int n = contents.items[k] - 1;
        if (contents.bottles) {
            bottleTint[n]->setVisible(visible);
            bottleCover[n]->setVisible(visible);
        } else {
            tools[n]->setVisible(visible);
        }
    }
}

// Chooses the first item of the current page without clearing an earlier choice, so the caller
// must have run ResetAllFlag. A bottle is two sprites that must swing together, and its colour is
// read from the tint sprite.
void HairSalon::choosePageDefault() {
    const Page& contents = kPageContents[page - 1];
    const int n = contents.items[0] - 1;
    if (contents.bottles) {
        chooseLook(bottleTint[n]);
        chooseLook(bottleCover[n]);
        const Color3B c = bottleTint[n]->getColor();
        selectedColour = {c.r, c.g, c.b};
        colourOn = true;
    } else {
        chooseLook(tools[n]);
        this->*kShelf[n].flag = true;
    }
}

// The button shrinks to nine tenths and returns, 0.3 s in all. During that time it has a running
// action, so takesTap ignores further taps on it.
void HairSalon::pulse(Sprite* button) {
    const float S = meanFactor();
    button->runAction(Sequence::create({ScaleTo::create(0.15, 0.9f * S), ScaleTo::create(0.15, S)}).get());
}

// The old page is hidden before the number changes and the new one shown after it;
// choosePageDefault reads the new number. The range isn't checked here: endTouch asks for +1 only
// up to page 5 and for -1 only above page 1. The opposite button is shown each time, then the ends
// hide theirs: going from page 2 to 1 hides the previous button.
void HairSalon::turnPage(int delta) {
    ResetAllFlag();
    sound().playEffect(kTapSound, false);
    pulse(delta > 0 ? nextButton : prevButton);
    (delta > 0 ? prevButton : nextButton)->setVisible(true);
    showPage(page, false);
    page += delta;
    showPage(page, true);
    choosePageDefault();
    if (page == kPages) nextButton->setVisible(false);
    if (page == 1) prevButton->setVisible(false);
}

// While toolUsed is set nothing takes a tap, so lifting the finger over a button at the end of a
// stroke doesn't press it.
bool HairSalon::takesTap(const Sprite* item, Vec2 p) const {
    return item->getBoundingBox().containsPoint(p) && item->getNumberOfRunningActions() == 0 &&
           item->isVisible() && !toolUsed;
}

// Takes a place number from 1. The reset comes first because it clears every choice flag,
// including the one set just below.
void HairSalon::choosePlace(int place) {
    ResetAllFlag();
    sound().playEffect(kTapSound, false);
    const int n = place - 1;
    this->*kShelf[n].flag = true;
    Sprite* tool = tools[n];
    tool->runAction(RepeatForever::create(
        Sequence::create({RotateTo::create(1, -10), RotateTo::create(1, 10)}).get()));
    tool->setRotation(0);
    const Vec2 at = tool->getPosition();
    const Vec2 lift{at.x, at.y + 1 * POSY()};
    // The resting height is worked out from the home, not from the lifted position: the shower at
    // design height 126 ends at 161. Its two moves run one after the other, 0.3 s each.
    if (kShelf[n].hangs) {
        const Vec2 home = designPoint(kShelf[n].home.x, kShelf[n].home.y);
        const Vec2 hung{home.x, home.y + kHangRise * POSY()};
        tool->runAction(Sequence::create({MoveTo::create(0.3, lift), MoveTo::create(0.3, hung)}).get());
    } else {
        tool->runAction(MoveTo::create(0.3, lift));
        tool->setAnchorPoint({0.5f, 0.3f});
    }
    toolShadows[n]->setVisible(false);
}

// All bottles share the one flag colourOn; which of them was chosen is carried only by
// selectedColour. Unlike chooseLook, no move is run here, so only the anchor change raises the
// bottle.
void HairSalon::chooseBottle(int bottle) {
    ResetAllFlag();
    sound().playEffect(kTapSound, false);
    colourOn = true;
    const int n = bottle - 1;
    for (Sprite* part : {bottleTint[n], bottleCover[n]}) {
        part->runAction(RepeatForever::create(
            Sequence::create({RotateTo::create(1, -10), RotateTo::create(1, 10)}).get()));
        part->setRotation(0);
        part->setAnchorPoint({0.5f, 0.3f});
    }
    const Color3B c = bottleTint[n]->getColor();
    selectedColour = {c.r, c.g, c.b};
    bottleShadows[n]->setVisible(false);
}

// Ends a stroke but keeps the choice: the flag stays set, so the next drag goes on with the same
// tool. Clearing toolUsed lets buttons and items take taps again, and soundStart arms the tool's
// sounds for the next accepted move.
void HairSalon::releaseTools() {
    parkToolsInUse();
    toolUsed = false;
    soundStart = true;
    sound().stopAllEffects();
    probe->setScale(meanFactor());
    probe->setPosition(kProbePark);
}
