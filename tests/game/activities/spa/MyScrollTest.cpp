// The paged shelf on its own: slide-in, drags, page turns, the page check, the owner's detach.
#include "Classes/common/Globals.h"
#include "Classes/panels/MyScroll.h"
#include "engine/core/Sprite.h"
#include "tests/game/GameTest.h"

namespace {

using tiplow::Layer;
using tiplow::Rect;
using tiplow::RefPtr;
using tiplow::Vec2;

// Fixture that puts one MyScroll strip on a plain owner layer and runs it as a scene. A test calls
// build() first, then usually finishIntro(), because a touch that comes before paging is unlocked
// turns no page.
class MyScrollTest : public gametest::GameTest {
protected:
    // Five pages of a 320-point window; page p holds two items tagged 100·p and 100·p + 1.
    void build(int pages = 5, int itemsOnFirstPage = 2, bool badTag = false) {
        // The window is 320 points wide, the same as one page, so page p rests at x = -320 * (p -
        // 1).
        director().setDesignResolutionSize(320, 480);
        RefPtr<tiplow::Scene> scene = tiplow::Scene::create();
        RefPtr<Layer> owner = Layer::create();
        scene->addChild(owner.get());
        // The strings of pages exist twice: held owns the layers while raw, the plain-pointer list
        // that create() takes, points at them.
        std::vector<RefPtr<Layer>> held;
        std::vector<Layer*> raw;
        for (int p = 1; p <= pages; ++p) {
            held.push_back(Layer::create());
            const int items = p == 1 ? itemsOnFirstPage : 2;
            for (int j = 0; j < items; ++j) {
                RefPtr<tiplow::Sprite> item = tiplow::Sprite::create("missing.png");  // 32 x 32
                item->setPosition(60.0f + 100.0f * float(j), 120);  // above the band
                // With badTag the second item of each page gets tag 7, so page 1 has no item
                // tagged 101 while its other items keep their numbers.
                held.back()->addChild(item.get(), 1, badTag && j == 1 ? 7 : 100 * p + j);
            }
            raw.push_back(held.back().get());
        }
        // The band reaches from y = 53 to y = 101. Touches at y = 75 therefore start inside it,
        // while those at 120 or 300 start above it.
        RefPtr<MyScroll> strip = MyScroll::create(raw, 0, Rect(0, 53, 320, 48));
        ASSERT_NE(strip, nullptr);
        owner->addChild(strip.get(), 20);
        scroll = strip.get();
        // Read before run(), so that no frame of the slide-in can have moved the strip yet.
        startX = scroll->getPositionX();
        run(scene.get());
    }
    // Brings the strip to the state most tests need: slide-in over, paging unlocked, page 1 at
    // rest. It must follow build().
    void finishIntro() {
        wait(2.1);
        // The first touch after the slide-in only unlocks paging.
        touch(250, 75, 250, 75);
        wait(0.4);
    }
    // The dispatcher takes frame coordinates, so window points are converted here before each
    // touch event.
    [[nodiscard]] Vec2 frame(float x, float y) { return director().windowToFrame({x, y}); }
    // One whole drag with a frame between its events. No frame runs after the end, so callers must
    // wait before they check where the strip rests.
    void touch(float x0, float y0, float x1, float y1, int id = 0) {
        auto* d = tiplow::TouchDispatcher::current();
        d->touchesBegan({{id, frame(x0, y0)}});
        frames(1);
        d->touchesMoved({{id, frame(x1, y1)}});
        frames(1);
        d->touchesEnded({{id, frame(x1, y1)}});
    }

