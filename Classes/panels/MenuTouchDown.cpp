// The pass-through menu: registration and the release rule.
#include "Classes/panels/MenuTouchDown.h"

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Touch.h"

using namespace tiplow;

// Builds menus from item lists that may hold nulls, and narrows the engine menu's release rule to
// the window's height. The other factories end in createWithArray, which drops null items before
// it hands the rest to addItems.
RefPtr<MenuTouchDown> MenuTouchDown::createWithArray(const std::vector<MenuItem*>& items) {
    RefPtr<MenuTouchDown> menu = makeRef<MenuTouchDown>();
    std::vector<MenuItem*> present;
    for (MenuItem* item : items)
        if (item) present.push_back(item);
    menu->addItems(present);
    return menu;
}

RefPtr<MenuTouchDown> MenuTouchDown::createWithItems(MenuItem* first, MenuItem* const* items) {
    std::vector<MenuItem*> all;
    // A null first item gives an empty menu, and items is then not read.
    if (first) {
        all.push_back(first);
        for (; items && *items; ++items) all.push_back(*items);
    }
    return createWithArray(all);
}

RefPtr<MenuTouchDown> MenuTouchDown::create() {
    return createWithArray({});
}

bool MenuTouchDown::activatesOnRelease(const MenuItem* /*item*/, const Touch* touch) const {
    const float height = Engine::get().director().getWinSize().height;
    // Both bounds are strict: at height 480 a release at y = 0 or y = 480 activates nothing.
    return touch && touch->location.y > 0 && touch->location.y < height;
}
