// The paged shelf: a horizontal strip of page layers that a finger drags sideways; on release
// it snaps back or turns one page, and it publishes the page it rests on in `Which_Page1`.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/TargetedTouchHandler.h"

// Page i (0-based) is tagged 1000 + i; each child j of page p (1-based) must carry the tag
// 100·p + j, and its bounding box (in the page's space) becomes item rectangle j of page p.
// A child without that tag, a page beyond kMaxPages or a child beyond kMaxItems is logged once
// and left out: it takes no part in touches and is never indexed.
//
// While in the running scene and touch-enabled, the strip is a targeted handler at priority 0
// that does not swallow, so the layer under it sees the same touches. It follows one finger at
// a time: a second finger on the shelf is not its business.
class MyScroll : public tiplow::Layer, public tiplow::TargetedTouchHandler {
public:
    static constexpr int kMaxPages = 20;
    static constexpr int kMaxItems = 20;
    // `Which_Page1` can name only the first pages.
    static constexpr int kNamedPages = 11;
    static constexpr int kFirstPageTag = 1000;
    static constexpr float kIntroSeconds = 2.0f;
    static constexpr float kTurnSeconds = 0.3f;
    static constexpr float kPageCheckSeconds = 0.1f;

    // `reduction` narrows each page below the window width; `area` (parent space) is a band
    // where a drag may start even off every item. Null when a page is null.
    static tiplow::RefPtr<MyScroll> create(const std::vector<tiplow::Layer*>& pages, int reduction,
                                           tiplow::Rect area);
    MyScroll() = default;
    ~MyScroll() override;
    [[nodiscard]] const char* className() const override { return "MyScroll"; }

    // Each glides there in 0.3 s; the page number is kept within 1..page count.
    void moveToPage(int n);
    void GoToPage(int n) { moveToPage(n); }
    void moveToNextPage();
    void moveToPreviousPage();
    // Back onto the current page.
    void setLayerOnScreen();

    // Off: the strip neither listens nor pages; on: both again.
    void SetTouchOff(bool off);

    // For an owner that must keep the strip still for a while (a tool lifted off the shelf):
    // drops the touch registration / restores it at priority 0, not swallowing. Either one
    // abandons a drag in progress and glides back onto the current page, so the strip never
    // stays half-way between pages.
    void detachTouches();
    void attachTouches();
    [[nodiscard]] bool isAttached() const { return registered_; }

    void setTouchEnabled(bool enabled) override;
    [[nodiscard]] bool isTouchEnabled() const override { return touchEnabled_; }

    [[nodiscard]] int pageWidth() const { return pageWidth_; }
    [[nodiscard]] int currentPage() const { return currentPage_; }
    [[nodiscard]] int pageCount() const { return pageCount_; }
    [[nodiscard]] bool isPagingEnabled() const { return pagingEnabled_; }
    [[nodiscard]] bool isIntroDone() const { return introDone_; }
    [[nodiscard]] bool isDragAllowed() const { return dragAllowed_; }
    // No glide running and no finger holding the strip: its x is a page boundary to trust.
    [[nodiscard]] bool isResting() const;
    // Item j (0-based) of page p (1-based), or null when the table holds none there.
    [[nodiscard]] const tiplow::Rect* itemRect(int page, int j) const;

    bool onTouchBegan(tiplow::Touch* touch) override;
    void onTouchMoved(tiplow::Touch* touch) override;
    void onTouchEnded(tiplow::Touch* touch) override;
    void onTouchCancelled(tiplow::Touch* touch) override;

    void onEnter() override;
    void onExit() override;

    // Publishes the resting page; run every 0.1 s while in the scene.
    void Page_CHeck();

private:
    bool init(const std::vector<tiplow::Layer*>& pages, int reduction, tiplow::Rect area);
    [[nodiscard]] tiplow::Vec2 toParent(const tiplow::Touch& touch) const;
    [[nodiscard]] bool startsDrag(tiplow::Vec2 p) const;
    void glideTo(float x);
    void forgetTouch();
    void registerTouches();
    void unregisterTouches();

    int pageWidth_ = 0;
    int currentPage_ = 1;
    int pageCount_ = 0;
    std::array<std::array<tiplow::Rect, kMaxItems>, kMaxPages> itemRects_{};
    std::array<std::array<bool, kMaxItems>, kMaxPages> hasItem_{};
    // Plain pointers to the page layers, children of this strip.
    std::array<tiplow::Layer*, kMaxPages> pages_{};
    tiplow::Rect area_;
    float startX_ = 0;
    int startXInt_ = 0;
    bool pagingEnabled_ = false;
    bool dragAllowed_ = false;
    bool introDone_ = false;

    bool touchEnabled_ = true;
    bool registered_ = false;
    bool detached_ = false;  // the owner took the registration away
    bool tracking_ = false;
    int trackedTouch_ = 0;
};
