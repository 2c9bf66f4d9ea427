// The face spa layer: its creation (the scene's preamble, then the face and the shelf), the
// page logic, the back key, and the menu panel's part in a touch. The rest of the layer:
// SpaBuild.cpp (face and shelf), SpaTouch.cpp (touch routing), SpaState.cpp (look-ups and
// helpers), SpaTools.cpp (the tool table), SpaVoices.cpp, and treatments/ (what each tool does).
#include "Classes/activities/spa/SpaView.h"
#include "Classes/activities/spa/SpaShared.h"

#include <algorithm>

#include "Classes/panels/ActivityPreamble.h"
#include "Classes/panels/BMSMenu.h"
#include "Classes/common/Globals.h"
#include "Classes/common/Navigation.h"
#include "Classes/panels/MyScroll.h"
#include "Classes/common/ScreenLayout.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"

using namespace tiplow;
using spa::sound;

// --- creation ----------------------------------------------------------------------------------

RefPtr<Scene> SpaView::scene() {
    RefPtr<Scene> scene = Scene::create();
    if (RefPtr<SpaView> layer = create()) scene->addChild(layer.get());
    return scene;
}

RefPtr<SpaView> SpaView::create() {
    RefPtr<SpaView> layer = makeRef<SpaView>();
    return layer->init() ? layer : nullptr;
}

Vec2 SpaView::design(float x, float y) {
    return designPoint(x, y);
}

Vec2 SpaView::offScreenPoint() {
    return designPoint(100000, 100000);
}

bool SpaView::init() {
    startActivityScene(*this, {{320, 480}, "Tiplow_Spa_SpaView", ActivityPreamble::Order::kPromotionFirst});
    setKeypadEnabled(true);

    resetItemFlags();

    RefPtr<Sprite> bg = Sprite::create("Background.png");
    bg->setPosition(windowCentre());
    bg->setScale(POSX(), POSY());
    addChild(bg.get(), 0);
    background = bg.get();
    CharacterSet();
    RefPtr<Sprite> panelSprite = Sprite::create("panel.png");
    panelSprite->setPosition(design(385.03f, 57));
    panelSprite->setScale(meanFactor());
    addChild(panelSprite.get(), 19);
    shelfPanel = panelSprite.get();
    ScrollSet();
    if (!scroll) return false;

    menuPanel = addMenuPanel(*this, 30);

    touchPoint = touchStart = {0, 0};
    toolIndex = touchPage = 0;
    heldTool = nullptr;
    flagTouch = pickedThisTouch = true;
    pickArmed = shelfTouchesOff = false;
    voiceGate = effectGate = darkCircleVoiceGate = true;
    pluckGate = false;
    cucumberStage = blackheadCreamLevel = cucumberCreamLevel = blackheadCreamDone =
        cucumberCreamDone = 0;
    leftDotsLevel = rightDotsLevel = 255;
    dotsPending = leftCucumberFree = rightCucumberFree = leftMaskFree = rightMaskFree = true;
    toolSoundId = steamSoundId = 0;
    stepDone.fill(false);
    lastPage = Which_Page1;

    armOnce("AutoAction", 3.0f, &SpaView::AutoAction);
    schedule("ResetPage", [this](float) { ResetPage(); });
    Expression();
    startIdleVoice();
    return true;
}

// --- page logic --------------------------------------------------------------------------------

void SpaView::ResetPage() {
    if (lastPage != Which_Page1) {
        AutoAction();
        lastPage = Which_Page1;
    }
}

void SpaView::AutoAction() {
    setTouchEnabled(true);
    stopBlink();
    openTheEyes();
    Expression();
    pluckGate = true;
    if (faceCucumber[0]->getOpacity() == 255 || faceCucumber[1]->getOpacity() == 255)
        for (Sprite* slice : faceCucumber) slice->setOpacity(0);
    Visibility();
    for (Sprite* mask : faceEyeMask) mask->runAction(FadeTo::create(0.8, 0));
    after(0.8, &SpaView::Visibility);
}

void SpaView::Visibility() {
    if (Which_Page1 == 2) {
        for (int code : {204, 205}) {
            if (Sprite* tool = shelfTool(code)) tool->setOpacity(255);
            if (Sprite* copy = heldCopy(code)) copy->setOpacity(255);
        }
        for (Sprite* slice : faceCucumber) slice->setOpacity(0);
        leftCucumberFree = rightCucumberFree = true;
    } else if (Which_Page1 == 4) {
        for (int code : {401, 402}) {
            if (Sprite* tool = shelfTool(code)) tool->setOpacity(255);
            if (Sprite* copy = heldCopy(code)) copy->setOpacity(255);
        }
        for (Sprite* mask : faceEyeMask) mask->setOpacity(0);
        darkCircleVoiceGate = leftMaskFree = rightMaskFree = true;
    }
}

void SpaView::setTouch() {
    flagTouch = true;
}

void SpaView::onKeyBackClicked() {
    sound().playEffect("Other button.mp3", false);
    Navigation::toChooser();
    setKeypadEnabled(false);
}

void SpaView::onExit() {
    // A loop started here must not outlive the spa (the shower's water, the steam machine).
    if (toolSoundLoops_) stopToolSound();
    stopSteamSound();
    Layer::onExit();
}

// --- the menu panel in a touch -----------------------------------------------------------------

void SpaView::showMenuPanel(bool shown) {
    menuPanel->setVisible(shown);
}

void SpaView::openMenuPanelWhenDone() {
    if (std::all_of(stepDone.begin(), stepDone.end(), [](bool done) { return done; }))
        menuPanel->openMenuPanel();
}
