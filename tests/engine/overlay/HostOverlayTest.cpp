// The overlay's touches (what it takes, what it hands on untouched), the book's pause and
// resume, the capture, and the parental gate.
#include "engine/overlay/HostOverlay.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace {

using tiplow::HostOverlay;
using Phase = HostOverlay::Phase;
using Points = HostOverlay::TouchPoints;
using tiplow::Vec2;

constexpr float kFrame = 1.0f / 60.0f;

// Design point (y up) to frame pixels (y down) with the default 768 x 1024 frame and window.
Vec2 frameAt(Vec2 design) { return {design.x, 1024 - design.y}; }

class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        tiplow::Engine::get().reset();
        tiplow::Engine::get().director().setFrameSize({768, 1024});
        tiplow::Engine::get().director().setDesignResolutionSize(768, 1024);
        tiplow::HostOverlayHooks hooks;
        hooks.pauseScene = [this] { log_.push_back("pause"); };
        hooks.resumeScene = [this] { log_.push_back("resume"); };
        hooks.readFrame = [this](int& w, int& h, std::vector<std::uint8_t>& rgba) {
            log_.push_back("read");
            w = 8;
            h = 4;
            rgba.assign(8 * 4 * 4, 255);
            return true;
        };
        hooks.openFolder = [this](const std::string&) { log_.push_back("folder"); };
        overlay_ = std::make_unique<HostOverlay>(std::vector<std::string>{"SpaView"}, std::vector<std::string>{},
                                                 "", std::move(hooks));
        overlay_->setFrame({768, 1024}, 160 / 25.4f);
        overlay_->sceneStarted("SpaView");
    }
    void TearDown() override { tiplow::Engine::get().reset(); }

    Points touch(Phase phase, Vec2 design, int id = 0) { return overlay_->touches(phase, {{id, frameAt(design)}}); }
    void tap(Vec2 design, int id = 0) {
        (void)touch(Phase::Began, design, id);
        (void)touch(Phase::Ended, design, id);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            overlay_->update(kFrame);
            overlay_->prepareCapture();
            overlay_->captureFrame();
            overlay_->afterFrame();
        }
    }

    std::vector<std::string> log_;
    std::unique_ptr<HostOverlay> overlay_;
};

TEST_F(Overlay, TouchesBeginningBesideTheButtonsPassUnchangedInEveryPhase) {
    const Vec2 camera = overlay_->cameraCentre(), book = overlay_->bookCentre();
    const float half = overlay_->buttonSize() / 2;
    // Just outside each button, the gear's corner, the middle, and between the two buttons.
    const Vec2 points[] = {{camera.x, camera.y - half - 1}, {camera.x + half + 1, camera.y + half + 1},
                           {book.x - half - 1, book.y},       {64, 960},
                           {384, 512},                        {(camera.x + book.x) / 2, camera.y - half}};
    for (const Vec2 p : points) {
        for (const Phase phase : {Phase::Began, Phase::Moved, Phase::Ended}) {
            const Points in{{3, frameAt(p)}};
            EXPECT_EQ(overlay_->touches(phase, in), in) << p.x << "," << p.y;
        }
        // A finger that began outside stays the scene's when it slides over the camera.
        (void)touch(Phase::Began, p, 4);
        const Points over{{4, frameAt(camera)}};
        EXPECT_EQ(overlay_->touches(Phase::Moved, over), over);
        EXPECT_EQ(overlay_->touches(Phase::Ended, over), over);
    }
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(overlay_->book().count(), 0u);
}

