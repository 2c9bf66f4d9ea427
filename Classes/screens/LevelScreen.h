// The activity chooser: four picture buttons open the activities, back returns to the title.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/input/Menu.h"

class LevelScreen : public tiplow::Layer {
public:
    static tiplow::RefPtr<tiplow::Scene> scene();
    static tiplow::RefPtr<LevelScreen> create();
    [[nodiscard]] const char* className() const override { return "LevelScreen"; }

    void ButtonAction(tiplow::MenuItem* item);
    void ActionAfterClick();
    void setTouchOnOff();
    void ScaleMyView();
    void ScaleMyView_Init();

    void onKeyBackClicked() override;

private:
    bool init();
    void setItemsEnabled(bool enabled);

    // Plain pointers into this layer's own tree.
    tiplow::Sprite* bg_ = nullptr;
    tiplow::Menu* spaMenu_ = nullptr;
    tiplow::Menu* makeUpMenu_ = nullptr;
    tiplow::Menu* hairSalonMenu_ = nullptr;
    tiplow::Menu* dressUpMenu_ = nullptr;
    tiplow::Menu* backMenu_ = nullptr;
    tiplow::Menu* languageMenu_ = nullptr;
    tiplow::MenuItem* spaItem_ = nullptr;
    tiplow::MenuItem* makeUpItem_ = nullptr;
    tiplow::MenuItem* hairSalonItem_ = nullptr;
    tiplow::MenuItem* dressUpItem_ = nullptr;
    tiplow::MenuItem* backItem_ = nullptr;
    tiplow::MenuItem* languageItem_ = nullptr;
    // The activity button last pressed, and its menu.
    tiplow::Menu* pressedMenu_ = nullptr;
    tiplow::MenuItem* pressedItem_ = nullptr;

    int lastTag_ = 0;
    // Only the first activity press goes through.
    bool armed_ = true;
};
