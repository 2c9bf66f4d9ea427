// Splash screen.
#include "Classes/screens/SplashScreen.h"

#include "Classes/common/Navigation.h"
#include "Classes/common/demoClass.h"
#include "engine/core/Engine.h"
#include "engine/core/Sprite.h"

tiplow::RefPtr<tiplow::Scene> SplashScreen::scene() {
    tiplow::RefPtr<tiplow::Scene> scene = tiplow::Scene::create();
    if (tiplow::RefPtr<SplashScreen> layer = create()) scene->addChild(layer.get());
    return scene;
}

tiplow::RefPtr<SplashScreen> SplashScreen::create() {
    tiplow::RefPtr<SplashScreen> layer = tiplow::makeRef<SplashScreen>();
    return layer->init() ? layer : nullptr;
}

bool SplashScreen::init() {
    demoClass::VIZPromotion_HideMoreButton();
    // Touches are taken so nothing beneath reacts; the splash itself ignores them.
    setTouchEnabled(true);
    // The window is still the 768 x 1024 of start-up, so these are the picture's own pixels.
    tiplow::RefPtr<tiplow::Sprite> splash = tiplow::Sprite::create("Splash_ipad_portrait@Normal.png");
    splash->setPosition(384, 512);
    splash->setScale(1, 1);
    addChild(splash.get());
    scheduleOnce("RunMyScene", [this](float) { RunMyScene(); }, 2.0f);
    return true;
}

void SplashScreen::RunMyScene() {
    // A pack that streams may still be bringing the title's art: the splash then stays until it
    // is in. Where the whole pack is there this runs at once, at 2.0 s.
    tiplow::Engine::get().whenPartPresent("title", [] { Navigation::toTitle(); });
}
