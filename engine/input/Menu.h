// Menus of image buttons: the item classes and the menu that tracks a touch over them.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Texture.h"
#include "engine/input/TargetedTouchHandler.h"

namespace tiplow {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    static RefPtr<MenuItem> create(Callback callback = {});
    explicit MenuItem(Callback callback = {});
    [[nodiscard]] const char* className() const override { return "MenuItem"; }

    // A disabled item is skipped by touches and activates nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }

    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    [[nodiscard]] bool isSelected() const { return selected_; }
    // Runs the call-back of an enabled item; the item stays alive while it runs.
    virtual void activate();

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    // In the parent's (the menu's) space.
    [[nodiscard]] Rect getRect() const { return getBoundingBox(); }

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// Shows its normal image, or its selected image while a finger is on it. Its content size is
// the normal image's; a selected image of another size draws from the same corner.
class MenuItemImage : public MenuItem {
public:
    // An empty selected image name means "the normal image".
    static RefPtr<MenuItemImage> create(const std::string& normalImage,
                                        const std::string& selectedImage,
                                        std::function<void(MenuItem*)> callback);
    MenuItemImage(Texture* normal, Texture* selected, Callback callback);
    [[nodiscard]] const char* className() const override { return "MenuItemImage"; }
    [[nodiscard]] std::string imageName() const override;

    void setNormalImage(Texture* texture);
    void setSelectedImage(Texture* texture);
    [[nodiscard]] Texture* getNormalImage() const { return normal_.get(); }
    [[nodiscard]] Texture* getSelectedImage() const { return selected_.get(); }

    void draw(DrawContext& ctx, const AffineTransform& toWorld) override;

private:
    [[nodiscard]] Texture* shown() const;

    RefPtr<Texture> normal_;
    RefPtr<Texture> selected_;
};

// A layer of menu items. Items sit at their own positions relative to the menu, which (like
// any layer) puts its content's bottom-left corner at its position.
//
// A touch that begins on an enabled, visible item of a visible, enabled menu whose ancestors
// are all visible selects the item; moving off and on changes the selection; the release
// activates the item selected then. Items that a scroll view around the menu clips away
// cannot be touched. While the menu is in the running scene it is a targeted handler, by
// default at kMenuHandlerPriority and swallowing; subclasses change that through the hooks.
class Menu : public Layer, public TargetedTouchHandler {
public:
    enum class State { Waiting, Tracking };

    static RefPtr<Menu> create();
    static RefPtr<Menu> createWithItem(MenuItem* item);
    static RefPtr<Menu> createWithItems(std::initializer_list<MenuItem*> items);
    static RefPtr<Menu> createWithArray(const std::vector<MenuItem*>& items);
    Menu();
    ~Menu() override;
    [[nodiscard]] const char* className() const override { return "Menu"; }

    // Adds items in order, at z 0.
    void addItems(const std::vector<MenuItem*>& items);

    // A column centred on the menu's origin, first item on top; `padding` is the gap between
    // neighbours (negative overlaps them). Scaled items count with their scaled height.
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }

    // A disabled menu refuses new touches (a touch already on an item goes on).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }

    // Takes the menu out of (or back into) the touch dispatch. Hides the layer's switch: a
    // menu never listens as a standard layer.
    void setTouchEnabled(bool enabled) override;
    [[nodiscard]] bool isTouchEnabled() const override { return touchEnabled_; }

    // --- hooks for menus that take part in the dispatch differently ----------------------
    // Called when the menu enters the running scene (and touches are enabled).
    virtual void registerWithTouchDispatcher();
    [[nodiscard]] virtual int touchPriority() const { return kMenuHandlerPriority; }
    [[nodiscard]] virtual bool swallowsTouches() const { return true; }
    // Whether a release over the selected item activates it (by default always).
    [[nodiscard]] virtual bool activatesOnRelease(const MenuItem* /*item*/,
                                                  const Touch* /*touch*/) const {
        return true;
    }
    // The step of a release that activates; by default the item's activate().
    virtual void activateItem(MenuItem* item);

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    // The topmost enabled, visible item under the touch, or null.
    [[nodiscard]] virtual MenuItem* itemForTouch(const Touch* touch) const;

    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] MenuItem* selectedItem() const { return selectedItem_.get(); }

    void onEnter() override;
    void onExit() override;

protected:
    static constexpr float kDefaultPadding = 5;

    // Visible, enabled, and every ancestor visible.
    [[nodiscard]] bool canTakeTouches() const;
    void setState(State state) { state_ = state; }
    void setSelectedItem(MenuItem* item) { selectedItem_ = item; }

private:
    void unregisterFromTouchDispatcher();

    bool enabled_ = true;
    bool touchEnabled_ = true;
    bool registered_ = false;
    State state_ = State::Waiting;
    RefPtr<MenuItem> selectedItem_;  // kept alive until the touch is over, even if removed
};

}  // namespace tiplow
