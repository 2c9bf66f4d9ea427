// In-game menu panel and the order of the activities.
#include "Classes/panels/BMSMenu.h"

#include "Classes/common/ActivityRegistry.h"
#include "Classes/common/Globals.h"
#include "engine/core/IntervalSequence.h"
#include "Classes/screens/LevelScreen.h"
#include "Classes/panels/OneItemMenu.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/UserSettings.h"

using namespace tiplow;

namespace {

// Builds a gear with home, sound, previous and next buttons around it, slides them out and back,
// and turns taps into scene changes. setMenuPanel has to run first, since it creates the buttons
// and points the other methods use. Taps enter through MenuAction, which handles sound and gear at
// once but stores the other tags in lastTag_ for MenuActionAfterClick to act on 0.2 s later. The
// global whichView decides both the layout and where previous and next lead. While enabled_ is
// false taps are dropped, and closed_ tells the gear whether to unfold or fold.
constexpr const char* kOtherButton = "Other button.mp3";

SoundEngine& sound() { return Engine::get().sound(); }

RefPtr<Action> easeOutTo(double seconds, Vec2 to) {
    return EaseBackOut::create(MoveTo::create(seconds, to).get());
}

RefPtr<Action> easeInTo(double seconds, Vec2 to) {
    return EaseBackIn::create(MoveTo::create(seconds, to).get());
}

// The wait belongs to the node that runs the action, so stopAllActions on that node before the
// time is up also cancels the call.
RefPtr<Action> afterDelay(double seconds, std::function<void()> fn) {
    return Sequence::create({DelayTime::create(seconds), CallFunc::create(std::move(fn))});
}

}  // namespace

void BMSMenu::setMenuPanel() {
    // A repeated call starts from an empty panel instead of adding a second set of buttons; the
    // member pointers are all reassigned below.
    removeAllChildren();
    P0_ = plainPoint(64, 960);
    P2_ = plainPoint(64, 845);
    P4_ = plainPoint(64, 735);
    P5_ = plainPoint(64, 845);
    P6_ = plainPoint(178, 960);
    P9_ = plainPoint(178, 960);
    P11_ = plainPoint(284, 960);
    P14_ = plainPoint(64, 625);
    P15_ = plainPoint(388, 960);
    // A button the activity does not offer is moved far outside the window rather than left out,
    // so its pointers stay valid in every activity.
    const Vec2 parked = plainPoint(100000, 100000);
    const float S = meanFactor();

    auto callback = [this](MenuItem* item) { MenuAction(item); };
    struct Button {
        const char* image;
        int tag;
        float scale;
        int z;
        Menu** menu;
        MenuItem** item;
    };
    // All the buttons start stacked at P0_, with the gear at z 100 so that it covers the others.
    // Previous and next start at scale 0 and stay invisible until unfold gives them their size.
    const Button buttons[] = {
        {"menu-button.png", kHome, S, 0, &homeMenu_, &homeItem_},
        {"sound-off-button.png", kSoundOff, S, 0, &soundOffMenu_, &soundOffItem_},
        {"sound-on-button.png", kSoundOn, S, 0, &soundOnMenu_, &soundOnItem_},
        {"setting-button.png", kGear, S, 100, &gearMenu_, &gearItem_},
        {"back-button.png", kPrevious, 0, 0, &previousMenu_, &previousItem_},
        {"next-button.png", kNext, 0, 0, &nextMenu_, &nextItem_},
    };
    for (const Button& b : buttons) {
        OneItemMenu button = OneItemMenu::create(b.image, b.tag, callback);
        button.item->setScale(b.scale);
        button.menu->setPosition(P0_);
        // The panel's tree owns the menu from here, which keeps the plain pointers stored next
        // valid after the local references go.
        addChild(button.menu.get(), b.z);
        *b.menu = button.menu.get();
        *b.item = button.item;
    }
    // Exactly one of the two sound buttons shows, and it pictures the current state: the sound-on
    // button is visible while SOUND is true, and tapping it mutes.
    soundOnMenu_->setVisible(SOUND);
    soundOffMenu_->setVisible(!SOUND);

    previousMenu_->setPosition(P5_);
    nextMenu_->setPosition(P5_);
    horizontal_ = false;
    // Spa parks both walk buttons, make-up parks previous and dress-up parks next, as the walk has
    // nothing there. Dress-up also unfolds along the top edge instead of down the side.
    switch (whichView) {
        case ActivityRegistry::kSpa:
            previousMenu_->setPosition(parked);
            nextMenu_->setPosition(parked);
            break;
        case ActivityRegistry::kMakeUp:
            previousMenu_->setPosition(parked);
            nextMenu_->setPosition(P5_);
            break;
        case ActivityRegistry::kDressUp:
            nextMenu_->setPosition(parked);
            previousMenu_->setPosition(P6_);
            horizontal_ = true;
            break;
        default:  // the hair salon
            nextMenu_->setPosition(P6_);
            break;
    }
    enabled_ = true;
    closed_ = true;
    // Zero matches no button tag, so MenuActionAfterClick does nothing until a tap has been
    // stored.
    lastTag_ = 0;
}

