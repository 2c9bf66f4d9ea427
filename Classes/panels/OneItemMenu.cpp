// One-item menus.
#include "Classes/panels/OneItemMenu.h"

// Wraps one image item in a menu and returns both; item is a plain pointer, so the caller must
// keep menu or add it to a tree.
OneItemMenu OneItemMenu::create(const std::string& image, int tag,
                                std::function<void(tiplow::MenuItem*)> callback) {
    OneItemMenu button;
    tiplow::RefPtr<tiplow::MenuItemImage> item =
        tiplow::MenuItemImage::create(image, image, std::move(callback));
    item->setTag(tag);
    item->setPosition(0, 0);
    button.menu = tiplow::Menu::createWithItem(item.get());
    button.item = item.get();
    return button;
}
