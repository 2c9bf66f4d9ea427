// The activity chooser: a picture button per activity opens it, back returns to the title.
#pragma once

#include <vector>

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
    // One per activity the registry gives a chooser button, in the order they were built.
    struct ActivityButton {
        int activity;
        int tag;
        bool armedFlagOnly;
        tiplow::Menu* menu;
        tiplow::MenuItem* item;
    };

    bool init();
    void setItemsEnabled(bool enabled);
    [[nodiscard]] const ActivityButton* activityButton(int tag) const;

    // Plain pointers into this layer's own tree.
    tiplow::Sprite* bg_ = nullptr;
    std::vector<ActivityButton> activityButtons_;
    tiplow::Menu* backMenu_ = nullptr;
    tiplow::Menu* languageMenu_ = nullptr;
    tiplow::MenuItem* backItem_ = nullptr;
    tiplow::MenuItem* languageItem_ = nullptr;
    // The activity button last pressed, and its menu.
    tiplow::Menu* pressedMenu_ = nullptr;
    tiplow::MenuItem* pressedItem_ = nullptr;

    int lastTag_ = 0;
    // Only the first activity press goes through.
    bool armed_ = true;
};
