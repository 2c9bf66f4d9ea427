// The paged shelf: building the strip, the slide-in, dragging, page turns and the page check.
#include "Classes/panels/MyScroll.h"

#include <algorithm>
#include <cmath>

#include "Classes/common/Globals.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/TouchDispatcher.h"

using namespace tiplow;

namespace {
// Moves a strip of page layers as one node: page n rests at x = pageWidth_ * (1 - n). init lays
// out the pages, records the item rectangles and starts the intro slide; later a touch drags the
// strip, and its release picks a page whose move ends in glideTo. Paging starts off; forgetTouch
// switches it on once the intro is done, and SetTouchOff sets it directly. While the strip rests,
// the scheduled Page_CHeck compares its x and sets Which_Page1, which startsDrag reads to choose
// the page whose items count.
constexpr int kGlideTag = 31;
constexpr int kIntroTag = 32;
}  // namespace

RefPtr<MyScroll> MyScroll::create(const std::vector<Layer*>& pages, int reduction, Rect area) {
    RefPtr<MyScroll> scroll = makeRef<MyScroll>();
    return scroll->init(pages, reduction, area) ? scroll : nullptr;
}

MyScroll::~MyScroll() {
    // The dispatcher was handed this strip as its handler, so the registration must not outlive
    // the object.
    if (registered_) unregisterTouches();
}

bool MyScroll::init(const std::vector<Layer*>& pages, int reduction, Rect area) {
    // Refused before anything is added, so the loop below can use each page without a check.
    if (std::find(pages.begin(), pages.end(), nullptr) != pages.end()) {
        log("MyScroll: a page layer is missing");
        return false;
    }
    currentPage_ = 1;
    s1 = Engine::get().director().getWinSize();
    area_ = area;
    // Whole points: a window 320 wide with a reduction of 20 gives 300, which puts the third page
    // at x = 600.
    pageWidth_ = int(s1.width) - reduction;

    if (int(pages.size()) > kMaxPages)
        logf("MyScroll: %d pages given, only the first %d are shown", int(pages.size()), kMaxPages);
    pageCount_ = std::min(int(pages.size()), kMaxPages);
    bool loggedCount = false, loggedTag = false;
    for (int i = 0; i < pageCount_; ++i) {
        Layer* page = pages[std::size_t(i)];
        page->setAnchorPoint({0, 0});
        page->setPosition(float(i * pageWidth_), 0);
        addChild(page, 0, kFirstPageTag + i);
        pages_[std::size_t(i)] = page;
        const int children = int(page->getChildrenCount());
        if (children > kMaxItems && !loggedCount) {
            logf("MyScroll: page %d holds %d items; only %d take touches", i + 1, children,
                 kMaxItems);
            loggedCount = true;
        }
        // The child count bounds the tags tried, not the children visited: three children tagged
        // 100, 101 and 103 give lookups of 100, 101 and 102, so the last one is left out.
        for (int j = 0; j < std::min(children, kMaxItems); ++j) {
            Node* item = page->getChildByTag(100 * (i + 1) + j);
            if (!item) {
                if (!loggedTag) {
                    logf("MyScroll: page %d has no item tagged %d; it is left out", i + 1,
                         100 * (i + 1) + j);
                    loggedTag = true;
                }
                continue;
            }
            // Taken once: an item moved or resized later keeps this rectangle for the drag test.
            itemRects_[std::size_t(i)][std::size_t(j)] = item->getBoundingBox();
            hasItem_[std::size_t(i)][std::size_t(j)] = true;
        }
    }

    pagingEnabled_ = false;
    introDone_ = false;
    // One window width to the left per page: three pages at 320 start at -960 and slide right to
    // 0.
    setPosition(-s1.width * float(pageCount_), 0);
    RefPtr<Action> intro = Sequence::create(
        {MoveTo::create(kIntroSeconds, {0, 0}), CallFunc::create([this] { introDone_ = true; })});
    // A tag apart from kGlideTag, so glideTo cannot stop the intro before its last step sets
    // introDone_.
    intro->setTag(kIntroTag);
    runAction(intro.get());
    Which_Page1 = 1;
    return true;
}

