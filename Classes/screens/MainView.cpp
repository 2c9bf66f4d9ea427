// Title screen.
#include "Classes/screens/MainView.h"

#include "Classes/common/GoogleAnalytics.h"
#include "Classes/common/Globals.h"
#include "engine/core/IntervalSequence.h"
#include "Classes/screens/LevelScreen.h"
#include "Classes/screens/MultiLang.h"
#include "Classes/panels/OneItemMenu.h"
#include "Classes/common/ScreenLayout.h"
#include "Classes/common/demoClass.h"
#include "engine/audio/SoundEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"

using namespace tiplow;

namespace {

constexpr const char* kOtherButton = "Other button.mp3";
constexpr const char* kTitleVoice = "tiplo makeover salon.mp3";
constexpr const char* kTitleMusic = "MAIN SCREEN.mp3";

// ButtonAction and ActionAfterClick branch on these values, so each button needs its own.
enum Tag { kPlay = 1, kLanguage = 4, kSoundOn = 5, kSoundOff = 6 };

SoundEngine& sound() { return Engine::get().sound(); }

// Setting the volume here matters when sound comes back on: the mute branch of ButtonAction turns
// the music down to 0, and a restart alone would stay silent. The track loops.
void startTitleMusic() {
    sound().stopMusic();
    sound().setMusicVolume(0.3f);
    sound().playMusic(kTitleMusic, true);
}

// One 0.1 s leg of a button's entry path. The design stop is turned into window points when the
// leg is built, not when it runs.
RefPtr<Action> bounceTo(Vec2 designStop) {
    return EaseBounceOut::create(MoveTo::create(0.1, plainPoint(designStop.x, designStop.y)).get());
}

}  // namespace

RefPtr<Scene> MainView::scene() {
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<MainView> layer = create()) scene->addChild(layer.get());
    return scene;
}

RefPtr<MainView> MainView::create() {
    RefPtr<MainView> layer = makeRef<MainView>();
    return layer->init() ? layer : nullptr;
}

// Sets up the timers, music and background at once and leaves the logo, girl and buttons to
// SetCharacter half a second later. The resolution comes first because everything after it is laid
// out in that window; the splash before it still used 768 x 1024.
bool MainView::init() {
    Engine::get().director().setDesignResolutionSize(320, 480);
    ScaleMyView_Init();
    schedule("ScaleMyView", [this](float) { ScaleMyView(); });

    setKeypadEnabled(true);
    demoClass::VIZPromotion_ShowMoreButton();
    demoClass::VIZPromotion_ShowHomeScreenPopup(true);

    RefPtr<GoogleAnalytics> analytics = makeRef<GoogleAnalytics>();
    addChild(analytics.get(), 0);
    analytics->call_google_analytics("Tiplow_Spa_MainView");

    setTouchEnabled(true);
    resetItemFlags();
    demoClass::VIZPromotion_ShowMoreButton();

    // The spoken title follows one second into the music, and both are skipped when the sound is
    // off.
    if (SOUND) {
        startTitleMusic();
        runAction(Sequence::create({DelayTime::create(1.0), CallFunc::create([this] { titleSound(); })}));
    }

    RefPtr<Sprite> bg = Sprite::create("bg.png");
    bg->setPosition(windowCentre());
    bg->setScale(plainX(), plainY());
    addChild(bg.get());
    bg_ = bg.get();

    // Until this fires, the logo and menu pointers are null, which is why onTouchesBegan tests
    // logo_ before using it.
    runAction(Sequence::create({DelayTime::create(0.5), CallFunc::create([this] { SetCharacter(); })}));
    return true;
}