void BMSMenu::setFlag() { enabled_ = true; }

void BMSMenu::MenuAction(MenuItem* item) {
    if (!enabled_) return;
    const float S = meanFactor();
    const int tag = item->getTag();
    switch (tag) {
        case kHome:
        case kPrevious:
        case kNext:
            if (tag == kHome) {
                lastTag_ = tag;
                sound().stopAllEffects();
            } else {
                sound().stopAllEffects();
                lastTag_ = tag;
            }
            sound().playEffect(kOtherButton, false);
            item->setOpacity(100);
            // Home fades back in; previous and next are back at full opacity at once.
            item->runAction(FadeTo::create(tag == kHome ? 0.1 : 0.0, 255));
            // The short wait lets the click sound and the dimmed button be noticed before the
            // scene is torn down.
            item->runAction(afterDelay(0.2, [this] { MenuActionAfterClick(); }));
            enabled_ = false;
            // The two-second lock outlasts the 0.2 s wait, so a second tap cannot queue another
            // scene change. If no scene change follows, the panel becomes usable again when it
            // ends.
            runAction(afterDelay(2.0, [this] { setFlag(); }));
            break;
        case kSoundOn:
            for (MenuItem* soundItem : {soundOnItem_, soundOffItem_}) {
                soundItem->setOpacity(100);
                soundItem->runAction(FadeTo::create(0.1, 255));
            }
            sound().setMusicVolume(0);
            // The next panel's setMenuPanel reads SOUND, so the choice carries over to the
            // following activity. Just the music volume is changed here.
            SOUND = false;
            soundOnMenu_->setVisible(false);
            soundOffMenu_->setVisible(true);
            break;
        case kSoundOff:
            sound().setMusicVolume(0.3f);
            SOUND = true;
            soundOnMenu_->setVisible(true);
            soundOffMenu_->setVisible(false);
            break;
        case kGear:
            // Also ends the pulse that openMenuPanel started.
            homeItem_->stopAllActions();
            sound().playEffect(kOtherButton, false);
            enabled_ = false;
            // Half a second covers the slides of unfold and fold, which take 0.4 or 0.5 s, so a
            // gear tap cannot reverse them midway.
            runAction(afterDelay(0.5, [this] { setFlag(); }));
            // The gear shrinks to 80 %, recovers, shrinks to 70 % and recovers, ending at S after
            // 0.4 s.
            gearItem_->runAction(EaseBackInOut::create(IntervalSequence::create({
                ScaleTo::create(0.1, 0.8f * S), ScaleTo::create(0.1, S),
                ScaleTo::create(0.1, 0.7f * S), ScaleTo::create(0.1, S)}).get()));
            if (closed_) {
                unfold();
            } else {
                fold();
            }
            break;
        default:
            break;
    }
}

// In the column, on a 768 x 1024 window, home goes to y 845 and sound to 735; make-up adds next at
// 625, the hair salon previous at 600 and next at 500. The dress-up row puts home, sound and
// previous at x 178, 284 and 388.
void BMSMenu::unfold() {
    closed_ = false;
    const float S = meanFactor();
    for (MenuItem* item : {homeItem_, soundOnItem_, soundOffItem_}) item->runAction(ScaleTo::create(0.4, S));
    if (horizontal_) {
        homeMenu_->runAction(easeOutTo(0.4, P9_));
        // Both sound buttons move, the hidden one too, so switching the sound later swaps them in
        // place.
        soundOnMenu_->runAction(easeOutTo(0.4, P11_));
        soundOffMenu_->runAction(easeOutTo(0.4, P11_));
        previousMenu_->runAction(easeOutTo(0.4, P15_));
        // The button was built at scale 0 and would slide out unseen without this.
        previousItem_->setScale(S);
        return;
    }
    homeMenu_->runAction(easeOutTo(0.4, P2_));
    soundOnMenu_->runAction(easeOutTo(0.4, P4_));
    soundOffMenu_->runAction(easeOutTo(0.4, P4_));
    if (whichView == ActivityRegistry::kMakeUp) {
        nextMenu_->runAction(easeOutTo(0.4, P14_));
        nextItem_->setScale(S);
    } else if (whichView != ActivityRegistry::kSpa) {
        previousMenu_->runAction(easeOutTo(0.4, plainPoint(64, 600)));
        nextMenu_->runAction(easeOutTo(0.4, plainPoint(64, 500)));
        previousItem_->setScale(S);
        nextItem_->setScale(S);
    }
}

