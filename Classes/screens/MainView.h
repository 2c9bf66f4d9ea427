// The title screen: logo, the girl sliding in, play, sound and language buttons, title music.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/input/Menu.h"

class MainView : public tiplow::Layer {
public:
    static tiplow::RefPtr<tiplow::Scene> scene();
    static tiplow::RefPtr<MainView> create();
    [[nodiscard]] const char* className() const override { return "MainView"; }

    void ButtonAction(tiplow::MenuItem* item);
    void ActionAfterClick();
    void SetCharacter();
    void titleSound();
    void setTouchOnOff();
    void ScaleMyView();
    void ScaleMyView_Init();
    void setFlag();

    void onTouchesBegan(const tiplow::TouchSet& touches) override;
    void onKeyBackClicked() override;

private:
    bool init();

    // Plain pointers into this layer's own tree (null until SetCharacter has built them).
    tiplow::Sprite* bg_ = nullptr;
    tiplow::Sprite* logo_ = nullptr;
    tiplow::Sprite* girl_ = nullptr;
    tiplow::Sprite* girlBlink_ = nullptr;
    tiplow::Menu* playMenu_ = nullptr;
    tiplow::Menu* languageMenu_ = nullptr;
    tiplow::Menu* soundOnMenu_ = nullptr;
    tiplow::Menu* soundOffMenu_ = nullptr;
    tiplow::MenuItem* playItem_ = nullptr;
    tiplow::MenuItem* languageItem_ = nullptr;
    tiplow::MenuItem* soundOnItem_ = nullptr;
    tiplow::MenuItem* soundOffItem_ = nullptr;

    // Design points: where the logo lands and the button entry path's three stops.
    tiplow::Vec2 logoTarget_{261.3f, 786.48f};
    tiplow::Vec2 P1_{261.3f, 465.1f};
    tiplow::Vec2 P2_{366.12f, 362.23f};
    tiplow::Vec2 P3_{366.12f, 252.43f};

    int lastTag_ = 0;
    bool logoTapEnabled_ = true;
};