// Builds the animated part of the title. Each button is a menu holding one item: the menu carries
// the entry movement and the item carries the spin or pulse, so the two animations do not disturb
// each other.
void MainView::SetCharacter() {
    const float S = meanFactor();
    const float wx = plainX();
    const float wy = plainY();
    const Size win = windowSize();

    RefPtr<Sprite> logo = Sprite::create("English.png");
    logo->setScale(S);
    logo->setPosition(plainPoint(logoTarget_.x, 0));
    addChild(logo.get(), 10);
    logo_ = logo.get();
    logo->runAction(EaseBounceOut::create(
        MoveTo::create(0.5, plainPoint(logoTarget_.x, logoTarget_.y)).get()));
    // A 2.2 s breathing cycle: 0.1 s wait, 1 s up to 1.05 times S, 0.1 s wait, 1 s back to S.
    logo->runAction(RepeatForever::create(Sequence::create({
        DelayTime::create(0.1), ScaleTo::create(1.0, 1.05f * S),
        DelayTime::create(0.1), ScaleTo::create(1.0, S)}).get()));
    // A wiggle of half a second after every 5 s of rest. The angle is multiplied by S too, so with
    // S at 0.5 the logo swings 5 degrees each way.
    logo->runAction(RepeatForever::create(Sequence::create({
        DelayTime::create(5.0), RotateTo::create(0.1, -10 * S), RotateTo::create(0.1, 10 * S),
        RotateTo::create(0.1, -10 * S), RotateTo::create(0.1, 10 * S),
        RotateTo::create(0.1, 0)}).get()));

    // G is in window points: the 50 is not scaled.
    const float G = 460 * wy + 50;
    // The start lies 200 design units past the right edge, so she slides in leftwards.
    const Vec2 girlStart{win.width + 200 * wx, G};
    const Vec2 girlEnd{639 * wx, G};
    RefPtr<Sprite> girl = Sprite::create("01.png");
    girl->setScale(wx, wy);
    girl->setPosition(girlStart);
    addChild(girl.get(), 10);
    girl_ = girl.get();
    girl->runAction(MoveTo::create(1.0, girlEnd));

    // The second picture shares the first one's scale, start, end and duration, so it stays
    // exactly on top of her during the slide. Change one movement and the other must follow.
    RefPtr<Sprite> blink = Sprite::create("02.png");
    blink->setScale(wx, wy);
    blink->setPosition(girlStart);
    addChild(blink.get(), 10);
    girlBlink_ = blink.get();
    blink->runAction(MoveTo::create(1.0, girlEnd));
    // Shows the overlay for a moment about every 2.2 s: 0.1 s to full opacity, 0.1 s back to none,
    // then 2 s hidden.
    blink->runAction(RepeatForever::create(Sequence::create({
        FadeTo::create(0.1, 255), FadeTo::create(0.1, 0), DelayTime::create(2.0)}).get()));

    auto callback = [this](MenuItem* item) { ButtonAction(item); };
    const Vec2 entry = plainPoint(-100, 185.65f);

    OneItemMenu play = OneItemMenu::create("play-button.png", kPlay, callback);
    play.item->setScale(1.1f * wx, 0.9f * wy);
    play.menu->setPosition(entry);
    addChild(play.menu.get(), 0);
    // The three buttons share one path and leave it at different stops: play runs through P3 and
    // P2 to rest at P1, the sound buttons rest at P2 and language at P3. The starting delays of
    // 0.1, 0.2 and 0.4 s keep them apart on the way.
    play.menu->runAction(Sequence::create({DelayTime::create(0.1), bounceTo(P3_), bounceTo(P2_), bounceTo(P1_)}));
    play.item->runAction(RepeatForever::create(Sequence::create({
        DelayTime::create(2.0), RotateBy::create(0.5, -360), DelayTime::create(2.0),
        RotateBy::create(0.5, 360)}).get()));
    playMenu_ = play.menu.get();
    playItem_ = play.item;

    // Laid out at zero scale: neither visible nor touchable here.
    OneItemMenu language = OneItemMenu::create("multi-button.png", kLanguage, callback);
    language.item->setScale(0, 0);
    language.menu->setPosition(entry);
    addChild(language.menu.get(), 0);
    language.menu->runAction(Sequence::create({DelayTime::create(0.4), bounceTo(P3_)}));
    languageMenu_ = language.menu.get();
    languageItem_ = language.item;

    // Both sound buttons are built alike and come to rest on the same spot. The pulse ends on the
    // scale the item started with, so repeating it does not make the button drift in size.
    auto makeSoundButton = [&](const char* image, int tag) {
        OneItemMenu button = OneItemMenu::create(image, tag, callback);
        button.item->setScale(1.1f * wx, 0.9f * wy);
        button.menu->setPosition(entry);
        addChild(button.menu.get(), 0);
        button.menu->runAction(Sequence::create({DelayTime::create(0.2), bounceTo(P3_), bounceTo(P2_)}));
        button.item->runAction(RepeatForever::create(Sequence::create({
            DelayTime::create(2.5), ScaleTo::create(0.1, 1.2f * wx, wy),
            ScaleTo::create(0.1, 1.1f * wx, 0.9f * wy), DelayTime::create(2.5)}).get()));
        return button;
    };
    OneItemMenu soundOn = makeSoundButton("sound-on-button.png", kSoundOn);
    OneItemMenu soundOff = makeSoundButton("sound-off-button.png", kSoundOff);
    soundOnMenu_ = soundOn.menu.get();
    soundOnItem_ = soundOn.item;
    soundOffMenu_ = soundOff.menu.get();
    soundOffItem_ = soundOff.item;
    // The two lie on top of each other, so exactly one is shown, chosen by SOUND. ButtonAction
    // swaps them whenever it changes that flag.
    soundOnMenu_->setVisible(SOUND);
    soundOffMenu_->setVisible(!SOUND);

    // Started last, when the menus it works on exist.
    schedule("setTouchOnOff", [this](float) { setTouchOnOff(); });
}

