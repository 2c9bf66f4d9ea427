// A menu of image items that lets touches through: it listens at an ordinary priority and never
// swallows, so the scroll view holding it still scrolls while an item is pressed.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/Menu.h"

// Selection and activation are the engine menu's, with one more condition: an item activates
// only when the release lies strictly inside the window's height. Where thumbnails overlap
// (negative padding), the engine menu's rule holds: the item drawn on top wins the touch.
// Touches in the wrong state (a move or end it never claimed) are reported in the log by the
// engine menu, which then carries on as if the state were right.
class MenuTouchDown : public tiplow::Menu {
public:
    static tiplow::RefPtr<MenuTouchDown> createWithArray(
        const std::vector<tiplow::MenuItem*>& items);
    // `items` ends at the first null.
    static tiplow::RefPtr<MenuTouchDown> createWithItems(tiplow::MenuItem* first,
                                                         tiplow::MenuItem* const* items);
    static tiplow::RefPtr<MenuTouchDown> create();
    template <class... Items>
    static tiplow::RefPtr<MenuTouchDown> create(tiplow::MenuItem* first, Items*... rest) {
        return createWithArray({first, rest...});
    }
    [[nodiscard]] const char* className() const override { return "MenuTouchDown"; }

    [[nodiscard]] int touchPriority() const override { return 0; }
    [[nodiscard]] bool swallowsTouches() const override { return false; }
    [[nodiscard]] bool activatesOnRelease(const tiplow::MenuItem* item,
                                          const tiplow::Touch* touch) const override;
};
