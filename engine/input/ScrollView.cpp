// The scroll view: offsets and bounds, finger dragging with a glide after release, clipping.
#include "engine/input/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Action.h"
#include "engine/core/DrawContext.h"
#include "engine/input/TouchDispatcher.h"

namespace tiplow {

namespace {
// Slides a container node behind a fixed view rectangle, following one finger and then gliding or
// springing to rest. The container's position is the scroll offset, and it is the state that
// dragging, the glide timer and the tagged move action all write. A touch therefore stops the
// glide and the move before it takes over. On release, the last finger step becomes the glide's
// speed; when the glide ends, or if there was no step, relocate() brings content outside the
// bounds back in.
constexpr int kGlideActionTag = 0x5c011;
const std::string kGlideTimer = "ScrollView.glide";
constexpr float kSpringSeconds = 0.15f;   // back within the bounds after a release
// A speed of 10 falls to 9.5 after one frame and drops below the stop speed of 1 after 45 frames,
// about three quarters of a second.
constexpr float kGlideDecay = 0.95f;      // speed kept per 1/60 s frame
constexpr float kGlideStopSpeed = 1.0f;   // points per 1/60 s frame
}  // namespace

RefPtr<ScrollView> ScrollView::create(Size viewSize, Node* container) {
    return makeRef<ScrollView>(viewSize, container);
}

ScrollView::ScrollView(Size viewSize, Node* container) : viewSize_(viewSize) {
    // The base version is named because this class's override sizes the container, which does not
    // exist yet.
    Node::setContentSize(viewSize);
    RefPtr<Node> content = container;
    if (!content) {
        content = Node::create();
        content->setContentSize(viewSize);
    }
    setContainer(content.get());
}

ScrollView::~ScrollView() {
    if (registered_) unregisterFromTouchDispatcher();
}

// --- geometry --------------------------------------------------------------------------------

void ScrollView::setDirection(Direction direction) { direction_ = direction; }

void ScrollView::setContainer(Node* container) {
    // Ignoring null keeps container_ set once the constructor is done; the offset and bounds code
    // uses it unchecked.
    if (!container || container == container_.get()) return;
    if (container->getParent()) container->removeFromParent(false);
    if (container_) Node::removeChild(container_.get());
    container_ = container;
    container_->setIgnoreAnchorPointForPosition(false);
    container_->setAnchorPoint({0, 0});
    // container_ is already assigned, so the overridden addChild would try to put the container
    // into itself.
    Node::addChild(container_.get(), 0, container_->getTag());
    showTopLeft();
}

void ScrollView::setContentSize(Size size) {
    if (!container_) return;
    container_->setContentSize(size);
    showTopLeft();
}

Size ScrollView::getContentSize() const {
    return container_ ? container_->getContentSize() : Size{};
}

void ScrollView::setViewSize(Size size) {
    viewSize_ = size;
    Node::setContentSize(size);
    showTopLeft();
}

// With a view 100 x 200 and content 250 x 500 the offset runs from (-150, -300) to (0, 0). Content
// 60 x 120 gives (0, 80) for both ends, which pins it to the top left.
Vec2 ScrollView::minContainerOffset() const {
    const Size c = container_->getContentSize();
    const float w = c.width * container_->getScaleX(), h = c.height * container_->getScaleY();
    return {std::min(0.0f, viewSize_.width - w), viewSize_.height - h};
}

Vec2 ScrollView::maxContainerOffset() const {
    const Size c = container_->getContentSize();
    const float h = c.height * container_->getScaleY();
    return {0.0f, std::max(0.0f, viewSize_.height - h)};
}

// std::clamp needs lo <= hi; the min and max in the two bounds guarantee that even for content
// smaller than the view.
Vec2 ScrollView::clamped(Vec2 offset) const {
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

// Applied to finger steps only; the glide inherits the restriction through scrollDelta_.
Vec2 ScrollView::restricted(Vec2 delta) const {
    switch (direction_) {
        case Direction::Horizontal: return {delta.x, 0};
        case Direction::Vertical: return {0, delta.y};
        case Direction::Both: break;
    }
    return delta;
}

void ScrollView::showTopLeft() {
    stopGliding();
    // The minimum y puts the content's top edge at the view's top: -300 + 500 = 200.
    container_->setPosition(maxContainerOffset().x, minContainerOffset().y);
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kSpringSeconds);
        return;
    }
    // A move still running would go on overwriting the position set here.
    container_->stopActionByTag(kGlideActionTag);
    container_->setPosition(bounceable_ ? offset : clamped(offset));
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    container_->stopActionByTag(kGlideActionTag);
    RefPtr<MoveTo> move = MoveTo::create(seconds, bounceable_ ? offset : clamped(offset));
    // The shared tag lets a later offset change, or a new touch through stopGliding, find and end
    // this move.
    move->setTag(kGlideActionTag);
    container_->runAction(move.get());
}

Rect ScrollView::getViewRect() const {
    return nodeToWorldTransform().applyToRect({0, 0, viewSize_.width, viewSize_.height});
}

// The search starts at the parent, so a scroll view passing itself is tested against outer views
// only. One view that excludes the point is enough.
bool ScrollView::clipsAway(const Node* node, Vec2 worldPoint) {
    for (const Node* p = node ? node->getParent() : nullptr; p; p = p->getParent())
        if (const auto* view = dynamic_cast<const ScrollView*>(p))
            if (!view->getViewRect().containsPoint(worldPoint)) return true;
    return false;
}

void ScrollView::addChild(Node* child, int z, int tag) {
    if (container_) {
        // Being inside the container is what makes children move with the offset.
        container_->addChild(child, z, tag);
    } else {
        Node::addChild(child, z, tag);
    }
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child && container_ && child->getParent() == container_.get()) {
        container_->removeChild(child, cleanup);
    } else {
        Node::removeChild(child, cleanup);
    }
}

