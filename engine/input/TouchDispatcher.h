// Delivers the platform's touches and back key to targeted handlers (menus, scroll views) and
// to the layers of the running scene.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/LayerInput.h"
#include "engine/core/Touch.h"
#include "engine/input/TargetedTouchHandler.h"

namespace tiplow {

// Order of delivery, in every phase: targeted handlers first, by priority (lower value first;
// among equal priorities the one registered last is asked first, so what entered the scene
// later lies on top), then the layers. A targeted handler that claimed a touch and swallows
// hides it from everything after it. Layers follow one finger: the first that reached them;
// other fingers are not shown to them until it lifts, so a second finger never restarts a
// gesture half-way.
//
// Handlers are not owned: each removes itself before it dies (menus, scroll views and layers
// do). Adding or removing handlers from inside a call-back is safe: a handler removed then
// gets nothing more, one added then takes part from the next event on.
// Touch pointers handed out stay valid until the touch's end or cancel has been delivered.
class TouchDispatcher : public LayerInput {
public:
    using TouchPoints = std::vector<std::pair<int, Vec2>>;  // finger id, frame pixels (y down)

    TouchDispatcher();
    ~TouchDispatcher() override;
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // The dispatcher installed in the engine, or null.
    static TouchDispatcher* current();

    // Registering a handler twice keeps the first registration.
    void addTargetedHandler(TargetedTouchHandler* h, int priority, bool swallows);
    void removeTargetedHandler(TargetedTouchHandler* h);
    [[nodiscard]] bool hasTargetedHandler(const TargetedTouchHandler* h) const;

    void addStandardHandler(Layer* layer) override;
    void removeStandardHandler(Layer* layer) override;
    void addBackKeyHandler(Layer* layer) override;
    void removeBackKeyHandler(Layer* layer) override;

    // Platform entry points, in frame coordinates; they convert through the director's window.
    void touchesBegan(const TouchPoints& idAndFramePoint);
    void touchesMoved(const TouchPoints& idAndFramePoint);
    void touchesEnded(const TouchPoints& idAndFramePoint);
    void touchesCancelled(const TouchPoints& idAndFramePoint);
    // The app goes to the background: every live touch is delivered as cancelled.
    void cancelAllTouches();
    // The hardware back key, to every layer that enabled it.
    void backKey();

    [[nodiscard]] std::size_t liveTouchCount() const { return live_.size(); }
    [[nodiscard]] std::size_t targetedHandlerCount() const;
    [[nodiscard]] std::size_t standardHandlerCount() const;

private:
    enum class Phase { Began, Moved, Ended, Cancelled };

    struct Targeted {
        TargetedTouchHandler* handler = nullptr;  // null once removed mid-dispatch
        int priority = 0;
        bool swallows = false;
        std::vector<int> claimed;  // ids of the touches it claimed and still follows
    };

    Touch* findTouch(int id);
    // The live touches of the points, moved to them (unknown ids are dropped).
    std::vector<Touch*> track(const TouchPoints& points);
    void dispatch(Phase phase, std::vector<Touch*> touches);
    void deliverTargeted(Phase phase, std::vector<Touch*>& touches);
    void deliverStandard(Phase phase, const std::vector<Touch*>& touches);
    void releaseTouches(const std::vector<Touch*>& touches);
    void insertTargeted(Targeted entry);
    // Applies removals and additions that came in while a dispatch was running.
    void settle();

    std::vector<std::unique_ptr<Touch>> live_;
    std::vector<std::unique_ptr<Touch>> retired_;  // ended inside a call-back, freed after it
    std::vector<Targeted> targeted_;         // in asking order
    std::vector<Targeted> addedTargeted_;    // registered mid-dispatch, in order
    std::vector<Layer*> standard_;           // in asking order; null once removed mid-dispatch
    std::vector<Layer*> addedStandard_;
    std::vector<Layer*> backKey_;            // in registration order; null once removed
    std::vector<Layer*> addedBackKey_;
    int depth_ = 0;                          // nested dispatches running
    bool dirty_ = false;                     // some entry was nulled
    bool layerFingerDown_ = false;
    int layerFinger_ = 0;                    // id of the finger the layers follow
};

}  // namespace tiplow