TEST_F(Overlay, AFingerOnTheCameraIsTheOverlaysToItsEndWhileOthersPass) {
    const Vec2 camera = overlay_->cameraCentre();
    EXPECT_TRUE(touch(Phase::Began, camera, 1).empty());
    EXPECT_GT(overlay_->flashAlpha(), 0.99f);  // flash from the touch on, before any frame
    const Points both{{1, frameAt({300, 300})}, {2, frameAt({300, 300})}};
    const Points second{{2, frameAt({300, 300})}};
    (void)touch(Phase::Began, {300, 300}, 2);
    EXPECT_EQ(overlay_->touches(Phase::Moved, both), second);
    EXPECT_EQ(overlay_->touches(Phase::Ended, both), second);
    frames(1);
    EXPECT_EQ(log_, std::vector<std::string>{"read"});  // one read-back for one photo
    EXPECT_EQ(overlay_->book().count(), 1u);
    EXPECT_EQ(overlay_->book().photos()[0].width, 8);
    frames(30);
    EXPECT_EQ(overlay_->flashAlpha(), 0.0f);
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(Overlay, NothingShowsOrIsTakenOutsideTheActivities) {
    overlay_->sceneStarted("MainView");
    const Points in{{0, frameAt(overlay_->cameraCentre())}};
    EXPECT_EQ(overlay_->touches(Phase::Began, in), in);
    EXPECT_EQ(overlay_->touches(Phase::Ended, in), in);
    overlay_->pressCamera();
    frames(2);
    EXPECT_EQ(overlay_->book().count(), 0u);
    EXPECT_TRUE(log_.empty());
    // Pressed in the activity, left in the same frame: the next scene is not photographed.
    overlay_->sceneStarted("SpaView");
    overlay_->pressCamera();
    overlay_->sceneStarted("MainView");
    frames(2);
    EXPECT_EQ(overlay_->book().count(), 0u);
    EXPECT_TRUE(log_.empty());
}

TEST_F(Overlay, TheBookPausesTheSceneTakesEveryTouchAndResumesOnClose) {
    tap(overlay_->bookCentre());
    EXPECT_TRUE(overlay_->isBookOpen());
    EXPECT_EQ(log_, std::vector<std::string>{"pause"});
    EXPECT_TRUE(touch(Phase::Began, {384, 512}, 2).empty());
    EXPECT_TRUE(touch(Phase::Ended, {384, 512}, 2).empty());
    overlay_->pressCamera();  // no photos of the book
    frames(2);
    EXPECT_EQ(overlay_->book().count(), 0u);
    EXPECT_TRUE(overlay_->backKey());
    EXPECT_FALSE(overlay_->isBookOpen());
    EXPECT_EQ(log_, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_FALSE(overlay_->backKey());  // the back key is the scene's again
}

TEST_F(Overlay, TheGateRefusesATapAShortHoldAndAWrongDot) {
    tap(overlay_->cameraCentre());
    frames(1);
    ASSERT_EQ(overlay_->book().count(), 1u);
    overlay_->openBook();
    const Vec2 hold = overlay_->gateHoldCentre();
    struct Attempt {
        const char* what;
        float heldSeconds;
        bool rightDots;
    };
    const Attempt refused[] = {{"a tap", 0.05f, true}, {"2.5 s", 2.5f, true}, {"wrong order", 3.1f, false}};
    for (const Attempt& a : refused) {
        tap(overlay_->deleteCentre());
        ASSERT_EQ(overlay_->gateStage(), 1) << a.what;
        (void)touch(Phase::Began, hold);
        frames(int(a.heldSeconds * 60));
        (void)touch(Phase::Ended, hold);
        if (overlay_->gateStage() == 2) {
            const Vec2 first = overlay_->gateDot(a.rightDots ? 0 : 1), second = overlay_->gateDot(a.rightDots ? 1 : 0);
            tap(first);
            tap(second);
        } else {
            tap({384, 200});  // whatever the child taps next
            tap({384, 200});
        }
        EXPECT_EQ(overlay_->book().count(), 1u) << a.what;
        EXPECT_EQ(overlay_->gateStage(), 0) << a.what;
    }
    // The parent: three seconds' hold, then the two dots in the order shown.
    tap(overlay_->deleteCentre());
    (void)touch(Phase::Began, hold);
    frames(181);
    (void)touch(Phase::Ended, hold);
    ASSERT_EQ(overlay_->gateStage(), 2);
    tap(overlay_->gateDot(0));
    tap(overlay_->gateDot(1));
    EXPECT_EQ(overlay_->book().count(), 0u);
    EXPECT_TRUE(overlay_->isBookOpen());

    tap(overlay_->saveCentre());
    (void)touch(Phase::Began, hold);
    frames(181);
    (void)touch(Phase::Ended, hold);
    tap(overlay_->gateDot(0));
    tap(overlay_->gateDot(1));
    EXPECT_EQ(log_.back(), "folder");
}

TEST_F(Overlay, OpeningTheGateLeavesTheGamesRandomSequenceAlone) {
    tiplow::Random untouched;  // the engine's source as the game would see it without the gate
    tiplow::Engine::get().random().seed(tiplow::Random::kDefaultSeed);
    tap(overlay_->cameraCentre());
    frames(1);
    overlay_->openBook();
    tap(overlay_->deleteCentre());
    (void)touch(Phase::Began, overlay_->gateHoldCentre());
    frames(181);
    (void)touch(Phase::Ended, overlay_->gateHoldCentre());
    ASSERT_EQ(overlay_->gateStage(), 2);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tiplow::Engine::get().random().next(), untouched.next());
}

}  // namespace
