// A window onto a larger content node (the container) that a finger drags, clipped to the
// view rectangle when drawn.
#pragma once

#include "engine/core/Scene.h"
#include "engine/input/TargetedTouchHandler.h"

namespace tiplow {

// The view is the scroll view's own content rectangle (its bottom-left corner at its position,
// like any layer); the container is its one child, and addChild() puts children into the
// container. The content offset is the container's position in the view: (0, 0) shows the
// content's bottom-left corner at the view's bottom-left. Content shorter than the view sits
// at the top, narrower content at the left; (re)sizing the view or the content shows the
// top-left of the content again, so a vertical list opens on its first entries.
//
// While in the running scene (and touch-enabled) it is a targeted handler at priority 0 that
// does not swallow, so a pass-through menu inside sees the same touch.
class ScrollView : public Layer, public TargetedTouchHandler {
public:
    enum class Direction { Horizontal, Vertical, Both };

    // A null container gets a plain node of the view's size.
    static RefPtr<ScrollView> create(Size viewSize, Node* container = nullptr);
    ScrollView(Size viewSize, Node* container);
    ~ScrollView() override;
    [[nodiscard]] const char* className() const override { return "ScrollView"; }

    void setDirection(Direction direction);
    [[nodiscard]] Direction getDirection() const { return direction_; }

    [[nodiscard]] Node* getContainer() const { return container_.get(); }
    // Takes the container's own content size; its anchor becomes its bottom-left corner.
    void setContainer(Node* container);

    // The content (container) size. The scroll view's node content size stays the view's.
    void setContentSize(Size size) override;
    [[nodiscard]] Size getContentSize() const override;
    void setViewSize(Size size);
    [[nodiscard]] Size getViewSize() const { return viewSize_; }

    // Outside the bounds only if bounceable; `animated` glides there in a short move.
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    [[nodiscard]] Vec2 getContentOffset() const;
    // The range a resting container keeps to (min: the content's far end in view).
    [[nodiscard]] Vec2 minContainerOffset() const;
    [[nodiscard]] Vec2 maxContainerOffset() const;

    // Bounceable (the default): a drag may pull the content past its ends and it springs back
    // on release; otherwise the offset is held within the bounds.
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    [[nodiscard]] bool isBounceable() const { return bounceable_; }
    // A finger is on the view (from its touch's start to its end).
    [[nodiscard]] bool isDragging() const { return dragging_; }
    // After the release the content glides on and slows down; true until it rests.
    [[nodiscard]] bool isDecelerating() const { return decelerating_; }

    // Hides the layer's switch: a scroll view listens as a targeted handler only.
    void setTouchEnabled(bool enabled) override;
    [[nodiscard]] bool isTouchEnabled() const override { return touchEnabled_; }

    // The view rectangle in window points.
    [[nodiscard]] Rect getViewRect() const;
    // True when a scroll view around `node` clips the window point away (what it covers
    // there is not shown, so it must not be touched either).
    [[nodiscard]] static bool clipsAway(const Node* node, Vec2 worldPoint);

    using Node::addChild;
    void addChild(Node* child, int z, int tag) override;
    // Children live in the container; removing one takes it from there.
    void removeChild(Node* child, bool cleanup = true) override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    void onEnter() override;
    void onExit() override;
    void visit(DrawContext& ctx, const AffineTransform& parentToWorld) override;

protected:
    [[nodiscard]] bool takesWindowSize() const override { return false; }

private:
    [[nodiscard]] Vec2 clamped(Vec2 offset) const;
    [[nodiscard]] Vec2 restricted(Vec2 delta) const;
    void showTopLeft();
    void stopGliding();
    void decelerate(float dt);
    // Glides back within the bounds if the content rests outside them.
    void relocate();
    void unregisterFromTouchDispatcher();

    RefPtr<Node> container_;
    Size viewSize_;
    Direction direction_ = Direction::Both;
    bool bounceable_ = true;
    bool touchEnabled_ = true;
    bool registered_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool tracking_ = false;
    int trackedTouch_ = 0;
    Vec2 lastPoint_;      // the tracked finger, in the scroll view's space
    Vec2 scrollDelta_;    // the last move, the start speed of the glide (points a frame)
};

}  // namespace tiplow