// --- moving ------------------------------------------------------------------------------------

void MyScroll::glideTo(float x) {
    // Two glides at once would both set the position, so the newer one replaces the older.
    stopActionByTag(kGlideTag);
    RefPtr<MoveTo> glide = MoveTo::create(kTurnSeconds, {x, 0});
    glide->setTag(kGlideTag);
    runAction(glide.get());
}

void MyScroll::moveToPage(int n) {
    // With no pages the upper bound is still 1, because std::clamp needs its low bound not to
    // exceed its high one.
    currentPage_ = std::clamp(n, 1, std::max(1, pageCount_));
    glideTo(float(pageWidth_ * (1 - currentPage_)));
}

void MyScroll::moveToNextPage() {
    // Computed before the increment: at width 300, leaving page 1 targets -300, where page 2
    // rests.
    glideTo(float(-currentPage_ * pageWidth_));
    currentPage_ += 1;
}

void MyScroll::moveToPreviousPage() {
    // From page 3 at width 300 the target is 300 * (2 - 3) = -300, again the place of page 2.
    glideTo(float(pageWidth_ * (2 - currentPage_)));
    currentPage_ -= 1;
}

void MyScroll::setLayerOnScreen() {
    glideTo(float(pageWidth_ * (1 - currentPage_)));
}

bool MyScroll::isResting() const {
    // Any action on the strip counts as movement, the intro included; a finger counts only if it
    // is able to drag.
    return getNumberOfRunningActions() == 0 && !(tracking_ && dragAllowed_ && pagingEnabled_);
}

void MyScroll::Page_CHeck() {
    if (!isResting()) return;
    const float x = getPositionX();
    const int pages = std::min(pageCount_, kNamedPages);
    for (int k = 0; k < pages; ++k)
        if (x == -float(k) * s1.width) Which_Page1 = k + 1;
}

const Rect* MyScroll::itemRect(int page, int j) const {
    if (page < 1 || page > pageCount_ || j < 0 || j >= kMaxItems) return nullptr;
    // Without this flag a missing item would come back as a default rectangle.
    if (!hasItem_[std::size_t(page - 1)][std::size_t(j)]) return nullptr;
    return &itemRects_[std::size_t(page - 1)][std::size_t(j)];
}

// --- touches -----------------------------------------------------------------------------------

Vec2 MyScroll::toParent(const Touch& touch) const {
    // The parent's space stays put while the strip follows the finger; in the strip's own space
    // the drag distance would change with each move.
    const Node* parent = getParent();
    return parent ? parent->convertToNodeSpace(touch.getLocation()) : touch.getLocation();
}

// Item rectangles are in page space and p is in parent space. They can be compared because, at
// rest, the strip's x cancels the page's offset: page 2 lies at 300 in a strip at -300. The range
// check is needed because Which_Page1 is a global that other code can set.
bool MyScroll::startsDrag(Vec2 p) const {
    if (area_.containsPoint(p)) return true;
    if (Which_Page1 < 1 || Which_Page1 > pageCount_) return false;
    const Layer* page = pages_[std::size_t(Which_Page1 - 1)];
    const int children = std::min(int(page->getChildrenCount()), kMaxItems);
    for (int j = 0; j < children; ++j)
        if (const Rect* r = itemRect(Which_Page1, j); r && r->containsPoint(p)) return true;
    return false;
}

bool MyScroll::onTouchBegan(Touch* touch) {
    if (tracking_) return false;
    tracking_ = true;
    trackedTouch_ = touch->id;
    const Vec2 p = toParent(*touch);
    startX_ = p.x;
    startXInt_ = int(p.x);
    dragAllowed_ = startsDrag(p);
    // Claimed even where no drag may start, so that the touch's end still reaches forgetTouch and
    // can switch paging on.
    return true;
}

