// The in-game menu panel: a gear that folds out home, the sound switch and the previous and
// next buttons that walk make-up, hair salon, dress-up.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Scene.h"
#include "engine/input/Menu.h"

class BMSMenu : public tiplow::Layer {
public:
    // Built by its activity: the constructor, then setMenuPanel(); reads `whichView`.
    BMSMenu() = default;
    [[nodiscard]] const char* className() const override { return "BMSMenu"; }

    void setMenuPanel();
    void MenuAction(tiplow::MenuItem* item);
    void MenuActionAfterClick();
    void openMenuPanel();
    void setFlag();

    [[nodiscard]] bool isPanelEnabled() const { return enabled_; }
    [[nodiscard]] bool isClosed() const { return closed_; }

    enum Tag { kHome = 102, kSoundOff = 104, kSoundOn = 105, kPrevious = 106, kNext = 107, kGear = 110 };

private:
    void unfold();
    void fold();
    void leaveFor(int activity);
    // Stops the activity layer's timers and actions and removes its children.
    void clearParent();

    // Plain pointers into this panel's own tree (rebuilt by setMenuPanel).
    tiplow::Menu* homeMenu_ = nullptr;
    tiplow::Menu* soundOffMenu_ = nullptr;
    tiplow::Menu* soundOnMenu_ = nullptr;
    tiplow::Menu* gearMenu_ = nullptr;
    tiplow::Menu* previousMenu_ = nullptr;
    tiplow::Menu* nextMenu_ = nullptr;
    tiplow::MenuItem* homeItem_ = nullptr;
    tiplow::MenuItem* soundOffItem_ = nullptr;
    tiplow::MenuItem* soundOnItem_ = nullptr;
    tiplow::MenuItem* gearItem_ = nullptr;
    tiplow::MenuItem* previousItem_ = nullptr;
    tiplow::MenuItem* nextItem_ = nullptr;

    // Panel points in window points, computed by setMenuPanel.
    tiplow::Vec2 P0_, P2_, P4_, P5_, P6_, P9_, P11_, P14_, P15_;

    bool enabled_ = true;
    bool closed_ = true;
    bool horizontal_ = false;
    int lastTag_ = 0;
};
