// The make-up table: the girl's face close up, a five-page shelf of make-up tools, and nine item
// panels of thumbnails whose choices carry over to the other activities.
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

class BMSMenu;
class MyScroll;

class MakeUpView : public tiplow::Layer {
public:
    // The nine categories, in the order of their panels.
    enum Category {
        kHair,
        kEyeColour,
        kEyeShadow,
        kEyeLashes,
        kBlush,
        kHeadBand,
        kEarRings,
        kNecklace,
        kLipstick,
        kCategories
    };
    // The character layers, in the order they are added.
    enum Part {
        kEyeBack,
        kLeftPupil,
        kRightPupil,
        kBody,
        kBlushLayer,
        kEyeShadowLayer,
        kBareEyelid,
        kLashes,
        kNecklaceLayer,
        kHairLayer,
        kHeadBandLayer,
        kEarRingsLayer,
        kLips,
        kParts
    };
    static constexpr int kPages = 5;
    static constexpr int kToolsPerPage = 4;
    static constexpr int kScrollTag = 10000;
    static constexpr float kViewScaleY = 0.9f;

    static tiplow::RefPtr<tiplow::Scene> scene();
    static tiplow::RefPtr<MakeUpView> create();
    [[nodiscard]] const char* className() const override { return "MakeUpView"; }

    void CharacterSet();
    void ScrollLayerSet();
    void setAllScrolls();
    void setTouch();
    void ScrollUpDate();
    void setflagTapSound();

    void BeganAction();
    void EndedAction();
    void AutoAction();
    void ResetPage();
    void IdleExpression();
    void scheduleSounds();

    void actionScrollHair(tiplow::MenuItem* item);
    void actionScrollEyeColor(tiplow::MenuItem* item);
    void actionScrollEyeShadow(tiplow::MenuItem* item);
    void actionScrollEyeLash(tiplow::MenuItem* item);
    void actionScrollBlush(tiplow::MenuItem* item);
    void actionScrollHeadBand(tiplow::MenuItem* item);
    void actionScrollEarRing(tiplow::MenuItem* item);
    void actionScrollNeckleas(tiplow::MenuItem* item);
    void actionScrollLipStick(tiplow::MenuItem* item);

    void onTouchesBegan(const tiplow::TouchSet& touches) override;
    void onTouchesMoved(const tiplow::TouchSet& touches) override;
    void onTouchesEnded(const tiplow::TouchSet& touches) override;
    // The system took the finger: the idle timers and the pupils recover as after a lift; no
    // tool acts and no panel closes.
    void onTouchesCancelled(const tiplow::TouchSet& touches) override;
    void onKeyBackClicked() override;

    // --- queries ------------------------------------------------------------------------------
    [[nodiscard]] tiplow::Sprite* part(Part p) const { return character_.at(std::size_t(p)); }
    [[nodiscard]] tiplow::ScrollView* panel(Category c) const {
        return panels_.panel(std::size_t(c));
    }
    [[nodiscard]] tiplow::MenuItem* item(Category c, std::size_t k) const {
        return panels_.item(std::size_t(c), k);
    }
    [[nodiscard]] tiplow::Sprite* tool(int tag) const;
    [[nodiscard]] const PanelMotion& motion() const { return motion_; }
    [[nodiscard]] MyScroll* shelf() const { return toolShelf; }
    [[nodiscard]] BMSMenu* panelMenu() const { return menuPanel; }
    // The category of a shelf tool's tag, or kCategories for a tag no tool has.
    [[nodiscard]] static Category categoryOf(int tag);

    // --- state, under the names the make-up's design gives it -----------------------------------
    // Plain pointers into this layer's own tree, valid while it holds its children.
    BMSMenu* menuPanel = nullptr;
    tiplow::Sprite* background = nullptr;
    tiplow::Sprite* shelfBackground = nullptr;
    tiplow::Sprite* panelBackdrop = nullptr;
    MyScroll* toolShelf = nullptr;
    std::array<tiplow::Layer*, kPages> pages{};
    tiplow::Vec2 eyeRestLeft, eyeRestRight;
    std::array<bool, kCategories> panelClosed{};
    // Page-layer space; page p (1..5) at index p − 1.
    std::array<std::array<tiplow::Rect, kToolsPerPage>, kPages> toolRect{};
    int lastPage = 1;
    int toolIndex = 0;
    bool flagChoiceReady = false;
    bool flagTapSound = false;
    bool flagTouch = false;
    bool flagToolTouched = false;
    tiplow::Vec2 touchPoint, touchStart;

private:
    bool init();
    void after(double seconds, void (MakeUpView::*fn)());
    void choose(Category c, tiplow::MenuItem* item);
    void endTouch(const tiplow::TouchSet& touches, bool cancelled);

    CharacterLayers character_;
    ItemPanels panels_;
    PanelMotion motion_;
    PupilTracker pupils_;
    IdleBehaviour idle_;
    std::unique_ptr<ItemChoice> choice_;
    std::vector<ItemChoiceRow> choiceRows_;
    bool touchLive_ = false;  // the layer saw the current touch begin
};
