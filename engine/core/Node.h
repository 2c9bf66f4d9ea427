// The scene-graph node: transform, appearance, children in z order, running state, and the
// node's own timers and actions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"

namespace tiplow {

class Action;
class DrawContext;
struct Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static RefPtr<Node> create();
    Node();
    ~Node() override;

    // The class name the runner's dump reports; game classes report their own.
    [[nodiscard]] virtual const char* className() const { return "Node"; }
    // The image file a node shows (sprites, menu items), or "" for none.
    [[nodiscard]] virtual std::string imageName() const { return ""; }

    // --- transform -------------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition({x, y}); }
    [[nodiscard]] Vec2 getPosition() const { return position_; }
    [[nodiscard]] float getPositionX() const { return position_.x; }
    [[nodiscard]] float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition({x, position_.y}); }
    void setPositionY(float y) { setPosition({position_.x, y}); }

    // Normalised: (0,0) bottom-left of the content, (1,1) top-right.
    void setAnchorPoint(Vec2 a);
    [[nodiscard]] Vec2 getAnchorPoint() const { return anchor_; }
    [[nodiscard]] Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }

    virtual void setContentSize(Size s);
    [[nodiscard]] virtual Size getContentSize() const { return contentSize_; }

    void setScale(float s);  // both axes
    void setScale(float sx, float sy);
    void setScaleX(float s);
    void setScaleY(float s);
    [[nodiscard]] float getScale() const { return scaleX_; }  // the x scale, by convention
    [[nodiscard]] float getScaleX() const { return scaleX_; }
    [[nodiscard]] float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    void setRotation(float degrees);
    [[nodiscard]] float getRotation() const { return rotation_; }

    // Scenes, layers, menus and scroll views put their content's bottom-left corner at their
    // position; their anchor only pivots scale and rotation. Other nodes put the anchor there.
    void setIgnoreAnchorPointForPosition(bool ignore);
    [[nodiscard]] bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    // Content space → parent space (cached; recomputed only when a property changed).
    [[nodiscard]] const AffineTransform& nodeToParentTransform() const;
    [[nodiscard]] AffineTransform nodeToWorldTransform() const;
    // Content rectangle in the parent's space.
    [[nodiscard]] Rect getBoundingBox() const;

    // World (window points) ↔ node content space. A node whose transform cannot be inverted
    // (zero scale) maps every point to NaN, which no rectangle contains.
    [[nodiscard]] Vec2 convertToNodeSpace(Vec2 world) const;
    [[nodiscard]] Vec2 convertToWorldSpace(Vec2 local) const;
    [[nodiscard]] Vec2 convertTouchToNodeSpace(const Touch& touch) const;

    // --- appearance ------------------------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    [[nodiscard]] bool isVisible() const { return visible_; }
    void setOpacity(std::uint8_t o) { opacity_ = o; }
    [[nodiscard]] std::uint8_t getOpacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }
    [[nodiscard]] Color3B getColor() const { return color_; }
    void setFlipX(bool f) { flipX_ = f; }
    [[nodiscard]] bool isFlipX() const { return flipX_; }

    // --- tree --------------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int z);
    // The one overridable form; the others forward to it.
    virtual void addChild(Node* child, int z, int tag);
    // Stops the child's actions and timers (cleanup) unless told otherwise.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int z);
    [[nodiscard]] Node* getChildByTag(int tag) const;
    // In drawing order: z ascending, equal z in order of addition.
    [[nodiscard]] const std::vector<RefPtr<Node>>& getChildren() const;
    [[nodiscard]] std::size_t getChildrenCount() const { return children_.size(); }
    [[nodiscard]] Node* getParent() const { return parent_; }

    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int getTag() const { return tag_; }
    void setLocalZOrder(int z);
    [[nodiscard]] int getLocalZOrder() const { return z_; }

    // --- life cycle ------------------------------------------------------------------------
    // Entering and leaving the running scene; overrides must call the base.
    virtual void onEnter();
    virtual void onExit();
    [[nodiscard]] bool isRunning() const { return running_; }
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();

    // --- timers ------------------------------------------------------------------------------
    // The node's update(dt), every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    // See Scheduler::schedule; the key names the call-back so it can be re-armed or stopped.
    void schedule(const std::string& key, Scheduler::Callback fn, float interval = 0,
                  unsigned repeat = Scheduler::kRepeatForever, float delay = 0);
    void scheduleOnce(const std::string& key, Scheduler::Callback fn, float delay);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    [[nodiscard]] bool isScheduled(const std::string& key) const;

    // --- actions -----------------------------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    [[nodiscard]] Action* getActionByTag(int tag) const;
    [[nodiscard]] std::size_t getNumberOfRunningActions() const;

    // Pauses / resumes this node's actions and timers (not its children's).
    void pause();
    void resume();

    // --- drawing -----------------------------------------------------------------------------
    // Walks the subtree in z order: children below 0 first, then the node, then the rest.
    virtual void visit(DrawContext& ctx, const AffineTransform& parentToWorld);
    // Draws the node's own content; `toWorld` maps content space to window points.
    virtual void draw(DrawContext& /*ctx*/, const AffineTransform& /*toWorld*/) {}

protected:
    void markTransformDirty() { transformDirty_ = true; }
    void sortChildrenIfNeeded() const;

private:
    void insertChild(Node* child, int z, int tag);
    void detachChild(std::size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    mutable AffineTransform toParent_;
    mutable bool transformDirty_ = true;

    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool flipX_ = false;

    int tag_ = kInvalidTag;
    int z_ = 0;
    std::uint64_t arrival_ = 0;
    Node* parent_ = nullptr;  // the parent owns this node
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool reorderDirty_ = false;
    bool running_ = false;
};

}  // namespace tiplow