    // Not owning: the strip belongs to the scene that build() runs, and the pointer stays null
    // until build() has set it.
    MyScroll* scroll = nullptr;
    float startX = 0;
};

TEST_F(MyScrollTest, SlideInKeepsPageOneAndIgnoresItsOwnStartPoint) {
    build();
    // The strip starts five page widths out: -1600 must not read as a sixth page, and the
    // exact multiples it passes on its way in must not read as pages 5 to 2.
    EXPECT_FLOAT_EQ(startX, -1600);
    // 130 frames are about 2.17 s at 60 frames a second, just longer than the slide-in. The page
    // is checked on each frame because a wrong value could last for a single one, for example at x
    // = -1280, where page 5 would rest.
    for (int f = 0; f < 130; ++f) {
        frames(1);
        ASSERT_EQ(Which_Page1, 1) << "frame " << f << " x " << scroll->getPositionX();
    }
    EXPECT_TRUE(scroll->isIntroDone());
    EXPECT_FLOAT_EQ(scroll->getPositionX(), 0);
}

TEST_F(MyScrollTest, FirstTouchAfterTheSlideInTurnsNoPage) {
    build();
    wait(2.1);
    EXPECT_FALSE(scroll->isPagingEnabled());
    // A drag of -150 points would turn the page if paging were on. Here it must leave page 1 in
    // place and only switch paging on for the next touch.
    touch(250, 75, 100, 75);
    wait(0.5);
    EXPECT_EQ(scroll->currentPage(), 1);
    EXPECT_FLOAT_EQ(scroll->getPositionX(), 0);
    EXPECT_TRUE(scroll->isPagingEnabled());
}

struct Release {
    const char* name;
    int startPage;
    float dx;  // drag, window points
    int page;  // where it rests
};
// GoogleTest finds this by overload and uses it to show the parameter by name in failure messages.
// No direct call exists here, hence maybe_unused.
[[maybe_unused]] void PrintTo(const Release& c, std::ostream* os) {
    *os << c.name;
}

class MyScrollRelease : public MyScrollTest, public ::testing::WithParamInterface<Release> {};

// A seventh of 320 is about 45.7 points, so a drag of 45 snaps back and one of 46 turns the page,
// in both directions.
TEST_P(MyScrollRelease, TurnsOnlyPastASeventhOfThePage) {
    const Release& c = GetParam();
    build();
    finishIntro();
    scroll->moveToPage(c.startPage);
    // The glide to the start page has to finish first, or the drag would begin from a position
    // between two pages.
    wait(0.5);
    touch(200, 75, 200 + c.dx, 75);
    wait(0.5);
    EXPECT_EQ(scroll->currentPage(), c.page);
    EXPECT_EQ(Which_Page1, c.page);
    // The rest position is checked as well as the page number: page 3, for example, must rest at
    // exactly -640.
    EXPECT_FLOAT_EQ(scroll->getPositionX(), -320.0f * float(c.page - 1));
}

// The last two drags are far beyond the threshold but point past the ends of the strip, so pages 5
// and 1 must stay.
INSTANTIATE_TEST_SUITE_P(Drags, MyScrollRelease,
                         ::testing::Values(Release{"left46turns", 1, -46, 2},
                                           Release{"left45snaps", 1, -45, 1},
                                           Release{"right46turns", 3, 46, 2},
                                           Release{"right45snaps", 3, 45, 3},
                                           Release{"leftOnLastPage", 5, -120, 5},
                                           Release{"rightOnFirstPage", 1, 120, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MyScrollTest, DragFollowsTheFingerOnlyFromAnItemOrTheArea) {
    build();
    finishIntro();
    auto* d = tiplow::TouchDispatcher::current();
    // Above the band and off every item: nothing moves, and the release snaps back.
    d->touchesBegan({{0, frame(250, 300)}});
    // This move of -100 points would be enough to turn a page, so the strip staying at 0 shows
    // that the starting point of the touch decides.
    d->touchesMoved({{0, frame(150, 300)}});
    EXPECT_FLOAT_EQ(scroll->getPositionX(), 0);
    d->touchesEnded({{0, frame(150, 300)}});
    wait(0.5);
    EXPECT_EQ(scroll->currentPage(), 1);
    // On an item above the band: the strip follows the finger.
    d->touchesBegan({{0, frame(160, 120)}});
    // The second item of page 1 is centred at x = 160, so the touch began on it. The strip then
    // moves by the finger's own distance, 130 - 160 = -30.
    d->touchesMoved({{0, frame(130, 120)}});
    EXPECT_FLOAT_EQ(scroll->getPositionX(), -30);
    d->touchesEnded({{0, frame(130, 120)}});
}

TEST_F(MyScrollTest, PageIsPublishedOnlyOnceTheStripRests) {
    build();
    finishIntro();
    scroll->moveToNextPage();
    // 17 frames are about 0.28 s, still inside the glide. The old page must stay published all
    // that time, since other code reads Which_Page1 as the page at rest.
    for (int f = 0; f < 17; ++f) {
        frames(1);
        ASSERT_EQ(Which_Page1, 1) << "still gliding at frame " << f;
    }
    wait(0.2);
    EXPECT_EQ(Which_Page1, 2);
}

TEST_F(MyScrollTest, SecondFingerDoesNotTearTheStrip) {
    build();
    finishIntro();
    auto* d = tiplow::TouchDispatcher::current();
    d->touchesBegan({{0, frame(200, 75)}});
    d->touchesBegan({{1, frame(100, 75)}});
    // Finger 1 travels -80 points while finger 0 holds the strip. If its moves counted, the strip
    // would leave 0 here.
    d->touchesMoved({{1, frame(20, 75)}});
    EXPECT_FLOAT_EQ(scroll->getPositionX(), 0);
    // Only the first finger's distance counts: 180 - 200 = -20. That is below the threshold, so
    // the release returns to page 1.
    d->touchesMoved({{0, frame(180, 75)}});
    EXPECT_FLOAT_EQ(scroll->getPositionX(), -20);
    d->touchesEnded({{1, frame(20, 75)}});
    d->touchesEnded({{0, frame(180, 75)}});
    wait(0.5);
    EXPECT_EQ(scroll->currentPage(), 1);
}

TEST_F(MyScrollTest, DetachMidDragSnapsBackAndIgnoresTouchesUntilAttached) {
    build();
    finishIntro();
    auto* d = tiplow::TouchDispatcher::current();
    d->touchesBegan({{0, frame(200, 75)}});
    d->touchesMoved({{0, frame(150, 75)}});
    ASSERT_FLOAT_EQ(scroll->getPositionX(), -50);
    // At -50 the strip is already past the 45.7 points that turn a page, so resting at 0
    // afterwards shows that a detach snaps back and does not count as a release.
    scroll->detachTouches();
    // The finger is still down from before the detach. Its remaining move and end must not pull
    // the strip or turn the page.
    d->touchesMoved({{0, frame(20, 75)}});
    d->touchesEnded({{0, frame(20, 75)}});
    wait(0.5);
    EXPECT_FLOAT_EQ(scroll->getPositionX(), 0);
    EXPECT_EQ(scroll->currentPage(), 1);
    touch(250, 75, 100, 75);
    wait(0.5);
    EXPECT_EQ(scroll->currentPage(), 1) << "detached: no page turn";
    // The same drag that did nothing while detached must turn the page now, without another
    // unlocking touch.
    scroll->attachTouches();
    touch(250, 75, 100, 75);
    wait(0.5);
    EXPECT_EQ(scroll->currentPage(), 2);
}

TEST_F(MyScrollTest, CancelledDragSnapsBack) {
    build();
    finishIntro();
    auto* d = tiplow::TouchDispatcher::current();
    d->touchesBegan({{0, frame(250, 75)}});
    d->touchesMoved({{0, frame(100, 75)}});
    // The drag covers -150 points, which an ordinary release would turn into page 2. A cancel must
    // drop it and go back to the page the touch began on.
    d->touchesCancelled({{0, frame(100, 75)}});
    wait(0.5);
    EXPECT_EQ(scroll->currentPage(), 1);
    EXPECT_FLOAT_EQ(scroll->getPositionX(), 0);
}

TEST_F(MyScrollTest, CallerErrorsAreLoggedOnceAndLeftOut) {
    // Page 1 gets 25 items, five more than can take touches, and its second item carries the wrong
    // tag.
    build(5, 25, true);
    EXPECT_TRUE(logged("only 20 take touches"));
    EXPECT_TRUE(logged("has no item tagged 101"));
    // itemRect counts pages from 1 and items from 0. The mistagged slot 1 gives null while its
    // neighbour 0 still works; index 20 is just past the last of 20 items, and page 6 is past the
    // last page.
    EXPECT_EQ(scroll->itemRect(1, 1), nullptr);
    EXPECT_NE(scroll->itemRect(1, 0), nullptr);
    EXPECT_EQ(scroll->itemRect(1, 20), nullptr);
    EXPECT_EQ(scroll->itemRect(6, 0), nullptr);
    finishIntro();
    touch(250, 75, 100, 75);  // still pages as before
    wait(0.5);
    EXPECT_EQ(scroll->currentPage(), 2);
}

TEST_F(MyScrollTest, MorePagesThanTheTableHoldAreLeftOut) {
    build(22);
    // The surplus pages are dropped and the strip is still created, so build() succeeds and the
    // count stops at the limit.
    EXPECT_EQ(scroll->pageCount(), MyScroll::kMaxPages);
    EXPECT_TRUE(logged("22 pages given"));
}

}  // namespace