// --- touches ---------------------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch) {
    // One finger at a time: a second touch is refused until the tracked one ends.
    if (tracking_ || !isVisible()) return false;
    for (const Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    if (!getViewRect().containsPoint(touch->location) || clipsAway(this, touch->location))
        return false;
    const Vec2 local = convertToNodeSpace(touch->location);
    // A NaN start point would spread through the step into the container's position, and later
    // steps could not repair it.
    if (std::isnan(local.x) || std::isnan(local.y)) return false;
    stopGliding();
    tracking_ = true;
    trackedTouch_ = touch->id;
    dragging_ = true;
    lastPoint_ = local;
    // Without this reset a tap with no movement would glide off with the previous drag's speed.
    scrollDelta_ = {};
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!tracking_ || touch->id != trackedTouch_) return;
    // In the view's own space, so the content stays under the finger whatever the scale of
    // the layers around.
    const Vec2 point = convertToNodeSpace(touch->location);
    const Vec2 delta = restricted(point - lastPoint_);
    lastPoint_ = point;
    const Vec2 next = getContentOffset() + delta;
    container_->setPosition(bounceable_ ? next : clamped(next));
    // Only the latest step is kept, so the glide starts at the speed of the last move event, not
    // an average of the drag.
    scrollDelta_ = delta;
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!tracking_ || touch->id != trackedTouch_) return;
    tracking_ = false;
    dragging_ = false;
    if (scrollDelta_.length() > 0) {
        decelerating_ = true;
        schedule(kGlideTimer, [this](float dt) { decelerate(dt); });
    } else {
        // Still needed without movement: the touch may have halted a spring-back halfway, leaving
        // the content outside its bounds.
        relocate();
    }
}

void ScrollView::onTouchCancelled(Touch* touch) {
    if (!tracking_ || touch->id != trackedTouch_) return;
    tracking_ = false;
    dragging_ = false;
    // A cancelled touch gets no glide, whatever its last step was.
    relocate();
}

void ScrollView::decelerate(float dt) {
    // Speeds are per 1/60 s frame; the frame's real length scales them.
    const float frames = dt * 60.0f;
    const Vec2 offset = getContentOffset();
    // At dt = 1/30, frames is 2: a speed of 10 moves the content 20 points and then falls to 10 *
    // 0.95 * 0.95 = 9.025.
    const Vec2 free = offset + scrollDelta_ * frames;
    const Vec2 next = bounceable_ ? free : clamped(free);
    container_->setPosition(next);
    scrollDelta_ = scrollDelta_ * std::pow(kGlideDecay, frames);
    // Compares the unclamped position, since next already lies within the bounds when bouncing is
    // off and would hide the hit.
    const bool hitEdge = !(clamped(free) == free);
    if (scrollDelta_.length() <= kGlideStopSpeed || hitEdge) {
        // Must come before relocate(): stopGliding also ends the tagged move, so the other order
        // would cancel the spring-back just started.
        stopGliding();
        relocate();
    }
}

void ScrollView::stopGliding() {
    if (decelerating_) unschedule(kGlideTimer);
    decelerating_ = false;
    if (container_) container_->stopActionByTag(kGlideActionTag);
}

void ScrollView::relocate() {
    const Vec2 offset = getContentOffset();
    const Vec2 inside = clamped(offset);
    // Content already inside starts no move. Outside, it takes the short animated one.
    if (!(inside == offset)) setContentOffset(inside, true);
}

// --- life cycle and drawing ------------------------------------------------------------------

void ScrollView::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled) {
        if (TouchDispatcher* dispatcher = TouchDispatcher::current()) {
            dispatcher->addTargetedHandler(this, 0, false);
            // Set only when a dispatcher took the view; otherwise a later onEnter tries again.
            registered_ = true;
        }
    } else {
        unregisterFromTouchDispatcher();
    }
}

void ScrollView::unregisterFromTouchDispatcher() {
    if (TouchDispatcher* dispatcher = TouchDispatcher::current())
        dispatcher->removeTargetedHandler(this);
    registered_ = false;
    // No end event will arrive for this touch, so tracking is dropped here and content pulled past
    // its ends is sent back.
    if (tracking_) {
        tracking_ = false;
        dragging_ = false;
        relocate();
    }
}

void ScrollView::onEnter() {
    // Saved before the base call so it can be put back on the container directly. Going through
    // this class's setContentSize would also jump to the top left and lose the scroll position.
    const Size content = container_->getContentSize();
    Layer::onEnter();
    // A container that is itself a layer was just sized to the window by its own onEnter.
    if (!(container_->getContentSize() == content)) container_->setContentSize(content);
    if (touchEnabled_ && !registered_) {
        if (TouchDispatcher* dispatcher = TouchDispatcher::current()) {
            dispatcher->addTargetedHandler(this, 0, false);
            registered_ = true;
        }
    }
}

void ScrollView::onExit() {
    if (registered_) unregisterFromTouchDispatcher();
    Layer::onExit();
}

void ScrollView::visit(DrawContext& ctx, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    // Needed only for the clip rectangle; the base visit is given parentToWorld, as this method
    // was.
    const AffineTransform toWorld = parentToWorld * nodeToParentTransform();
    ctx.pushClip(toWorld.applyToRect({0, 0, viewSize_.width, viewSize_.height}));
    Layer::visit(ctx, parentToWorld);
    // Pairs with the push above; the invisible case returns before either, so the clip stack stays
    // balanced for nodes drawn later.
    ctx.popClip();
}

}  // namespace tiplow