void MainView::titleSound() { sound().playEffect(kTitleVoice, false); }

void MainView::setFlag() { logoTapEnabled_ = true; }

// Replays the spoken title when the first finger lands on the logo. The touch is converted to this
// layer's space because the logo's bounding box is measured in its parent, which is this layer.
void MainView::onTouchesBegan(const TouchSet& touches) {
    if (touches.empty() || !logo_) return;
    const Vec2 location = convertTouchToNodeSpace(*touches.front());
    if (!logo_->getBoundingBox().containsPoint(location) || !logoTapEnabled_) return;
    // Closed for 2 s, until setFlag reopens it, so quick taps do not stack animations and voices.
    logoTapEnabled_ = false;
    const float S = meanFactor();
    logo_->runAction(EaseElasticInOut::create(IntervalSequence::create({
        ScaleTo::create(0.1, 0.8f * S), ScaleTo::create(0.1, 1.1f * S),
        ScaleTo::create(0.1, 0.9f * S), ScaleTo::create(0.1, S)}).get()));
    runAction(Sequence::create({DelayTime::create(2.0), CallFunc::create([this] { setFlag(); })}));
    sound().playEffect(kTitleVoice, false);
}

// Sound buttons act at once. Play and language only record their tag and leave the work to
// ActionAfterClick 0.1 s later, so lastTag_ has to be set before that action runs.
void MainView::ButtonAction(MenuItem* item) {
    const float S = meanFactor();
    switch (item->getTag()) {
        case kPlay:
            // This timer walks the plain menu pointers, which ActionAfterClick leaves dangling
            // when it removes the children. It must be stopped first.
            unschedule("setTouchOnOff");
            whichView = 2;
            lastTag_ = kPlay;
            sound().playEffect("play button.mp3", false);
            item->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([this] { ActionAfterClick(); })}));
            break;
        case kLanguage:
            lastTag_ = kLanguage;
            // Holds setTouchOnOff back from showing the More button and re-enabling the menus
            // under the pop-up. MultiMenuAction clears it on close or on a language choice.
            newPopup = true;
            sound().playEffect(kOtherButton, false);
            item->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([this] { ActionAfterClick(); })}));
            break;
        case kSoundOn:
            // Muting only lowers the volume. Switching back on starts the track again from the top
            // through startTitleMusic.
            sound().setMusicVolume(0);
            SOUND = false;
            soundOnMenu_->setVisible(false);
            soundOffMenu_->setVisible(true);
            break;
        case kSoundOff:
            // Without this test, a press while the sound is already on would restart the music.
            if (!SOUND) {
                sound().playEffect(kOtherButton, false);
                startTitleMusic();
            }
            for (MenuItem* soundItem : {soundOnItem_, soundOffItem_}) {
                soundItem->setScale(0.9f * S);
                soundItem->runAction(ScaleTo::create(0.1, S));
            }
            SOUND = true;
            soundOnMenu_->setVisible(true);
            soundOffMenu_->setVisible(false);
            break;
        default:
            break;
    }
}

