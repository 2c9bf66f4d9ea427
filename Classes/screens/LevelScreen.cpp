// Activity chooser.
#include "Classes/screens/LevelScreen.h"

#include <string>

#include "Classes/common/ActivityRegistry.h"
#include "Classes/common/GoogleAnalytics.h"
#include "Classes/common/Globals.h"
#include "Classes/screens/MainView.h"
#include "Classes/screens/MultiLang.h"
#include "Classes/panels/OneItemMenu.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/common/demoClass.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/UserSettings.h"
#include "engine/particles/ParticleSystem.h"

using namespace tiplow;

namespace {

// Shows the activity chooser, a background with one-item menus whose tags decide what a press
// does. For an activity, ButtonAction plays an animation whose last step, ActionAfterClick, reads
// lastTag_ and replaces the scene; the language tag opens a popup by the same route, and back goes
// straight to MainView. armed_ lets one activity press through at a time and is set again only if
// that activity is not registered. Two scheduled methods, setTouchOnOff and ScaleMyView, act on
// global flags that the handlers and other code set.
constexpr const char* kOtherButton = "Other button.mp3";

enum Tag { kBack = 0, kSpa = 1, kMakeUp = 2, kDressUp = 3, kLanguage = 4, kHairSalon = 5 };

// The chooser's tags are not the activity numbers that `whichView` and the registry use.
int activityForTag(int tag) {
    switch (tag) {
        case kSpa: return ActivityRegistry::kSpa;
        case kMakeUp: return ActivityRegistry::kMakeUp;
        case kDressUp: return ActivityRegistry::kDressUp;
        case kHairSalon: return ActivityRegistry::kHairSalon;
        // Covers kBack too, whose value 0 is also what lastTag_ starts with, so ActionAfterClick
        // opens nothing before a press has been stored.
        default: return -1;
    }
}

SoundEngine& sound() { return Engine::get().sound(); }

void addSelectionBurst(Node* layer, Vec2 at, float scale) {
    RefPtr<ParticleSystem> burst = ParticleSystem::create("levelSelection.plist");
    // The burst is only decoration: when it cannot be created, the press carries on without it.
    if (!burst) return;
    burst->setScale(scale);
    burst->setDuration(0.5f);
    burst->setPosition(at);
    layer->addChild(burst.get(), 15);
}

}  // namespace

RefPtr<Scene> LevelScreen::scene() {
    RefPtr<Scene> scene = Scene::create();
    // If the layer fails to initialise, the caller still gets a scene, but an empty one.
    if (RefPtr<LevelScreen> layer = create()) scene->addChild(layer.get());
    return scene;
}

RefPtr<LevelScreen> LevelScreen::create() {
    RefPtr<LevelScreen> layer = makeRef<LevelScreen>();
    return layer->init() ? layer : nullptr;
}

