// The scene-graph node.
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/DrawContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Touch.h"

namespace tiplow {

namespace {
// Keeps a tree in which a parent holds references to its children and each child points back with
// a plain pointer. Setters only mark the transform dirty; the matrix is rebuilt on the next read,
// then chained upwards for world conversions and downwards while drawing. Timers and actions live
// in the Engine's scheduler and action manager, registered under the node. Entering the running
// scene resumes them, leaving pauses them, and cleanup or destruction removes them.
std::uint64_t nextArrival = 1;  // order of addition across the whole tree
// Shares the key space of schedule(), so a timer that a caller names "update" is the same one as
// scheduleUpdate()'s.
const std::string kUpdateKey = "update";
}  // namespace

RefPtr<Node> Node::create() { return makeRef<Node>(); }

Node::Node() = default;

Node::~Node() {
    // A child may outlive this node through a reference held elsewhere, and its back pointer would
    // then dangle.
    for (auto& child : children_) child->parent_ = nullptr;
    Engine& engine = Engine::get();
    // Callbacks such as scheduleUpdate()'s capture a bare `this`, so none may remain registered
    // after the node is gone.
    engine.scheduler().unscheduleAll(this);
    engine.actions().removeAllActionsFromTarget(this);
}

void Node::setPosition(Vec2 p) {
    position_ = p;
    transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    transformDirty_ = true;
}

void Node::setContentSize(Size s) {
    contentSize_ = s;
    // The anchor is a fraction of the size, so a new size moves the pivot and with it the matrix.
    transformDirty_ = true;
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setScaleX(float s) { setScale(s, scaleY_); }
void Node::setScaleY(float s) { setScale(scaleX_, s); }

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

const AffineTransform& Node::nodeToParentTransform() const {
    if (!transformDirty_) return toParent_;
    // Clockwise rotation in a y-up space, applied after scaling, about the anchor.
    const double radians = double(rotation_) * M_PI / 180.0;
    // At 90 degrees cs is 0 and sn is 1, so at scale 1 the vector (1, 0) becomes (0, -1): right
    // turns to down, which is clockwise with y up.
    const float cs = float(std::cos(radians)), sn = float(std::sin(radians));
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    const Vec2 pivot = getAnchorPointInPoints();
    // Size 100x50, anchor (0.5, 0.5), position (200, 100) and scale 2 give pivot (50, 25).
    // Normally tx is 200 - 100 = 100; with the anchor ignored the origin is (250, 125) and tx is
    // 150.
    const Vec2 origin = ignoreAnchor_ ? position_ + pivot : position_;
    // Subtracting the scaled and rotated pivot makes the pivot itself land exactly on `origin`.
    t.tx = origin.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = origin.y - (t.b * pivot.x + t.d * pivot.y);
    toParent_ = t;
    transformDirty_ = false;
    return toParent_;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // The parent goes on the left because the child's matrix applies first. The product is not
    // cached: moving an ancestor does not mark its descendants dirty.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    const AffineTransform t = nodeToWorldTransform();
    if (!t.invertible()) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan};
    }
    return t.inverse().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Vec2 Node::convertTouchToNodeSpace(const Touch& touch) const {
    return convertToNodeSpace(touch.location);
}

// --- tree ------------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0); }
void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : kInvalidTag); }
void Node::addChild(Node* child, int z, int tag) { insertChild(child, z, tag); }

// The child is fully linked before onEnter() runs, so its hook can already use its parent, tag and
// z. A child that has a parent is refused, not moved; remove it there first.
void Node::insertChild(Node* child, int z, int tag) {
    if (!child || child == this) return;
    if (child->parent_) {
        logf("Node: a %s already has a parent; not added again", child->className());
        return;
    }
    child->z_ = z;
    child->tag_ = tag;
    // A fresh number on each addition puts a re-added child behind its siblings of equal z.
    child->arrival_ = nextArrival++;
    child->parent_ = this;
    children_.emplace_back(child);
    reorderDirty_ = true;
    if (running_) child->onEnter();
}

void Node::detachChild(std::size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];  // alive until this returns
    // The parent link is cleared only after onExit() and cleanup(), so those hooks can still reach
    // the parent.
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    // onExit hooks may have changed the list: find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(std::size_t(it - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }

