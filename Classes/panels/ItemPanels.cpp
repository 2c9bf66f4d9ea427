// Building the item panels from their table.
#include "Classes/panels/ItemPanels.h"

#include "Classes/shared/CharacterLayers.h"
#include "Classes/panels/MenuTouchDown.h"
#include "Classes/common/ScreenLayout.h"

using namespace tiplow;

// Turns each table row into a scroll view holding a menu of thumbnails, and hands out borrowed
// pointers to the results. Panels are built in row order, so one index names the same row in the
// table, in item() and in the choose call. Within a panel the "none" entry comes first when the
// row has one, then the thumbnails by number. An index out of range gives null, as does a lookup
// before build.
MenuItem* ItemPanels::item(std::size_t i, std::size_t k) const {
    if (i >= panels_.size() || k >= panels_[i].items.size()) return nullptr;
    return panels_[i].items[k];
}

void ItemPanels::build(Layer* owner, const std::vector<ItemPanelRow>& rows, Size backdrop,
                       Vec2 hidden, const Choose& choose) {
    const float px = plainX(), py = plainY(), S = meanFactor();
    panels_.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ItemPanelRow& row = rows[i];
        // With a 300 x 800 backdrop the view is 290 x 720 before scaling, or 300 x 720 for a
        // full-width row.
        const Size view{(row.fullWidth ? backdrop.width : backdrop.width - 10) * px,
                        (backdrop.height - 80) * py};
        RefPtr<ScrollView> panel = ScrollView::create(view);
        owner->addChild(panel.get(), kZ);
        panel->setPosition(hidden);
        panel->setDirection(ScrollView::Direction::Vertical);
        panel->setContentSize({row.contentAsBackdrop ? (backdrop.width - 10) * px : view.width,
                               row.contentHeight * py});

        Built built;
        built.view = panel.get();
        auto makeItem = [&](const std::string& image, int tag, float scale) {
            // Taps come after build has returned, so the handler keeps its own copies of choose
            // and i.
            RefPtr<MenuItemImage> thumb = MenuItemImage::create(
                image, image, [choose, i](MenuItem* item) { choose(i, item); });
            thumb->setTag(tag);
            thumb->setScale(scale);
            built.items.push_back(thumb.get());
            return thumb;
        };
        std::vector<RefPtr<MenuItemImage>> kept;  // alive until a menu holds them
        RefPtr<MenuItemImage> none;
        // Tags run on without gaps: with firstTag 10 the "none" entry takes 10 and the first
        // thumbnail 11; without that entry the first thumbnail takes 10.
        int tag = row.firstTag;
        if (row.none) none = makeItem(kNone, tag++, 0.3f * S);
        for (int n = row.firstNumber; n <= row.lastNumber; ++n)
            kept.push_back(makeItem(CharacterLayers::imageOf(row.thumbs, n), tag++, S));

        std::vector<MenuItem*> inMenu;
        // Left out of this menu, a lone "none" entry still sits at index 0 of built.items.
        if (none && !row.noneAlone) inMenu.push_back(none.get());
        for (const auto& thumb : kept) inMenu.push_back(thumb.get());
        RefPtr<MenuTouchDown> menu = MenuTouchDown::createWithArray(inMenu);
        menu->alignItemsVerticallyWithPadding(row.padding * S);
        menu->setPosition(plainPoint(row.menuX, row.menuY));
        panel->addChild(menu.get());
        built.menu = menu.get();
        if (none && row.noneAlone) {
            // An ordinary menu: it claims its touch for itself, before the panel and the layer.
            RefPtr<Menu> alone = Menu::createWithItem(none.get());
            alone->setPosition(plainPoint(row.menuX, row.noneY));
            panel->addChild(alone.get());
        }
        panels_.push_back(std::move(built));
    }
}