bool LevelScreen::init() {
    Engine::get().director().setDesignResolutionSize(320, 480);
    UserSettings& settings = Engine::get().settings();
    settings.setBool("OpenFirstTime", false);
    settings.flush();

    demoClass::VIZPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    demoClass::VIZPromotion_ShowMoreButton();
    demoClass::ShowFullScreenAd();

    RefPtr<GoogleAnalytics> analytics = makeRef<GoogleAnalytics>();
    addChild(analytics.get(), 0);
    analytics->call_google_analytics("Tiplow_Spa_LevelScreen");

    schedule("setTouchOnOff", [this](float) { setTouchOnOff(); });
    sound().stopAllEffects();
    demoClass::ShowFullScreenAd();
    demoClass::VIZPromotion_ShowMoreButton();

    const float S = meanFactor();
    const float wx = plainX();
    const float wy = plainY();

    RefPtr<Sprite> bg = Sprite::create("bg.png");
    bg->setPosition(windowCentre());
    bg->setScale(wx, wy);
    addChild(bg.get());
    bg_ = bg.get();

    auto callback = [this](MenuItem* item) { ButtonAction(item); };
    // One row per button. menu and item are the addresses of the members that receive the built
    // pointers, which setItemsEnabled and setTouchOnOff use later.
    struct Button {
        const char* image;
        int tag;
        float scaleX, scaleY;
        Vec2 at;  // design point
        Menu** menu;
        MenuItem** item;
    };
    const Button buttons[] = {
        {"spa.png", kSpa, 0.75f * S, 0.75f * S, {384, 821}, &spaMenu_, &spaItem_},
        {"make-up.png", kMakeUp, 0.75f * S, 0.75f * S, {200, 550}, &makeUpMenu_, &makeUpItem_},
        {"tiplow_hairsalon.png", kHairSalon, 0.75f * S, 0.75f * S, {600, 550}, &hairSalonMenu_, &hairSalonItem_},
        {"dress-up.png", kDressUp, 0.75f * S, 0.75f * S, {384, 212}, &dressUpMenu_, &dressUpItem_},
        {"back-button.png", kBack, 1.1f * wx, 0.9f * wy, {78, 953}, &backMenu_, &backItem_},
        // Laid out at zero scale: neither visible nor touchable.
        {"multi-button.png", kLanguage, 0, 0, {550, 953}, &languageMenu_, &languageItem_},
    };
    for (const Button& b : buttons) {
        OneItemMenu button = OneItemMenu::create(b.image, b.tag, callback);
        button.item->setScale(b.scaleX, b.scaleY);
        button.menu->setPosition(plainPoint(b.at.x, b.at.y));
        // The tree must hold the menu before button leaves scope at the end of this pass, since
        // the members filled below are plain pointers.
        addChild(button.menu.get(), 0);
        *b.menu = button.menu.get();
        *b.item = button.item;
    }

    armed_ = true;
    lastTag_ = 0;
    ScaleMyView_Init();
    schedule("ScaleMyView", [this](float) { ScaleMyView(); });
    return true;
}

void LevelScreen::setItemsEnabled(bool enabled) {
    // The hair salon item is not among them: the armed flag alone guards it.
    for (MenuItem* item : {spaItem_, makeUpItem_, dressUpItem_, backItem_, languageItem_})
        item->setEnabled(enabled);
}

void LevelScreen::ButtonAction(MenuItem* item) {
    const int tag = item->getTag();
    switch (tag) {
        case kBack:
            sound().playEffect(kOtherButton, false);
            setItemsEnabled(false);
            whichView = 1;
            Engine::get().director().replaceScene(MainView::scene().get());
            break;
        case kSpa:
        case kMakeUp:
        case kDressUp:
        case kHairSalon: {
            // Tested before any sound or animation, so a second press during the first one's
            // animation does nothing.
            if (!armed_) return;
            armed_ = false;
            // Otherwise the timer would go on switching menu touches and the more button back on
            // while the press plays out.
            unschedule("setTouchOnOff");
            sound().playEffect(kOtherButton, false);
            sound().playEffect("SFX_face clean sparcle.mp3", false);
            setItemsEnabled(false);
            const float S = meanFactor();
            // The cast holds because OneItemMenu puts each item directly into a menu of its own.
            // Both pointers are kept so that ActionAfterClick can undo the press.
            pressedMenu_ = static_cast<Menu*>(item->getParent());
            pressedItem_ = item;
            addSelectionBurst(this, pressedMenu_->getPosition(), S);
            lastTag_ = tag;
            // Above the other buttons at 0 and below the burst at 15.
            reorderChild(pressedMenu_, 10);
            // Five steps of 0.1 s and a wait of 0.5 s: ActionAfterClick runs about one second
            // after the press, when the burst's 0.5 s of emission is over. The item ends at scale
            // S, not at the 0.75 S it was laid out with.
            item->runAction(Sequence::create({
                ScaleTo::create(0.1, 0.9f * S), ScaleTo::create(0.1, 1.1f * S),
                ScaleTo::create(0.1, 0.95f * S), ScaleTo::create(0.1, 1.05f * S),
                ScaleTo::create(0.1, S), DelayTime::create(0.5),
                CallFunc::create([this] { ActionAfterClick(); })}));
            break;
        }
        case kLanguage:
            lastTag_ = kLanguage;
            // While this is set, setTouchOnOff leaves the menus as they are.
            newPopup = true;
            sound().playEffect(kOtherButton, false);
            isReplace = true;
            item->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([this] { ActionAfterClick(); })}));
            break;
        default:
            break;
    }
}

