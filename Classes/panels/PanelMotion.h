// The item panels' backdrop and their slides: in and out from the right edge in 0.3 s, or
// placed at once. Every move ends exactly on its target and the targets are computed once, so
// "is this panel shown" is an exact comparison of x.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"

class PanelMotion {
public:
    static constexpr float kSlideSeconds = 0.3f;

    // Window points. The backdrop is a plain pointer into the owner's tree.
    void setup(tiplow::Node* backdrop, tiplow::Vec2 backdropHidden, tiplow::Vec2 backdropShown,
               tiplow::Vec2 panelHidden, tiplow::Vec2 panelShown);

    // Backdrop and panel slide in (or out) together. `raise` lifts the panel's target, in window
    // points (the wardrobe's hair panel).
    void slideIn(tiplow::Node* panel, float raise = 0);
    void slideOut(tiplow::Node* panel, float raise = 0);
    // At once; a slide still running on the node is dropped first, so it cannot carry the node
    // off again.
    void placeShown(tiplow::Node* panel, float raise = 0);
    void placeHidden(tiplow::Node* panel, float raise = 0);
    void showBackdrop();
    void hideBackdrop();

    [[nodiscard]] bool backdropShown() const;
    [[nodiscard]] bool isShown(const tiplow::Node* panel) const;
    [[nodiscard]] tiplow::Vec2 panelHidden() const { return panelHidden_; }
    [[nodiscard]] tiplow::Vec2 panelShown() const { return panelShown_; }
    [[nodiscard]] tiplow::Vec2 backdropHiddenPoint() const { return backdropHidden_; }
    [[nodiscard]] tiplow::Vec2 backdropShownPoint() const { return backdropShown_; }

private:
    static void moveTo(tiplow::Node* node, tiplow::Vec2 to, float seconds);

    tiplow::Node* backdrop_ = nullptr;
    tiplow::Vec2 backdropHidden_, backdropShown_, panelHidden_, panelShown_;
};
