// The overlay's touches (what it takes, what it hands on untouched), the book's pause and
// resume, the capture, and the parental gate.
#include "engine/overlay/HostOverlay.h"

#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "engine/core/Random.h"
#include "engine/overlay/LookBook.h"
#include "engine/overlay/LookStore.h"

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

// A store in memory that counts its reads, and can play a store that writes later (a write it
// loses afterwards) and one shared with another window (photos that appear from outside).
class MemoryStore : public tiplow::LookStore {
public:
    std::map<std::uint64_t, std::vector<std::uint8_t>> files;
    int reads = 0;
    std::vector<std::uint64_t> lost;
    bool changed = false;

    std::vector<std::uint64_t> list() override {
        std::vector<std::uint64_t> out;
        for (const auto& f : files) out.push_back(f.first);
        return out;
    }
    bool read(std::uint64_t number, std::vector<std::uint8_t>& png) override {
        ++reads;
        const auto it = files.find(number);
        if (it == files.end()) return false;
        png = it->second;
        return true;
    }
    bool write(std::uint64_t& number, int w, int h, const std::vector<std::uint8_t>& rgba) override {
        files[number] = tiplow::LookBook::encodePng(w, h, rgba);
        return true;
    }
    void remove(std::uint64_t number) override { files.erase(number); }
    bool removeAll() override {
        files.clear();
        return true;
    }
    std::vector<std::uint64_t> takeLost() override { return std::exchange(lost, {}); }
    bool takeChanged() override { return std::exchange(changed, false); }
};

struct Recorder : tiplow::EventSink {
    std::vector<nlohmann::json> events;
    void emit(nlohmann::json event) override { events.push_back(std::move(event)); }
};

class OverlayOverStore : public ::testing::Test {
protected:
    void SetUp() override {
        tiplow::Engine::get().reset();
        tiplow::Engine::get().director().setFrameSize({768, 1024});
        tiplow::Engine::get().director().setDesignResolutionSize(768, 1024);
        tiplow::Engine::get().setEventSink(&recorder_);
        auto store = std::make_unique<MemoryStore>();
        store_ = store.get();
        // Portrait photos (4 x 8), as a phone's frame gives: cards narrower than the screen.
        for (std::uint64_t n = 1; n <= 60; ++n) {
            std::vector<std::uint8_t> rgba(4 * 8 * 4, 255);
            rgba[0] = std::uint8_t(n);
            store_->files[n] = tiplow::LookBook::encodePng(4, 8, rgba);
        }
        tiplow::HostOverlayHooks hooks;
        hooks.readFrame = [](int& w, int& h, std::vector<std::uint8_t>& rgba) {
            w = 4;
            h = 8;
            rgba.assign(4 * 8 * 4, 200);
            return true;
        };
        overlay_ = std::make_unique<HostOverlay>(std::vector<std::string>{"SpaView"}, std::vector<std::string>{},
                                                 std::move(store), std::move(hooks));
        overlay_->setFrame({768, 1024}, 160 / 25.4f);
        overlay_->sceneStarted("SpaView");
    }
    void TearDown() override {
        tiplow::Engine::get().setEventSink(nullptr);
        tiplow::Engine::get().reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            overlay_->update(kFrame);
            overlay_->prepareCapture();
            overlay_->captureFrame();
            overlay_->afterFrame();
        }
    }
    [[nodiscard]] int count(const char* ev) const {
        int n = 0;
        for (const auto& e : recorder_.events) n += e.value("ev", "") == ev;
        return n;
    }

    Recorder recorder_;
    MemoryStore* store_ = nullptr;  // owned by the overlay
    std::unique_ptr<HostOverlay> overlay_;
};

TEST_F(OverlayOverStore, OnlyTheCardsThatShowAreDecodedAndAnUnreadableOneLeavesTheBook) {
    store_->files[58] = {0x89, 'P', 'N', 'G', 1, 2, 3};  // the third newest, cut to nothing
    EXPECT_EQ(overlay_->book().count(), 60u);
    EXPECT_EQ(store_->reads, 0);  // start-up lists, never decodes
    overlay_->openBook();
    EXPECT_LE(overlay_->decodedCards(), 4u);
    EXPECT_EQ(overlay_->book().count(), 59u);
    EXPECT_LE(store_->reads, 5);
    // Dragged through the whole book: never more than a screen's cards and their neighbours.
    const Vec2 start{700, 512};
    (void)overlay_->touches(Phase::Began, {{0, frameAt(start)}});
    std::size_t most = 0;
    for (int step = 1; step <= 1100; ++step) {
        // Strokes from right to left of 29 moves each, as a child pages on.
        const float x = 700 - float((step - 1) % 29 + 1) * 20;
        (void)overlay_->touches(Phase::Moved, {{0, frameAt({x, 512})}});
        if (step % 29 == 0) {
            (void)overlay_->touches(Phase::Ended, {{0, frameAt({x, 512})}});
            (void)overlay_->touches(Phase::Began, {{0, frameAt(start)}});
        }
        frames(1);
        most = std::max(most, overlay_->decodedCards());
    }
    (void)overlay_->touches(Phase::Ended, {{0, frameAt(start)}});
    // At most five cards (280 points wide, 328 apart) touch the 768-point screen or its margin
    // of a card, and one more on each side: 7 of the 59, never the whole book.
    EXPECT_LE(most, 7u);
    EXPECT_GE(store_->reads, 59);  // every readable card was shown once at least
    EXPECT_EQ(overlay_->book().count(), 59u);
}

TEST_F(OverlayOverStore, APhotoLostLaterLeavesWithASoundAndAnotherWindowsJoinAtTheNextOpening) {
    store_->files.clear();
    overlay_->book().scan();
    overlay_->pressCamera();
    frames(1);
    ASSERT_EQ(overlay_->book().count(), 1u);
    const std::uint64_t number = overlay_->book().photos().back().number;
    store_->lost.push_back(number);
    store_->files.erase(number);
    frames(1);
    EXPECT_EQ(overlay_->book().count(), 0u);
    ASSERT_EQ(count("photo_lost"), 1);
    EXPECT_EQ(recorder_.events.back()["count"], 0);

    // Another window's photo: listed once the store says it changed, shown at the next opening.
    std::vector<std::uint8_t> rgba(4 * 8 * 4, 90);
    store_->files[7] = tiplow::LookBook::encodePng(4, 8, rgba);
    store_->changed = true;
    frames(1);
    EXPECT_EQ(overlay_->book().count(), 1u);
    overlay_->openBook();
    EXPECT_EQ(overlay_->decodedCards(), 1u);
    EXPECT_EQ(recorder_.events.back()["ev"], "book_open");
    EXPECT_EQ(recorder_.events.back()["count"], 1);
    // While the book is open the list holds still under the child's finger.
    store_->files[8] = store_->files[7];
    store_->changed = true;
    frames(1);
    EXPECT_EQ(overlay_->book().count(), 1u);
    overlay_->closeBook();
    frames(1);
    EXPECT_EQ(overlay_->book().count(), 2u);
}

}  // namespace
