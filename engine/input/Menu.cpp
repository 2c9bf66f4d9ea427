// The menu: touch tracking over its items, vertical alignment and its dispatch registration.
#include "engine/input/Menu.h"

#include "engine/core/Log.h"
#include "engine/input/ScrollView.h"
#include "engine/input/TouchDispatcher.h"

namespace tiplow {

// Builds a menu from a list of items and turns the touch dispatcher's call-backs into selecting
// and activating them. A touch that begins on an item moves the menu from Waiting to Tracking;
// moves swap the selection, and the release or a cancel returns it to Waiting. Selection and state
// change together, so a second touch is refused while one is tracked. The menu joins the dispatch
// on entering the running scene or when touches are switched on there, and leaves it on exit, on
// switching off or on destruction.
RefPtr<Menu> Menu::create() { return makeRef<Menu>(); }

RefPtr<Menu> Menu::createWithItem(MenuItem* item) { return createWithArray({item}); }

RefPtr<Menu> Menu::createWithItems(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

// Null entries are skipped by addItems, so a list of nulls gives an empty menu.
RefPtr<Menu> Menu::createWithArray(const std::vector<MenuItem*>& items) {
    RefPtr<Menu> menu = makeRef<Menu>();
    menu->addItems(items);
    return menu;
}

Menu::Menu() = default;

Menu::~Menu() {
    // A menu may die without leaving the running scene (the engine being reset).
    if (registered_) unregisterFromTouchDispatcher();
}

void Menu::addItems(const std::vector<MenuItem*>& items) {
    for (MenuItem* item : items)
        if (item) addChild(item, 0);
}

// The sum starts at minus one padding because n items have n - 1 gaps. Heights 40 and 60 with
// padding 5 give 105, so top starts at 52.5; the centres land at 32.5 and -22.5, and the column
// ends at -52.5. Positions are centres, which relies on the items' middle anchor.
void Menu::alignItemsVerticallyWithPadding(float padding) {
    const auto& children = getChildren();
    if (children.empty()) return;
    float height = -padding;
    for (const auto& child : children)
        height += child->getContentSize().height * child->getScaleY() + padding;
    float top = height / 2;
    for (const auto& child : children) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, top - h / 2);
        top -= h + padding;
    }
}

// --- registration ----------------------------------------------------------------------------

void Menu::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    // Outside the running scene only the flag changes; onEnter reads it later.
    if (!isRunning()) return;
    if (enabled) {
        registerWithTouchDispatcher();
        // Set by the caller because the hook is virtual and an override cannot reach this private
        // flag.
        registered_ = true;
    } else {
        unregisterFromTouchDispatcher();
    }
}

void Menu::registerWithTouchDispatcher() {
    if (TouchDispatcher* dispatcher = TouchDispatcher::current())
        dispatcher->addTargetedHandler(this, touchPriority(), swallowsTouches());
}

void Menu::unregisterFromTouchDispatcher() {
    // Whatever dispatcher the menu registered with, only the installed one can still exist.
    if (TouchDispatcher* dispatcher = TouchDispatcher::current())
        dispatcher->removeTargetedHandler(this);
    registered_ = false;
    // No more events come for a touch in progress: forget it.
    if (state_ == State::Tracking) {
        // The item loses its pressed look but is not activated.
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
        state_ = State::Waiting;
    }
}

void Menu::onEnter() {
    Layer::onEnter();
    if (touchEnabled_ && !registered_) {
        registerWithTouchDispatcher();
        registered_ = true;
    }
}

void Menu::onExit() {
    if (registered_) unregisterFromTouchDispatcher();
    Layer::onExit();
}

// --- touches ---------------------------------------------------------------------------------

bool Menu::canTakeTouches() const {
    // onTouchBegan asks this; moves and the release do not, so a menu hidden during a touch still
    // finishes it.
    if (!isVisible() || !enabled_) return false;
    for (const Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const auto& children = getChildren();
    // Topmost first: the reverse of drawing order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Size size = item->getContentSize();
        // Testing in the item's own space makes its scale and position count without adjusting the
        // rectangle.
        const Vec2 local = item->convertToNodeSpace(touch->location);
        if (!Rect(0, 0, size.width, size.height).containsPoint(local)) continue;
        if (ScrollView::clipsAway(item, touch->location)) continue;
        return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    if (state_ != State::Waiting || !canTakeTouches()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    state_ = State::Tracking;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (state_ != State::Tracking) log("Menu: touch moved while not tracking one");
    MenuItem* item = itemForTouch(touch);
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    // Null when the finger has slid off the items. The state stays Tracking, so sliding back onto
    // an item selects it again.
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (state_ != State::Tracking) log("Menu: touch ended while not tracking one");
    // The call-back may replace the scene or remove this menu: both must live through it.
    RefPtr<Menu> keepAlive(this);
    // Selection and state are cleared before the call-back runs, so code it calls finds the menu
    // ready for a new touch. The item is the one chosen by the last begin or move; the release
    // does not search again.
    RefPtr<MenuItem> item = std::move(selectedItem_);
    selectedItem_ = nullptr;
    state_ = State::Waiting;
    if (!item) return;
    item->unselected();
    if (activatesOnRelease(item.get(), touch)) activateItem(item.get());
}

void Menu::onTouchCancelled(Touch* /*touch*/) {
    if (state_ != State::Tracking) log("Menu: touch cancelled while not tracking one");
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = State::Waiting;
}

// Item::activate checks the enabled flag again, so an item disabled while pressed does nothing.
void Menu::activateItem(MenuItem* item) {
    if (item) item->activate();
}

}  // namespace tiplow