// Home and sound slide back under the gear. Previous and next keep their full size and close up
// instead: P5_ equals P2_ and P6_ equals P9_, so in make-up and dress-up the remaining button
// takes the place home has just left.
void BMSMenu::fold() {
    closed_ = true;
    const float S = meanFactor();
    for (Menu* menu : {homeMenu_, soundOnMenu_, soundOffMenu_}) menu->runAction(easeInTo(0.4, P0_));
    for (MenuItem* item : {homeItem_, soundOnItem_, soundOffItem_}) item->runAction(ScaleTo::create(0.4, S));
    if (horizontal_) {
        previousMenu_->runAction(easeInTo(0.4, P6_));
        previousItem_->setScale(S);
    } else if (whichView == ActivityRegistry::kMakeUp) {
        nextMenu_->runAction(easeInTo(0.4, P5_));
        nextItem_->setScale(S);
    } else if (whichView != ActivityRegistry::kSpa) {
        previousMenu_->runAction(easeOutTo(0.4, plainPoint(64, 845)));
        nextMenu_->runAction(easeOutTo(0.5, plainPoint(64, 745)));
        previousItem_->setScale(S);
        nextItem_->setScale(S);
    }
}

// The next scene is built before the current one is torn down, so a failed build can be undone by
// restoring whichView.
void BMSMenu::leaveFor(int activity) {
    if (!ActivityRegistry::has(activity)) {
        logf("activity not available: %d", activity);
        return;
    }
    const int from = whichView;
    whichView = activity;  // the next scene's own panel reads it while it is built
    RefPtr<Scene> next = ActivityRegistry::create(activity);
    if (!next) {
        // Nothing to go to: the activity the child is in stays whole.
        whichView = from;
        return;
    }
    RefPtr<BMSMenu> self(this);  // the parent is about to drop this panel
    clearParent();
    Engine::get().director().replaceScene(next.get());
}

// This panel is itself one of the parent's children, so a caller must hold its own reference to
// keep using it afterwards.
void BMSMenu::clearParent() {
    Node* parent = getParent();
    if (!parent) return;
    // The activity's own timers and actions stop with its children, so none of them can
    // reach a sprite that is gone before the scene change takes the layer away.
    parent->stopAllActions();
    parent->unscheduleAllCallbacks();
    parent->removeAllChildren();
}

// Previous and next act for the tag and activity pairs listed here; another pair, such as previous
// in make-up, changes nothing.
void BMSMenu::MenuActionAfterClick() {
    if (lastTag_ == kHome) {
        whichView = 0;
        isReplace = false;
        newPopup = false;
        RefPtr<BMSMenu> self(this);
        clearParent();
        // Set before LevelScreen::scene() runs, so whatever the new scene measures from the window
        // while it is built is in 320 x 480.
        Engine::get().director().setDesignResolutionSize(320, 480);
        Engine::get().director().replaceScene(LevelScreen::scene().get());
    } else if (lastTag_ == kPrevious && whichView == ActivityRegistry::kHairSalon) {
        leaveFor(ActivityRegistry::kMakeUp);
    } else if (lastTag_ == kPrevious && whichView == ActivityRegistry::kDressUp) {
        leaveFor(ActivityRegistry::kHairSalon);
    } else if (lastTag_ == kNext && whichView == ActivityRegistry::kMakeUp) {
        leaveFor(ActivityRegistry::kHairSalon);
    } else if (lastTag_ == kNext && whichView == ActivityRegistry::kHairSalon) {
        leaveFor(ActivityRegistry::kDressUp);
    }
}

void BMSMenu::openMenuPanel() {
    // Marks the panel as open although no gear tap took place, so the next gear tap folds it.
    closed_ = false;
    const float S = meanFactor();
    // Called at every touch end once the spa is done: restart the pulse instead of stacking it.
    homeItem_->stopAllActions();
    homeMenu_->runAction(easeOutTo(0.4, P2_));
    homeItem_->runAction(ScaleTo::create(0.4, S));
    homeItem_->runAction(RepeatForever::create(
        Sequence::create({ScaleTo::create(0.5, 1.1f * S), ScaleTo::create(0.5, S)}).get()));
    for (Menu* menu : {soundOnMenu_, soundOffMenu_}) menu->runAction(easeOutTo(0.4, P4_));
    for (MenuItem* item : {soundOnItem_, soundOffItem_}) item->runAction(ScaleTo::create(0.4, S));
    UserSettings& settings = Engine::get().settings();
    // The flag is written and flushed the first time; later calls find it set and skip the write.
    if (!settings.getBool("openLevel")) {
        settings.setBool("openLevel", true);
        settings.flush();
    }
}