void LevelScreen::ActionAfterClick() {
    if (lastTag_ == kLanguage) {
        // Makes the back key close the popup instead of leaving the screen.
        isMinigameOpened = true;
        isMultilanguageFromMainScreen = false;
        demoClass::VIZPromotion_HideMoreButton();
        RefPtr<MultiLang> popup = makeRef<MultiLang>();
        Multi_LevelScreen = popup.get();
        popup->MultiPopUp();
        // Above the pressed menu at 10 and the burst at 15.
        addChild(popup.get(), 20);
        return;
    }
    const int activity = activityForTag(lastTag_);
    if (activity < 0) return;
    // Asked before the tree is taken down, because after removeAllChildren there would be no
    // buttons to return to.
    if (!ActivityRegistry::has(activity)) {
        // Nothing to open yet: the chooser takes presses again.
        logf("activity not available: %d", activity);
        reorderChild(pressedMenu_, 0);
        // Undoes the animation, which left the item at the full mean factor.
        pressedItem_->setScale(0.75f * meanFactor());
        setItemsEnabled(true);
        armed_ = true;
        schedule("setTouchOnOff", [this](float) { setTouchOnOff(); });
        return;
    }
    demoClass::VIZPromotion_HideMoreButton();
    whichView = activity;
    sound().stopAllEffects();
    // Keeps the layer alive until this method returns, whatever the calls below release.
    RefPtr<LevelScreen> self(this);  // about to lose its tree
    // The menu and item members still point at what is removed here. setTouchOnOff, which uses
    // them, was unscheduled when the press was accepted.
    removeAllChildren();
    // The activity reads whichView while it builds, so it is created only now, and only once a
    // streamed pack has brought its art (the platform shows a waiting animation; elsewhere at once).
    Engine::get().whenPartPresent("activity-" + std::to_string(activity), [activity] {
        // A null scene from the registry is not passed on, and the current scene then stays.
        if (RefPtr<Scene> next = ActivityRegistry::create(activity)) Engine::get().director().replaceScene(next.get());
    });
}

void LevelScreen::setTouchOnOff() {
    // With isReplace set and whichView at 0, this pass only clears the flag; a later pass switches
    // the menus on, provided newPopup is clear by then.
    if (isReplace && whichView == 0) {
        isReplace = false;
    } else if (!newPopup) {
        demoClass::VIZPromotion_ShowMoreButton();
        for (Menu* menu : {backMenu_, languageMenu_, spaMenu_, makeUpMenu_, dressUpMenu_})
            menu->setTouchEnabled(true);
    }
}

void LevelScreen::ScaleMyView_Init() {
    setAnchorPoint({0.5f, 1.0f});
    // ScalePixels is a percentage: 90 gives a height of 0.9. The anchor on the top edge keeps the
    // top in place, so the free strip opens at the bottom.
    setScaleY(ScalePixels / 100.0f);
    IsScaleWithAnimation = false;
}

void LevelScreen::ScaleMyView() {
    if (!IsScaleWithAnimation) return;
    setAnchorPoint({0.5f, 1.0f});
    runAction(ScaleTo::create(0.5, 1.0f, ScalePixels / 100.0f));
    // Cleared as soon as the action starts, so one request gives one animation and not a new one
    // on each pass.
    IsScaleWithAnimation = false;
}

void LevelScreen::onKeyBackClicked() {
    sound().playEffect(kOtherButton, false);
    // With the popup flag set, the key only closes the popup; the next press goes to MainView.
    if (isMinigameOpened) {
        isMinigameOpened = false;
        demoClass::VIZPromotion_ShowMoreButton();
        demoClass::VIZPromotion_ShowHomeScreenPopup(false);
        // Multi_LevelScreen is a global and may be null or name a popup that is not in this layer,
        // so the parent is compared before removal.
        if (MultiLang* popup = Multi_LevelScreen.get(); popup && popup->getParent() == this)
            removeChild(popup);
    } else {
        Engine::get().director().replaceScene(MainView::scene().get());
    }
}
