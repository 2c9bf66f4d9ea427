// The pass-through menu: it shares touches with what lies beneath and activates only inside the
// window's height.
#include "Classes/panels/MenuTouchDown.h"
#include "engine/input/TargetedTouchHandler.h"
#include "tests/game/GameTest.h"

namespace {

using tiplow::MenuItem;
using tiplow::RefPtr;
using tiplow::Vec2;

// A handler at priority 0 registered before the menu, so the menu is asked first.
struct Beneath : tiplow::TargetedTouchHandler {
    int began = 0, ended = 0;
    bool onTouchBegan(tiplow::Touch*) override { return ++began, true; }
    void onTouchEnded(tiplow::Touch*) override { ++ended; }
};

class MenuTouchDownTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        director().setDesignResolutionSize(320, 480);
        RefPtr<tiplow::Scene> scene = tiplow::Scene::create();
        tiplow::TouchDispatcher::current()->addTargetedHandler(&beneath, 0, false);
        std::vector<MenuItem*> items;
        for (int tag : {1, 2}) {
            RefPtr<tiplow::MenuItemImage> item = tiplow::MenuItemImage::create(
                "missing.png", "missing.png",
                [this](MenuItem* i) { fired.push_back(i->getTag()); });
            item->setTag(tag);
            keep.push_back(item);
            items.push_back(item.get());
        }
        menu = MenuTouchDown::createWithArray(items);
        // Two 32-point items overlapping by 12 points: item 2 (added last) is drawn on top.
        menu->alignItemsVerticallyWithPadding(-12);
        menu->setPosition(160, 240);
        scene->addChild(menu.get());
        run(scene.get());
    }
    void TearDown() override {
        tiplow::TouchDispatcher::current()->removeTargetedHandler(&beneath);
        GameTest::TearDown();
    }
    void touch(Vec2 down, Vec2 up) {
        auto* d = tiplow::TouchDispatcher::current();
        d->touchesBegan({{0, director().windowToFrame(down)}});
        d->touchesEnded({{0, director().windowToFrame(up)}});
    }

    Beneath beneath;
    std::vector<RefPtr<tiplow::MenuItemImage>> keep;
    RefPtr<MenuTouchDown> menu;
    std::vector<int> fired;
};

TEST_F(MenuTouchDownTest, SharesTheTouchWithWhatLiesBeneath) {
    const Vec2 item1 = menu->convertToWorldSpace(keep[0]->getPosition());
    touch(item1 + Vec2{0, 10}, item1 + Vec2{0, 10});
    EXPECT_EQ(fired, std::vector<int>{1});
    EXPECT_EQ(beneath.began, 1);
    EXPECT_EQ(beneath.ended, 1);
}

TEST_F(MenuTouchDownTest, TheItemDrawnOnTopWinsWhereThumbnailsOverlap) {
    const Vec2 middle = menu->convertToWorldSpace({0, 0});
    touch(middle, middle);
    EXPECT_EQ(fired, std::vector<int>{2});
}

TEST_F(MenuTouchDownTest, ActivatesOnlyStrictlyInsideTheWindowHeight) {
    // The item selected when the finger went down activates, unless the release lies on the
    // window's bottom edge (y 0) or beyond.
    menu->setPosition(160, 10);
    const Vec2 item1 = menu->convertToWorldSpace(keep[0]->getPosition());
    touch(item1, {item1.x, 0});
    touch(item1, {item1.x, -4});
    EXPECT_TRUE(fired.empty());
    touch(item1, {item1.x, 0.5f});
    EXPECT_EQ(fired, std::vector<int>{1});
}

TEST_F(MenuTouchDownTest, ABeganOffTheItemsIsRefusedAndStrayEventsAreOnlyLogged) {
    touch({10, 10}, {10, 10});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(beneath.began, 1);
    tiplow::Touch stray;
    menu->onTouchEnded(&stray);
    EXPECT_TRUE(logged("touch ended while not tracking one"));
    EXPECT_EQ(menu->state(), tiplow::Menu::State::Waiting);
}

}  // namespace