void Node::removeAllChildren(bool cleanup) {
    std::vector<RefPtr<Node>> old;
    // Emptying the list first means the hooks below see no children here, and a child they add is
    // kept. A removeChild() call from a hook finds nothing to erase.
    old.swap(children_);
    for (auto& child : old) {
        if (child->running_) child->onExit();
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
    }
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// The new arrival number sends the child behind its equals even when z is unchanged: A, B, C at z
// 0 become B, C, A after reorderChild(A, 0).
void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    child->z_ = z;
    child->arrival_ = nextArrival++;
    reorderDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // Goes through the parent so that its list is marked for sorting; without a parent, z is
        // just kept for a later addChild(child).
        parent_->reorderChild(this, z);
    } else {
        z_ = z;
    }
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only and returns the first match in the list's current order, so
    // duplicate tags are ambiguous.
    for (const auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    if (!reorderDirty_) return;
    // Arrival numbers settle ties: (z 0, arrival 5), (z -1, arrival 9), (z 0, arrival 3) sort to
    // arrivals 9, 3, 5.
    std::stable_sort(children_.begin(), children_.end(), [](const auto& l, const auto& r) {
        return l->z_ != r->z_ ? l->z_ < r->z_ : l->arrival_ < r->arrival_;
    });
    reorderDirty_ = false;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    // This is the live list, so adding or removing children while iterating over it can invalidate
    // the iterators.
    return children_;
}

// --- life cycle ------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk, so a child added by a hook enters at once inside insertChild(); the
    // running check below then keeps it from entering twice.
    running_ = true;
    // Children may be added or removed by their own onEnter: walk a snapshot.
    const std::vector<RefPtr<Node>> snapshot = children_;
    for (const auto& child : snapshot)
        if (child->parent_ == this && !child->running_) child->onEnter();
    resume();
}

void Node::onExit() {
    // Timers and actions are only paused here, so a node removed without cleanup continues them
    // when it enters again.
    pause();
    const std::vector<RefPtr<Node>> snapshot = children_;
    for (const auto& child : snapshot)
        if (child->parent_ == this && child->running_) child->onExit();
    running_ = false;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    // Overrides of cleanup() may change the list, so the walk uses a copy that also keeps the
    // children alive.
    const std::vector<RefPtr<Node>> snapshot = children_;
    for (const auto& child : snapshot) child->cleanup();
}

// --- timers ----------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    schedule(kUpdateKey, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { unschedule(kUpdateKey); }

void Node::schedule(const std::string& key, Scheduler::Callback fn, float interval,
                    unsigned repeat, float delay) {
    // Timers of a node outside the running scene wait, paused, until it enters.
    Engine::get().scheduler().schedule(this, key, std::move(fn), interval, repeat, delay,
                                       !running_);
}

void Node::scheduleOnce(const std::string& key, Scheduler::Callback fn, float delay) {
    schedule(key, std::move(fn), 0, 0, delay);
}

void Node::unschedule(const std::string& key) { Engine::get().scheduler().unschedule(this, key); }
void Node::unscheduleAllCallbacks() { Engine::get().scheduler().unscheduleAll(this); }

bool Node::isScheduled(const std::string& key) const {
    return Engine::get().scheduler().isScheduled(this, key);
}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Outside the running scene the action is added paused and waits for onEnter() to resume it.
    Engine::get().actions().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { Engine::get().actions().removeAllActionsFromTarget(this); }
// Only the action is passed on, not this node, unlike the tag form below.
void Node::stopAction(Action* action) { Engine::get().actions().removeAction(action); }
void Node::stopActionByTag(int tag) { Engine::get().actions().removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return Engine::get().actions().getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return Engine::get().actions().numberOfRunningActions(this);
}

void Node::pause() {
    Engine& engine = Engine::get();
    engine.scheduler().pauseTarget(this);
    engine.actions().pauseTarget(this);
}

// onEnter() calls this too, so a pause made before the node enters does not last beyond that.
void Node::resume() {
    Engine& engine = Engine::get();
    engine.scheduler().resumeTarget(this);
    engine.actions().resumeTarget(this);
}

// --- drawing ---------------------------------------------------------------------------------

void Node::visit(DrawContext& ctx, const AffineTransform& parentToWorld) {
    // Hides the whole subtree, but its timers and actions keep running.
    if (!visible_) return;
    const AffineTransform toWorld = parentToWorld * nodeToParentTransform();
    sortChildrenIfNeeded();
    // Drawing never changes the tree, but a child list snapshot would cost an allocation a
    // node; index access keeps it safe enough should a draw hook ever add a child.
    std::size_t i = 0;
    // Both loops share `i`: with children at z -2, -1, 0 and 3, the first two are drawn behind the
    // node's own content and the others in front.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(ctx, toWorld);
    draw(ctx, toWorld);
    for (; i < children_.size(); ++i) children_[i]->visit(ctx, toWorld);
}

}  // namespace tiplow
