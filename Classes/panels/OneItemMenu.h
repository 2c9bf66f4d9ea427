// A button as the game builds every one: a menu of its own holding one image item that shows
// the same picture in both states.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/input/Menu.h"

struct OneItemMenu {
    tiplow::RefPtr<tiplow::Menu> menu;
    tiplow::MenuItemImage* item = nullptr;  // owned by `menu`

    // The item is centred on the menu's position; `tag` is the item's.
    static OneItemMenu create(const std::string& image, int tag,
                              std::function<void(tiplow::MenuItem*)> callback);
};
