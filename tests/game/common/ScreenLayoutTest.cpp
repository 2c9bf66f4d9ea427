// The design-canvas factors for every kind of window, and that they follow the window set.
#include "Classes/common/ScreenLayout.h"
#include "tests/game/GameTest.h"

namespace gametest {
namespace {

struct WindowCase {
    const char* name;
    tiplow::Size win;
    float posx, posy, mean, plainX, plainY;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of the raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ScreenFactors : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ScreenFactors, FollowTheOrientationRule) {
    const WindowCase& c = GetParam();
    EXPECT_NEAR(POSX(c.win), c.posx, 1e-6);
    EXPECT_NEAR(POSY(c.win), c.posy, 1e-6);
    EXPECT_NEAR(meanFactor(c.win), c.mean, 1e-6);
    EXPECT_NEAR(plainX(c.win), c.plainX, 1e-6);
    EXPECT_NEAR(plainY(c.win), c.plainY, 1e-6);
}

// The design canvas is 768x1024. For the phone, 320/768 = 0.416667 and 480/1024 = 0.46875, and
// their mean is 0.442708. In landscape the first two factors swap the canvas sides, 1024/1024 and
// 768/768, while the plain ones do not: 1024/768 and 768/1024.
INSTANTIATE_TEST_SUITE_P(
    Windows, ScreenFactors,
    ::testing::Values(WindowCase{"phone", {320, 480}, 0.416667f, 0.46875f, 0.442708f, 0.416667f, 0.46875f},
                      WindowCase{"design", {768, 1024}, 1, 1, 1, 1, 1},
                      WindowCase{"landscape", {1024, 768}, 1, 1, 1, 1024.0f / 768, 0.75f},
                      // A square window counts as portrait for POSY but not for POSX.
                      WindowCase{"square", {512, 512}, 0.5f, 0.5f, 0.5f, 512.0f / 768, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

class ScreenLayoutTest : public GameTest {};

// Changing the window halfway through catches a factor that was cached on first use. At 320x480, x
// is 384 * 320/768 = 160 and y is 512 * 480/1024 = 240; at 768x1024 the points come back
// unchanged.
TEST_F(ScreenLayoutTest, PointsAreComputedFromTheWindowInForceEachTime) {
    director().setDesignResolutionSize(320, 480);
    EXPECT_NEAR(designPoint(384, 512).x, 160, 1e-4);
    EXPECT_NEAR(designPoint(384, 512).y, 240, 1e-4);
    EXPECT_NEAR(0.75f * meanFactor(), 0.332031f, 1e-6);
    director().setDesignResolutionSize(768, 1024);
    EXPECT_EQ(designPoint(100, 200), tiplow::Vec2(100, 200));
    EXPECT_EQ(plainPoint(100, 200), tiplow::Vec2(100, 200));
    EXPECT_EQ(windowCentre(), tiplow::Vec2(384, 512));
}

}  // namespace
}  // namespace gametest
