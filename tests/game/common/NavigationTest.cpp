// Navigation by activity number: the previous/next walk and its ends, and an activity added
// to the registry alone getting its chooser button and its place on the walk.
#include "Classes/common/Navigation.h"
#include "Classes/panels/BMSMenu.h"
#include "Classes/screens/LevelScreen.h"
#include "tests/game/GameTest.h"

namespace gametest {
namespace {

struct NeighbourCase {
    int from, step, to;
};

TEST(NavigationWalk, StopsAtBothEndsAndLeavesTheSpaOut) {
    ActivityRegistry::restoreBuiltIn();
    constexpr int kNone = Navigation::kNone;
    constexpr NeighbourCase cases[] = {
        {3, +1, 5}, {5, +1, 4}, {4, +1, kNone},  // make-up, hair salon, dress-up, then the end
        {4, -1, 5}, {5, -1, 3}, {3, -1, kNone},
        {2, +1, kNone}, {2, -1, kNone},  // the spa is left through home only
        {0, +1, kNone}, {1, -1, kNone},  // the chooser and the title are not on the walk
    };
    for (const NeighbourCase& c : cases)
        EXPECT_EQ(Navigation::neighbour(c.from, c.step), c.to) << c.from << " step " << c.step;
}

class NavigationTest : public GameTest {};

TEST_F(NavigationTest, AnActivityAddedToTheRegistryGetsItsButtonAndTheEndOfTheWalk) {
    constexpr int kFifth = 6, kFifthTag = 7;
    ActivityRegistry::Game game = ActivityRegistry::game();
    game.activities.push_back({.id = kFifth, .scene = fakeActivityScene,
                               .button = {.image = "spa.png", .tag = kFifthTag, .at = {384, 400}}});
    game.walk.push_back(kFifth);
    ActivityRegistry::fill(game);

    run(LevelScreen::scene().get());
    tapNode(item(kFifthTag));
    wait(1.1);
    ASSERT_EQ(layerName(), "FakeActivity");
    EXPECT_EQ(whichView, kFifth);

    // Dress-up is no longer the end: its panel offers next, which leads to the new activity.
    ActivityRegistry::set(ActivityRegistry::kDressUp, fakeActivityScene);
    whichView = ActivityRegistry::kDressUp;
    auto scene = tiplow::Scene::create();
    auto activity = tiplow::makeRef<FakeActivity>(whichView);
    auto panel = tiplow::makeRef<BMSMenu>();
    panel->setMenuPanel();
    activity->addChild(panel.get(), 30);
    scene->addChild(activity.get());
    director().replaceScene(scene.get());
    frames(1);
    panel->MenuAction(item(BMSMenu::kNext, panel.get()));
    wait(0.25);
    EXPECT_EQ(layerAs<FakeActivity>()->viewAtCreation, kFifth);
}

}  // namespace
}  // namespace gametest
