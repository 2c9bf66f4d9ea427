// The dress-up wardrobe: the girl at full length in what she chose before, a column of seven
// category buttons, and the item panels that change her hair, jewellery, dress, shoes and mask.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "Classes/shared/CharacterLayers.h"
#include "Classes/shared/IdleBehaviour.h"
#include "Classes/shared/ItemChoice.h"
#include "Classes/panels/ItemPanels.h"
#include "Classes/panels/PanelMotion.h"
#include "Classes/shared/PupilTracker.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/input/Menu.h"

class BMSMenu;

class DressUpView : public tiplow::Layer {
public:
    // The seven categories, in the order of the buttons (tag = category + 1) and the panels.
    enum Category { kHair, kHeadBand, kEarRings, kNecklace, kDress, kShoes, kMask, kCategories };
    enum Part {
        kEyeBack,
        kLeftPupil,
        kRightPupil,
        kBody,
        kBlush,
        kEyeShadow,
        kLashes,
        kHairLayer,
        kHeadBandLayer,
        kEarRingsLayer,
        kLips,
        kDressLayer,
        kNecklaceLayer,
        kShoesLayer,
        kMaskLayer,
        kParts
    };
    static constexpr float kViewScaleY = 0.85f;

    static tiplow::RefPtr<tiplow::Scene> scene();
    static tiplow::RefPtr<DressUpView> create();
    [[nodiscard]] const char* className() const override { return "DressUpView"; }

    void CharacterSet();
    void setAllScrolls();
    void reSetAllScrolls();
    void setTouch();
    void ScrollUpDate();
    void setflagTapSound();
    void ButtonAction(tiplow::MenuItem* item);
    void IdleExpression();
    void scheduleSounds();

    void actionScrollHair(tiplow::MenuItem* item);
    void actionScrollHeadBand(tiplow::MenuItem* item);
    void actionScrollEarRing(tiplow::MenuItem* item);
    void actionScrollNeckleas(tiplow::MenuItem* item);
    void actionScrollDress(tiplow::MenuItem* item);
    void actionScrollShoes(tiplow::MenuItem* item);
    void actionScrollMask(tiplow::MenuItem* item);

    void onTouchesBegan(const tiplow::TouchSet& touches) override;
    void onTouchesMoved(const tiplow::TouchSet& touches) override;
    void onTouchesEnded(const tiplow::TouchSet& touches) override;
    // Ends like a lift: the idle timers restart and the pupils go back to rest.
    void onTouchesCancelled(const tiplow::TouchSet& touches) override;
    void onKeyBackClicked() override;

    // --- queries ------------------------------------------------------------------------------
    // Null for the layers the make-up never chose (blush, eye shadow, lashes).
    [[nodiscard]] tiplow::Sprite* part(Part p) const { return character_.at(std::size_t(p)); }
    [[nodiscard]] tiplow::ScrollView* panel(Category c) const {
        return panels_.panel(std::size_t(c));
    }
    [[nodiscard]] tiplow::MenuItem* item(Category c, std::size_t k) const {
        return panels_.item(std::size_t(c), k);
    }
    [[nodiscard]] tiplow::MenuItem* button(Category c) const { return buttons[std::size_t(c)]; }
    [[nodiscard]] const PanelMotion& motion() const { return motion_; }
    [[nodiscard]] bool isOpen(Category c) const { return motion_.isShown(panel(c)); }
    [[nodiscard]] BMSMenu* panelMenu() const { return menuPanel; }

    // --- state, under the names the wardrobe's design gives it ----------------------------------
    // Plain pointers into this layer's own tree, valid while it holds its children.
    BMSMenu* menuPanel = nullptr;
    tiplow::Sprite* background = nullptr;
    tiplow::Sprite* panelBackdrop = nullptr;
    tiplow::Menu* buttonMenu = nullptr;
    std::array<tiplow::MenuItem*, kCategories> buttons{};
    tiplow::Vec2 eyeRestLeft, eyeRestRight;
    bool flagChoiceReady = false;
    bool flagTapSound = false;
    bool flagTouch = false;
    tiplow::Vec2 touchPoint, touchStart;

private:
    bool init();
    void after(double seconds, void (DressUpView::*fn)());
    void choose(Category c, tiplow::MenuItem* item);
    void endTouch(const tiplow::TouchSet& touches);

    CharacterLayers character_;
    ItemPanels panels_;
    PanelMotion motion_;
    PupilTracker pupils_;
    IdleBehaviour idle_;
    std::unique_ptr<ItemChoice> choice_;
    std::vector<ItemChoiceRow> choiceRows_;
    bool touchLive_ = false;  // the layer saw the current touch begin
};
