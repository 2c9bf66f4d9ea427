// Menus: which touches select and activate an item, the menu's place in the dispatch, its
// life through the call-back, the vertical column and how image items draw.
#include "engine/input/Menu.h"

#include "engine/core/DrawContext.h"
#include "engine/input/ScrollView.h"
#include "tests/engine/input/InputTestSupport.h"

namespace tiplow::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds small menus in a running scene, drives them with touches given in window points and
// compares the journal that item callbacks and an optional layer write to. A touch goes through
// the dispatcher to the menu, which claims it when it begins on a usable item, follows it from
// item to item and activates on release. What the menu does not claim or swallow reaches the
// layer, so the journal shows who got the touch as well as what was activated. The scene holds the
// menus and layers, and some tests drop their own references to check lifetimes.
class MenuTest : public InputTest {
protected:
    // A 40 x 20 item centred on `at`, in a menu placed at `menuAt`; activations are journaled
    // by tag.
    RefPtr<MenuItemImage> makeItem(int tag, Vec2 at) {
        // The callback reads the tag when it fires, so setting the tag after construction is
        // enough.
        auto item = makeRef<MenuItemImage>(normal_.get(), selected_.get(), [this](MenuItem* i) {
            journal.push_back("activated:" + std::to_string(i->getTag()));
        });
        item->setTag(tag);
        item->setPosition(at);
        return item;
    }
    // The caller may drop the returned reference, since the parent then keeps the menu alive.
    // Without a parent argument the menu goes straight into the running scene and can be touched
    // at once.
    RefPtr<Menu> addMenu(std::initializer_list<MenuItem*> items, Vec2 menuAt = {100, 200},
                         Node* parent = nullptr) {
        RefPtr<Menu> menu = Menu::createWithItems(items);
        menu->setPosition(menuAt);
        (parent ? parent : scene_.get())->addChild(menu.get());
        return menu;
    }
    // The raw pointer stays valid only as long as the scene holds the layer. Touches are switched
    // on before the layer is added, so it listens from the moment it enters.
    RecordingLayer* addLayer() {
        auto layer = makeRef<RecordingLayer>("layer", journal);
        layer->setTouchEnabled(true);
        scene_->addChild(layer.get());
        return layer.get();
    }

    RefPtr<Texture> normal_ = solidTexture("button.png", 40, 20);
    RefPtr<Texture> selected_ = solidTexture("button-down.png", 40, 20);
};

// Item 1 spans window x 80..120, y 190..210 (menu at (100, 200), item at (0, 0)); item 2 is
// 60 points to the right.
struct Step {
    enum Kind { Down, Move, Up } kind;
    Vec2 at;
};
struct SelectionCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;  // activations and what the layer under the menu saw
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class MenuSelectionTest : public MenuTest, public ::testing::WithParamInterface<SelectionCase> {};

// The layer is there to catch leaks: a touch the menu claims must leave no layer entry at all, so
// comparing the whole journal checks activation and swallowing together. Whatever the path of the
// finger, no item may stay selected at the end.
TEST_P(MenuSelectionTest, ReleaseActivatesTheItemSelectedThen) {
    auto one = makeItem(1, {0, 0}), two = makeItem(2, {60, 0});
    addLayer();
    addMenu({one.get(), two.get()});
    for (const Step& s : GetParam().steps) {
        if (s.kind == Step::Down) down(s.at);
        if (s.kind == Step::Move) move(s.at);
        if (s.kind == Step::Up) up(s.at);
    }
    EXPECT_EQ(journal, GetParam().expected);
    EXPECT_FALSE(one->isSelected());
    EXPECT_FALSE(two->isSelected());
}

