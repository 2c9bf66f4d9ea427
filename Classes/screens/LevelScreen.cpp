// Activity chooser.
#include "Classes/screens/LevelScreen.h"

#include "Classes/common/ActivityRegistry.h"
#include "Classes/common/GoogleAnalytics.h"
#include "Classes/common/Globals.h"
#include "Classes/common/Navigation.h"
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

constexpr const char* kOtherButton = "Other button.mp3";

// The activity buttons take their tags from the registry.
enum Tag { kBack = 0, kLanguage = 4 };

SoundEngine& sound() { return Engine::get().sound(); }

void addSelectionBurst(Node* layer, Vec2 at, float scale) {
    RefPtr<ParticleSystem> burst = ParticleSystem::create("levelSelection.plist");
    if (!burst) return;
    burst->setScale(scale);
    burst->setDuration(0.5f);
    burst->setPosition(at);
    layer->addChild(burst.get(), 15);
}

}  // namespace

RefPtr<Scene> LevelScreen::scene() {
    RefPtr<Scene> scene = Scene::create();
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
    auto addButton = [&](const char* image, int tag, float scaleX, float scaleY, Vec2 at) {
        OneItemMenu button = OneItemMenu::create(image, tag, callback);
        button.item->setScale(scaleX, scaleY);
        button.menu->setPosition(plainPoint(at.x, at.y));
        addChild(button.menu.get(), 0);
        return button;
    };
    activityButtons_.clear();
    for (const ActivityRegistry::Activity& activity : ActivityRegistry::game().activities) {
        const ActivityRegistry::ChooserButton& b = activity.button;
        if (!b.image) continue;
        OneItemMenu button = addButton(b.image, b.tag, 0.75f * S, 0.75f * S, b.at);
        activityButtons_.push_back({activity.id, b.tag, b.armedFlagOnly, button.menu.get(), button.item});
    }
    OneItemMenu back = addButton("back-button.png", kBack, 1.1f * wx, 0.9f * wy, {78, 953});
    backMenu_ = back.menu.get();
    backItem_ = back.item;
    // Laid out at zero scale: neither visible nor touchable.
    OneItemMenu language = addButton("multi-button.png", kLanguage, 0, 0, {550, 953});
    languageMenu_ = language.menu.get();
    languageItem_ = language.item;

    armed_ = true;
    lastTag_ = 0;
    ScaleMyView_Init();
    schedule("ScaleMyView", [this](float) { ScaleMyView(); });
    return true;
}

const LevelScreen::ActivityButton* LevelScreen::activityButton(int tag) const {
    for (const ActivityButton& button : activityButtons_)
        if (button.tag == tag) return &button;
    return nullptr;
}

void LevelScreen::setItemsEnabled(bool enabled) {
    for (const ActivityButton& button : activityButtons_)
        if (!button.armedFlagOnly) button.item->setEnabled(enabled);
    for (MenuItem* item : {backItem_, languageItem_}) item->setEnabled(enabled);
}

void LevelScreen::ButtonAction(MenuItem* item) {
    const int tag = item->getTag();
    switch (tag) {
        case kBack:
            sound().playEffect(kOtherButton, false);
            setItemsEnabled(false);
            whichView = 1;
            Navigation::toTitle();
            break;
        case kLanguage:
            lastTag_ = kLanguage;
            newPopup = true;
            sound().playEffect(kOtherButton, false);
            isReplace = true;
            item->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([this] { ActionAfterClick(); })}));
            break;
        default: {
            if (!activityButton(tag)) break;
            if (!armed_) return;
            armed_ = false;
            unschedule("setTouchOnOff");
            sound().playEffect(kOtherButton, false);
            sound().playEffect("SFX_face clean sparcle.mp3", false);
            setItemsEnabled(false);
            const float S = meanFactor();
            pressedMenu_ = static_cast<Menu*>(item->getParent());
            pressedItem_ = item;
            addSelectionBurst(this, pressedMenu_->getPosition(), S);
            lastTag_ = tag;
            reorderChild(pressedMenu_, 10);
            item->runAction(Sequence::create({
                ScaleTo::create(0.1, 0.9f * S), ScaleTo::create(0.1, 1.1f * S),
                ScaleTo::create(0.1, 0.95f * S), ScaleTo::create(0.1, 1.05f * S),
                ScaleTo::create(0.1, S), DelayTime::create(0.5),
                CallFunc::create([this] { ActionAfterClick(); })}));
            break;
        }
    }
}

void LevelScreen::ActionAfterClick() {
    if (lastTag_ == kLanguage) {
        isMinigameOpened = true;
        isMultilanguageFromMainScreen = false;
        demoClass::VIZPromotion_HideMoreButton();
        RefPtr<MultiLang> popup = makeRef<MultiLang>();
        Multi_LevelScreen = popup.get();
        popup->MultiPopUp();
        addChild(popup.get(), 20);
        return;
    }
    const ActivityButton* pressed = activityButton(lastTag_);
    if (!pressed) return;
    const int activity = pressed->activity;
    if (!ActivityRegistry::has(activity)) {
        // Nothing to open yet: the chooser takes presses again.
        logf("activity not available: %d", activity);
        reorderChild(pressedMenu_, 0);
        pressedItem_->setScale(0.75f * meanFactor());
        setItemsEnabled(true);
        armed_ = true;
        schedule("setTouchOnOff", [this](float) { setTouchOnOff(); });
        return;
    }
    demoClass::VIZPromotion_HideMoreButton();
    whichView = activity;
    sound().stopAllEffects();
    RefPtr<LevelScreen> self(this);  // about to lose its tree
    removeAllChildren();
    // The activity reads whichView while it builds, so it is created only now.
    Navigation::openActivity(activity);
}

void LevelScreen::setTouchOnOff() {
    if (isReplace && whichView == 0) {
        isReplace = false;
    } else if (!newPopup) {
        demoClass::VIZPromotion_ShowMoreButton();
        for (Menu* menu : {backMenu_, languageMenu_}) menu->setTouchEnabled(true);
        for (const ActivityButton& button : activityButtons_)
            if (!button.armedFlagOnly) button.menu->setTouchEnabled(true);
    }
}

void LevelScreen::ScaleMyView_Init() {
    setAnchorPoint({0.5f, 1.0f});
    setScaleY(ScalePixels / 100.0f);
    IsScaleWithAnimation = false;
}

void LevelScreen::ScaleMyView() {
    if (!IsScaleWithAnimation) return;
    setAnchorPoint({0.5f, 1.0f});
    runAction(ScaleTo::create(0.5, 1.0f, ScalePixels / 100.0f));
    IsScaleWithAnimation = false;
}

void LevelScreen::onKeyBackClicked() {
    sound().playEffect(kOtherButton, false);
    if (isMinigameOpened) {
        isMinigameOpened = false;
        demoClass::VIZPromotion_ShowMoreButton();
        demoClass::VIZPromotion_ShowHomeScreenPopup(false);
        if (MultiLang* popup = Multi_LevelScreen.get(); popup && popup->getParent() == this)
            removeChild(popup);
    } else {
        Navigation::toTitle();
    }
}