// Second half of a press, chosen by lastTag_: play replaces the scene with the chooser, language
// lays the pop-up over this one.
void MainView::ActionAfterClick() {
    if (lastTag_ == kPlay) {
        demoClass::VIZPromotion_HideMoreButton();
        whichView = 0;
        isReplace = false;
        sound().stopAllEffects();
        // Keeps this layer alive until the end of the call: it is about to lose its tree.
        RefPtr<MainView> self(this);
        removeAllChildren();
        Engine::get().director().replaceScene(LevelScreen::scene().get());
    } else if (lastTag_ == kLanguage) {
        // One pop-up at a time: a second press that arrives while the flag is set does nothing.
        if (isMinigameOpened) return;
        isMinigameOpened = true;
        // Tells MultiMenuAction which promotion state to restore when the pop-up closes.
        isMultilanguageFromMainScreen = true;
        RefPtr<MultiLang> popup = makeRef<MultiLang>();
        // Lets onKeyBackClicked find the pop-up later.
        ml = popup.get();
        popup->MultiPopUp();
        // At 20 it lies above the logo and the girl, which are at 10.
        addChild(popup.get(), 20);
    }
}

// Polled by its timer. A finished replacement with whichView at 1 ends the polling; otherwise,
// while no pop-up is open, the More button and the menus' touches are switched on again on each
// call.
void MainView::setTouchOnOff() {
    if (isReplace && whichView == 1) {
        isReplace = false;
        unschedule("setTouchOnOff");
    } else if (!newPopup) {
        demoClass::VIZPromotion_ShowMoreButton();
        for (Menu* menu : {playMenu_, languageMenu_, soundOnMenu_, soundOffMenu_})
            if (menu) menu->setTouchEnabled(true);
    }
}

// Applies the current height at once, without animation. ScalePixels is a percentage: 90 gives a
// vertical scale of 0.9, shrinking towards the anchored edge at y = 1. Clearing the flag keeps the
// polled ScaleMyView from animating the same change again.
void MainView::ScaleMyView_Init() {
    setAnchorPoint({0.5f, 1.0f});
    setScaleY(ScalePixels / 100.0f);
    IsScaleWithAnimation = false;
}

// The flag is a one-shot request: clearing it after starting the action gives one 0.5 s animation
// per request, however often the timer calls.
void MainView::ScaleMyView() {
    if (!IsScaleWithAnimation) return;
    setAnchorPoint({0.5f, 1.0f});
    runAction(ScaleTo::create(0.5, 1.0f, ScalePixels / 100.0f));
    IsScaleWithAnimation = false;
}

// With the pop-up open, back closes it and restores the title's promotions.
void MainView::onKeyBackClicked() {
    if (isMinigameOpened) {
        isMinigameOpened = false;
        isMultilanguageFromMainScreen = false;
        demoClass::VIZPromotion_ShowMoreButton();
        demoClass::VIZPromotion_ShowHomeScreenPopup(true);
        // A pop-up that is gone or no longer ours is left alone.
        if (MultiLang* popup = ml.get(); popup && popup->getParent() == this) removeChild(popup);
    } else {
        demoClass::getInstance();
    }
}
