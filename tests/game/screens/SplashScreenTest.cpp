// The splash: its picture, the promotion button hidden, and the title screen 2.0 s later.
#include "Classes/screens/SplashScreen.h"
#include "tests/game/GameTest.h"
#include "engine/core/Sprite.h"

namespace gametest {
namespace {

// Launches the game and checks the splash and its hand-over to MainView on simulated time. The
// timing tests look at the layer just before and just after the two-second mark, so a change that
// comes early fails as well as a late one.
class SplashScreenTest : public GameTest {};

TEST_F(SplashScreenTest, ShowsItsPictureAtItsOwnSizeAndHidesThePromotion) {
    launch();
    frames(1);
    ASSERT_EQ(layerName(), "SplashScreen");
    tiplow::Node* picture = layer()->getChildren().front().get();
    EXPECT_EQ(picture->imageName(), "Splash_ipad_portrait@Normal.png");
    EXPECT_EQ(picture->getPosition(), tiplow::Vec2(384, 512));
    EXPECT_EQ(picture->getScaleX(), 1.0f);
    EXPECT_EQ(hostCount("hideMore"), 1u);
    EXPECT_EQ(count("effect") + count("music") + count("http"), 0u);
}

TEST_F(SplashScreenTest, GivesWayToTheTitleScreenAfterTwoSecondsEvenWhenTouched) {
    launch();
    wait(1.0);
    tapWindow({384, 512});
    // 1.0 + 0.95 leaves the splash up at 1.95 s; the next 0.1 s crosses 2.0.
    wait(0.95);
    EXPECT_EQ(layerName(), "SplashScreen");
    wait(0.1);
    EXPECT_EQ(layerName(), "MainView");
}

TEST_F(SplashScreenTest, PausingTheDirectorHoldsTheTimer) {
    launch();
    wait(1.0);
    app_.applicationDidEnterBackground();
    wait(5.0);
    app_.applicationWillEnterForeground();
    wait(0.9);
    // The 5 s in the background do not count: only 1.0 + 0.9 = 1.9 s have run.
    EXPECT_EQ(layerName(), "SplashScreen");
    wait(0.2);
    EXPECT_EQ(layerName(), "MainView");
}

}  // namespace
}  // namespace gametest
