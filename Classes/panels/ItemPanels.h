// The item panels of the make-up table and the wardrobe: per category a vertical scroll view of
// numbered thumbnails in a pass-through menu, built from one table row each.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Scene.h"
#include "engine/input/Menu.h"
#include "engine/input/ScrollView.h"

class MenuTouchDown;

struct ItemPanelRow {
    const char* thumbs;           // "%d" family of the thumbnails
    int firstTag;                 // tag of the first entry; entry k is firstTag + k
    int firstNumber, lastNumber;  // thumbnail numbers, in order
    bool none;                    // a "none.png" entry comes first
    float contentHeight;          // design units on the y axis
    float menuX, menuY;           // design point in the content
    float padding;                // times S
    bool fullWidth;               // the view as wide as the backdrop (else 10 image points less)
    bool contentAsBackdrop;       // content (backdrop − 10) wide (else as wide as the view)
    bool noneAlone;               // "none.png" in an ordinary menu of its own, at noneY
    float noneY;
};

class ItemPanels {
public:
    static constexpr const char* kNone = "none.png";
    static constexpr int kZ = 22;
    using Choose = std::function<void(std::size_t panel, tiplow::MenuItem* item)>;

    // Adds one panel a row to `owner` at `hidden` (window points); `backdrop` is the image
    // size of the panel backdrop, which sets the panels' sizes.
    void build(tiplow::Layer* owner, const std::vector<ItemPanelRow>& rows, tiplow::Size backdrop,
               tiplow::Vec2 hidden, const Choose& choose);

    [[nodiscard]] std::size_t size() const { return panels_.size(); }
    // Null past the end. Plain pointers into the owner's tree.
    [[nodiscard]] tiplow::ScrollView* panel(std::size_t i) const {
        return i < panels_.size() ? panels_[i].view : nullptr;
    }
    [[nodiscard]] tiplow::MenuItem* item(std::size_t i, std::size_t k) const;
    [[nodiscard]] std::size_t itemCount(std::size_t i) const {
        return i < panels_.size() ? panels_[i].items.size() : 0;
    }
    [[nodiscard]] MenuTouchDown* menu(std::size_t i) const {
        return i < panels_.size() ? panels_[i].menu : nullptr;
    }

private:
    struct Built {
        tiplow::ScrollView* view = nullptr;
        MenuTouchDown* menu = nullptr;
        std::vector<tiplow::MenuItem*> items;
    };
    std::vector<Built> panels_;
};
