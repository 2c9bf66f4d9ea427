// The language pop-up: its layout, a language choice, closing from either screen, the
// backdrop, and the weak references to it.
#include "Classes/screens/LevelScreen.h"
#include "Classes/screens/MainView.h"
#include "Classes/screens/MultiLang.h"
#include "Classes/common/ScreenLayout.h"
#include "tests/game/GameTest.h"
#include "engine/storage/UserSettings.h"

namespace gametest {
namespace {

// Presses the language pop-up's buttons and checks the node tree, the game's globals and the host
// calls that follow. Every test starts with openFrom, which runs the title or the chooser, presses
// the button tagged 4 and returns the pop-up through the reference that screen keeps. Tests that
// look at host calls take a mark after opening, so the calls made while opening are not counted.
// The close button has tag 100 and the languages follow from 101.
constexpr int kClose = 100;

class MultiLangTest : public GameTest {
protected:
    // Opens the pop-up through the screen's zero-scale language button.
    MultiLang* openFrom(bool title) {
        if (title) {
            run(MainView::scene().get());
            wait(0.6);
            layerAs<MainView>()->ButtonAction(item(4));
        } else {
            // whichView is a global, so it is set before LevelScreen::scene() builds the chooser.
            whichView = 0;
            run(LevelScreen::scene().get());
            layerAs<LevelScreen>()->ButtonAction(item(4));
        }
        wait(0.15);
        // The two screens keep separate references: ml belongs to the title, Multi_LevelScreen to
        // the chooser.
        MultiLang* popup = title ? ml.get() : Multi_LevelScreen.get();
        // An ASSERT cannot be used here because it returns without a value; the failure is
        // recorded and the pointer still goes back to the test.
        EXPECT_NE(popup, nullptr);
        return popup;
    }
};

TEST_F(MultiLangTest, BuildsBackdropBoxCloseAndElevenLanguagesInOrder) {
    MultiLang* popup = openFrom(false);
    ASSERT_NE(popup, nullptr);
    const auto& children = popup->getChildren();
    // Backdrop, box and close button come first, then the 11 languages: 3 + 11 = 14.
    ASSERT_EQ(children.size(), 14u);
    EXPECT_EQ(children[0]->getChildren().front()->imageName(), "PopUp_Bg.png");
    EXPECT_EQ(children[1]->imageName(), "PopUp_Box.png");
    EXPECT_EQ(children[2]->getChildren().front()->getTag(), kClose);
    const float xs[] = {180, 380, 580};
    const float ys[] = {740, 570, 400, 240};
    for (int i = 0; i < 11; ++i) {
        tiplow::Node* menu = children[std::size_t(3 + i)].get();
        tiplow::Node* language = menu->getChildren().front().get();
        EXPECT_EQ(language->getTag(), 101 + i);
        EXPECT_EQ(language->imageName(), "Language_" + std::to_string(i) + ".png");
        // Three columns, filled row by row: i = 4 gives column 1, row 1, so (380, 570); i = 10
        // gives column 1, row 3, so (380, 240), the second and last of its row. The menu carries
        // the position, not the item in it.
        const tiplow::Vec2 at = plainPoint(xs[i % 3], ys[i / 3]);
        EXPECT_NEAR(menu->getPositionX(), at.x, 1e-3) << i;
        EXPECT_NEAR(menu->getPositionY(), at.y, 1e-3) << i;
    }
    EXPECT_FALSE(isReplace);  // cleared by the pop-up as it opens
}

TEST_F(MultiLangTest, ChoosingALanguageStoresItTellsTheHostAndRestartsTheTitle) {
    MultiLang* popup = openFrom(false);
    const std::size_t from = mark();
    tapNode(item(101 + 3, popup));
    EXPECT_EQ(LanguageID, 3);
    EXPECT_EQ(tiplow::Engine::get().settings().getInteger("myLang"), 3);
    EXPECT_EQ(count("host", {{"method", "call_multilang"}, {"arg", "3"}}, from), 1u);
    EXPECT_EQ(hostCount("mainScreenTrue", from), 2u);  // the pop-up's, then the new title screen's
    EXPECT_TRUE(isReplace);
    EXPECT_FALSE(isMinigameOpened);
    EXPECT_FALSE(newPopup);
    // The director needs a frame to bring in the new scene before layerName can report it.
    frames(1);
    EXPECT_EQ(layerName(), "MainView");
    EXPECT_EQ(Multi_LevelScreen.get(), nullptr);  // gone with its screen
}

struct CloseCase {
    const char* name;
    bool fromTitle;
    std::vector<std::string> hostCalls;  // in order
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class Close : public MultiLangTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Close, EmptiesThePopUpAndRestoresTheScreen) {
    const CloseCase& c = GetParam();
    MultiLang* popup = openFrom(c.fromTitle);
    const std::size_t from = mark();
    popup->MultiMenuAction(item(kClose, popup));
    std::vector<std::string> calls;
    for (const json& e : events("host", json::object(), from)) calls.push_back(e["method"]);
    // Comparing the whole list checks the order too, and an extra host call fails the test as much
    // as a missing one.
    EXPECT_EQ(calls, c.hostCalls);
    EXPECT_EQ(popup->getChildrenCount(), 0u);
    EXPECT_NE(popup->getParent(), nullptr);  // the emptied layer stays attached
    EXPECT_FALSE(isMinigameOpened);
    EXPECT_FALSE(isMultilanguageFromMainScreen);
    EXPECT_FALSE(newPopup);
    EXPECT_FALSE(isReplace);
}

INSTANTIATE_TEST_SUITE_P(Screens, Close,
                         ::testing::Values(CloseCase{"title", true, {"showMore", "mainScreenTrue"}},
                                           CloseCase{"chooser", false, {"mainScreenFalse", "showMore"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MultiLangTest, BackdropTouchMakesTheBackKeyActOnTheBareScreen) {
    MultiLang* popup = openFrom(false);
    tiplow::Node* backdrop = popup->getChildren().front()->getChildren().front().get();
    popup->MultiMenuAction(static_cast<tiplow::MenuItem*>(backdrop));
    EXPECT_FALSE(isMinigameOpened);
    // The touch clears the flag but leaves all 14 children in place, so the back key then leaves
    // the chooser instead of closing the pop-up.
    EXPECT_EQ(popup->getChildrenCount(), 14u);
    backKey();
    frames(1);
    EXPECT_EQ(layerName(), "MainView");
}

TEST_F(MultiLangTest, BackKeyIgnoresAPopUpThatIsNoLongerAChild) {
    MultiLang* popup = openFrom(true);
    // This reference keeps the pop-up alive after it is removed; otherwise the weak ml could go
    // null and the case of a live pop-up without a parent would not be reached.
    tiplow::RefPtr<MultiLang> keep(popup);
    popup->removeFromParent();
    ASSERT_NE(ml.get(), nullptr);
    backKey();
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(layerName(), "MainView");
    EXPECT_FALSE(isMinigameOpened);
}

}  // namespace
}  // namespace gametest