void MyScroll::onTouchMoved(Touch* touch) {
    if (!tracking_ || touch->id != trackedTouch_) return;
    if (!pagingEnabled_ || !dragAllowed_) return;
    const Vec2 p = toParent(*touch);
    // The finger takes the strip from a glide still under way.
    stopActionByTag(kGlideTag);
    // Measured from the page's resting place, not from the present x: on page 2 at width 300, a
    // finger 40 to the right puts the strip at -260.
    setPosition(float(pageWidth_ * (1 - currentPage_)) + (p.x - startX_), 0);
}

void MyScroll::onTouchEnded(Touch* touch) {
    if (!tracking_ || touch->id != trackedTouch_) return;
    const Vec2 p = toParent(*touch);
    if (pagingEnabled_) {
        if (dragAllowed_) {
            const int d = pageWidth_;
            // Whole points, and divisions that truncate towards zero: 320 / 7 = 45.
            const int diff = int(std::trunc(p.x)) - startXInt_;
            // At width 320 a pull of -46 turns the page and -45 glides back. On the last page a
            // leftward pull of any length ends in moveToPage.
            if (diff < d / -7 && currentPage_ < pageCount_) {
                moveToNextPage();
            } else if (diff > d / 7 && currentPage_ >= 2) {
                moveToPreviousPage();
            } else {
                moveToPage(currentPage_);
            }
        } else {
            moveToPage(currentPage_);
        }
    }
    forgetTouch();
}

void MyScroll::onTouchCancelled(Touch* touch) {
    if (!tracking_ || touch->id != trackedTouch_) return;
    // The system took the finger: no page turn, just back onto the page.
    if (pagingEnabled_) moveToPage(currentPage_);
    forgetTouch();
}

void MyScroll::forgetTouch() {
    tracking_ = false;
    dragAllowed_ = false;
    // Runs after the release has been handled, so the touch that switches paging on turns no page
    // itself.
    if (introDone_) pagingEnabled_ = true;
}

// --- registration ------------------------------------------------------------------------------

void MyScroll::registerTouches() {
    if (registered_) return;
    if (TouchDispatcher* dispatcher = TouchDispatcher::current()) {
        dispatcher->addTargetedHandler(this, 0, false);
        // Set only when a dispatcher took the handler; otherwise a later call tries again.
        registered_ = true;
    }
}

void MyScroll::unregisterTouches() {
    if (TouchDispatcher* dispatcher = TouchDispatcher::current())
        dispatcher->removeTargetedHandler(this);
    registered_ = false;
    // The touch's end will not arrive any more, and a leftover tracking_ would make onTouchBegan
    // refuse each new finger.
    tracking_ = false;
    dragAllowed_ = false;
}

void MyScroll::detachTouches() {
    detached_ = true;
    const bool wasTracking = tracking_;
    // Both flags are read before unregisterTouches clears them.
    const bool wasDragging = tracking_ && dragAllowed_ && pagingEnabled_;
    unregisterTouches();
    // The strip's touch ends here: it will never hear of it again.
    if (wasTracking) forgetTouch();
    // During the intro, with no drag to undo, a glide would compete with the intro for the
    // position.
    if (wasDragging || introDone_) setLayerOnScreen();
}

void MyScroll::attachTouches() {
    detached_ = false;
    // Out of the scene only detached_ is cleared, and onEnter registers later.
    if (isRunning() && touchEnabled_) registerTouches();
    if (introDone_) setLayerOnScreen();
}

void MyScroll::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    // A detached strip only remembers the wish; attachTouches acts on it.
    if (enabled && !detached_) {
        registerTouches();
    } else if (!enabled) {
        unregisterTouches();
    }
}

void MyScroll::SetTouchOff(bool off) {
    setTouchEnabled(!off);
    pagingEnabled_ = !off;
}

void MyScroll::onEnter() {
    Layer::onEnter();
    schedule(
        "Page_CHeck", [this](float) { Page_CHeck(); }, kPageCheckSeconds);
    if (touchEnabled_ && !detached_) registerTouches();
}

void MyScroll::onExit() {
    unregisterTouches();
    unschedule("Page_CHeck");
    Layer::onExit();
}