// The edge case taps (120, 210), the far corner of item 1, so the upper bounds count as inside. In
// the last case x = 130 lies between item 1, which ends at 120, and item 2, which starts at 140.
// The menu refuses that touch when it begins, and moving onto item 2 later does not bring it back.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuSelectionTest,
    ::testing::Values(
        SelectionCase{"TapOnItem", {{Step::Down, {85, 195}}, {Step::Up, {85, 195}}}, {"activated:1"}},
        SelectionCase{"TapOnItemEdge", {{Step::Down, {120, 210}}, {Step::Up, {120, 210}}},
                      {"activated:1"}},
        SelectionCase{"ReleaseOffTheItemActivatesNothing",
                      {{Step::Down, {100, 200}}, {Step::Move, {100, 260}}, {Step::Up, {100, 260}}},
                      {}},
        SelectionCase{"MovingBackOnSelectsAgain",
                      {{Step::Down, {100, 200}}, {Step::Move, {100, 260}}, {Step::Move, {101, 201}},
                       {Step::Up, {101, 201}}},
                      {"activated:1"}},
        SelectionCase{"ReleaseOnAnotherItemActivatesThatOne",
                      {{Step::Down, {100, 200}}, {Step::Move, {160, 200}}, {Step::Up, {160, 200}}},
                      {"activated:2"}},
        SelectionCase{"TouchBetweenItemsGoesToTheLayer",
                      {{Step::Down, {130, 200}}, {Step::Move, {160, 200}}, {Step::Up, {160, 200}}},
                      {"layer:began", "layer:moved", "layer:ended"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every condition that makes a touch on an item fall through to the layer instead.
struct RefusalCase {
    const char* name;
    // Runs once the item, menu and holder are all in the scene, so each case changes a live tree.
    // The holder is the menu's parent.
    std::function<void(Menu&, MenuItem&, Node& holder)> arrange;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class MenuRefusalTest : public MenuTest, public ::testing::WithParamInterface<RefusalCase> {};

// The tap hits the exact centre of the item, so only the arranged condition can explain a refusal.
// The journal must show the layer getting the full touch and no activation.
TEST_P(MenuRefusalTest, TouchOnItemIsRefused) {
    auto item = makeItem(1, {0, 0});
    addLayer();
    auto holder = Node::create();
    scene_->addChild(holder.get());
    auto menu = addMenu({item.get()}, {100, 200}, holder.get());
    GetParam().arrange(*menu, *item, *holder);
    tap({100, 200});
    EXPECT_THAT(journal, ElementsAre("layer:began", "layer:ended"));
}

// The hidden ancestor case leaves the menu and item themselves visible, so the menu has to look up
// the parent chain. In the removal case the test's own reference keeps the menu alive, which makes
// it a check of leaving the scene and not of destruction.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuRefusalTest,
    ::testing::Values(
        RefusalCase{"DisabledItem", [](Menu&, MenuItem& i, Node&) { i.setEnabled(false); }},
        RefusalCase{"HiddenItem", [](Menu&, MenuItem& i, Node&) { i.setVisible(false); }},
        RefusalCase{"ZeroScaleItem", [](Menu&, MenuItem& i, Node&) { i.setScale(0); }},
        RefusalCase{"DisabledMenu", [](Menu& m, MenuItem&, Node&) { m.setEnabled(false); }},
        RefusalCase{"HiddenMenu", [](Menu& m, MenuItem&, Node&) { m.setVisible(false); }},
        RefusalCase{"HiddenAncestor", [](Menu&, MenuItem&, Node& h) { h.setVisible(false); }},
        RefusalCase{"MenuTouchesOff", [](Menu& m, MenuItem&, Node&) { m.setTouchEnabled(false); }},
        RefusalCase{"MenuLeftTheScene", [](Menu& m, MenuItem&, Node&) { m.removeFromParent(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Measured from the centre, the turned item reaches 20 sideways and 40 up. The first tap at (15,
// 35) hits only if the rotation counts, since unturned the item would reach just 20 up. The second
// at (30, 0) would hit the unturned item, which reaches 40 sideways, but must miss here.
TEST_F(MenuTest, HitTestFollowsItemTransform) {
    // Scaled twice and turned a quarter: the 40 x 20 item covers 40 wide, 80 high.
    auto item = makeItem(1, {0, 0});
    item->setScale(2);
    item->setRotation(90);
    addMenu({item.get()});
    tap({100 + 15, 200 + 35});
    tap({100 + 30, 200});
    EXPECT_THAT(journal, ElementsAre("activated:1"));
}

TEST_F(MenuTest, SelectionShowsTheSelectedImage) {
    auto item = makeItem(1, {0, 0});
    addMenu({item.get()});
    EXPECT_EQ(item->imageName(), "button.png");
    down({100, 200});
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->imageName(), "button-down.png");
    // The finger is still down but has left the item, so the normal image must return without
    // waiting for the release.
    move({100, 300});
    EXPECT_EQ(item->imageName(), "button.png");
}

// Both items cover the same area, so only the order in which the menus were added can decide. A
// single entry also shows that the earlier menu does not get the touch as well.
TEST_F(MenuTest, LaterMenuAtTheSamePointTakesTheTouch) {
    // The gear, added after the home menu at the same place, lies over it.
    auto home = makeItem(102, {0, 0}), gear = makeItem(110, {0, 0});
    addMenu({home.get()});
    addMenu({gear.get()});
    tap({100, 200});
    EXPECT_THAT(journal, ElementsAre("activated:110"));
}

TEST_F(MenuTest, OverlappingItemsOfOneMenuGoToTheOneDrawnOnTop) {
    auto first = makeItem(1, {0, 0}), second = makeItem(2, {0, 0});
    auto menu = addMenu({first.get(), second.get()});
    tap({100, 200});
    // Raising the first item's z-order puts it on top of its sibling, and the same tap must now
    // find it. Hit testing thus follows the current drawing order, not the order of creation.
    menu->reorderChild(first.get(), 1);
    tap({100, 200});
    EXPECT_THAT(journal, ElementsAre("activated:2", "activated:1"));
}

// The items sit at window y 200 and 300, either side of the limit of 240. The first release
// activates item 7. The second is turned down by the hook, yet item 8 must still lose its
// selection. As the menu does not swallow, the layer sees both taps, and the activation comes
// before the layer's own "ended".
TEST_F(MenuTest, OverriddenHooksChangeDispatchAndActivation) {
    // Listens at 0 without swallowing, and activates only releases in the lower half.
    struct PassThrough : Menu {
        int touchPriority() const override { return 0; }
        bool swallowsTouches() const override { return false; }
        bool activatesOnRelease(const MenuItem*, const Touch* t) const override {
            return t->getLocation().y < 240;
        }
    };
    addLayer();
    auto menu = makeRef<PassThrough>();
    auto low = makeItem(7, {0, 0}), high = makeItem(8, {0, 100});
    menu->addItems({low.get(), high.get()});
    menu->setPosition(100, 200);
    scene_->addChild(menu.get());
    tap({100, 200});
    tap({100, 300});
    EXPECT_THAT(journal, ElementsAre("layer:began", "activated:7", "layer:ended", "layer:began",
                                     "layer:ended"));
    EXPECT_FALSE(high->isSelected());
}

// Registration has to follow entering and leaving the scene, including a second entry after a
// removal. The item passed in is a temporary, so the menu must hold its own reference to it.
TEST_F(MenuTest, RegistersOnlyWhileInTheRunningScene) {
    auto menu = Menu::createWithItem(makeItem(1, {0, 0}).get());
    EXPECT_FALSE(dispatcher_->hasTargetedHandler(menu.get()));
    scene_->addChild(menu.get());
    EXPECT_TRUE(dispatcher_->hasTargetedHandler(menu.get()));
    menu->removeFromParent();
    EXPECT_FALSE(dispatcher_->hasTargetedHandler(menu.get()));
    scene_->addChild(menu.get());
    // The plain pointer keeps nothing alive. Once the scene lets go, it serves only as a key to
    // look up a handler that should have been unregistered, and must not be dereferenced.
    Menu* raw = menu.get();
    menu = nullptr;
    scene_->removeAllChildren();  // the last reference goes with it
    EXPECT_FALSE(dispatcher_->hasTargetedHandler(raw));
}

// The callback destroys the objects that are in the middle of calling it. Dropping the local item
// reference below matters, since otherwise the test itself would keep the item alive. The tag is
// read after the removal, so the dispatch has to hold the item until the callback returns.
TEST_F(MenuTest, CallbackMayRemoveTheMenuItself) {
    auto item = makeItem(1, {0, 0});
    item->setCallback([this](MenuItem* i) {
        i->getParent()->removeFromParent();  // the scene held the menu's only reference
        journal.push_back("removed:" + std::to_string(i->getTag()));
    });
    addMenu({item.get()});
    item = nullptr;
    tap({100, 200});  // ASan reports any use of the freed menu or item
    EXPECT_THAT(journal, ElementsAre("removed:1"));
    EXPECT_EQ(dispatcher_->targetedHandlerCount(), 0u);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

// Replacing the scene from inside a touch must leave no handler of the old scene behind, whether
// targeted or standard. The new scene is passed from a temporary reference, so the director has to
// keep its own.
TEST_F(MenuTest, CallbackMayReplaceTheScene) {
    auto item = makeItem(1, {0, 0});
    item->setCallback([](MenuItem*) { Engine::get().director().replaceScene(Scene::create().get()); });
    addMenu({item.get()});
    addLayer();
    item = nullptr;
    tap({100, 200});
    // The fixture's reference would keep the old scene alive past the switch, so it is dropped
    // before the frame that completes the change.
    scene_ = nullptr;
    frames(1);
    EXPECT_EQ(dispatcher_->targetedHandlerCount(), 0u);
    EXPECT_EQ(dispatcher_->standardHandlerCount(), 0u);
    EXPECT_THAT(journal, IsEmpty());
}

// Cancelling must both clear the selection and end the menu's hold on the touch. The tap that
// follows would activate nothing if the menu still thought it was tracking a finger.
TEST_F(MenuTest, CancelledTouchActivatesNothing) {
    auto item = makeItem(1, {0, 0});
    addMenu({item.get()});
    down({100, 200});
    dispatcher_->cancelAllTouches();
    EXPECT_FALSE(item->isSelected());
    tap({100, 200});  // the menu waits for touches again
    EXPECT_THAT(journal, ElementsAre("activated:1"));
}

TEST_F(MenuTest, AlignVerticallyCentresTheColumnOnTheMenu) {
    // The start position (5, 5) is deliberately off the axis, so the zeros expected below show
    // that x is reset as well as y.
    auto tall = makeItem(1, {5, 5}), doubled = makeItem(2, {5, 5}), small = makeItem(3, {5, 5});
    tall->setNormalImage(solidTexture("tall.png", 10, 40).get());
    doubled->setScale(1, 2);  // 20 high, counts 40
    small->setNormalImage(solidTexture("small.png", 10, 30).get());
    auto menu = Menu::createWithItems({tall.get(), doubled.get(), small.get()});
    // Column height 40 + 40 + 30 + 2 * 10 = 130, so its top lies at y = 65.
    menu->alignItemsVerticallyWithPadding(10);
    // Working down from 65: the first item is 40 high and centres at 45, ending at 25. Less the
    // padding of 10, the next starts at 15 and centres at -5. The last starts at -35 and, being 30
    // high, centres at -50.
    EXPECT_EQ(tall->getPosition(), Vec2(0, 45));
    EXPECT_EQ(doubled->getPosition(), Vec2(0, -5));
    EXPECT_EQ(small->getPosition(), Vec2(0, -50));
    menu->alignItemsVerticallyWithPadding(-20);  // overlapping: 110 - 40 = 70 high
    // The column now starts at 35. The first item centres at 15 and ends at -5, and the negative
    // padding lifts the next start back to 15, so the second centres at -5 again.
    EXPECT_EQ(tall->getPosition(), Vec2(0, 15));
    EXPECT_EQ(doubled->getPosition(), Vec2(0, -5));
    EXPECT_EQ(small->getPosition(), Vec2(0, -20));
}

TEST_F(MenuTest, ImageItemDrawsTheShownImageWithItsTintAndOpacity) {
    auto item = makeItem(1, {0, 0});
    item->setOpacity(100);
    item->setColor({10, 20, 30});
    addMenu({item.get()});
    RecordingRenderer renderer;
    director().drawScene(renderer);
    down({100, 200});
    director().drawScene(renderer);
    // The recorder clears its calls at the start of each scene, so this is the second drawing
    // alone, made with the item pressed.
    ASSERT_EQ(renderer.calls.size(), 1u);
    const Quad& q = renderer.calls[0].quad;
    EXPECT_EQ(q.texture, selected_.get());
    EXPECT_EQ(q.color, (Color4B{10, 20, 30, 100}));
    // Corner 0 is the lower left and corner 3 the upper right of the 40 x 20 image centred at
    // (100, 200). The item's opacity of 100 arrives as the alpha of the quad's colour.
    EXPECT_EQ(q.corners[0].pos, Vec2(80, 190));
    EXPECT_EQ(q.corners[3].pos, Vec2(120, 210));
}

// The tap lands exactly on the item's position, so the test does not depend on what size an item
// without its image gets. The requested name must survive the failed load.
TEST_F(MenuTest, MissingImageStillGivesATouchableItem) {
    auto item = MenuItemImage::create("no-such-button.png", "", [this](MenuItem*) {
        journal.push_back("activated");
    });
    item->setPosition(0, 0);
    addMenu({item.get()});
    tap({100, 200});
    EXPECT_THAT(journal, ElementsAre("activated"));
    EXPECT_EQ(item->imageName(), "no-such-button.png");
}

}  // namespace
}  // namespace tiplow::test
