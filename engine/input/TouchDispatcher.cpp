// Touch and back-key dispatch.
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace tiplow {

namespace {

template <class T>
bool contains(const std::vector<T>& v, const T& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Removes the first match only; the add methods refuse a layer that is already listed, so there is
// no second one to look for.
template <class T>
bool eraseValue(std::vector<T>& v, const T& x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

// Nulls (during a dispatch) or erases the first occurrence; true when found.
bool dropLayer(std::vector<Layer*>& v, Layer* layer, bool dispatching) {
    // Nulling keeps the length and every position, so a delivery loop that walks the list by index
    // neither skips nor repeats a layer. Outside a dispatch no such loop runs and the slot can go
    // at once.
    auto it = std::find(v.begin(), v.end(), layer);
    if (it == v.end()) return false;
    if (dispatching) {
        *it = nullptr;
    } else {
        v.erase(it);
    }
    return true;
}

}  // namespace

TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() = default;

TouchDispatcher* TouchDispatcher::current() {
    // The cast gives null both when no layer input is installed and when the installed one is of
    // another class.
    return dynamic_cast<TouchDispatcher*>(Engine::get().layerInput());
}

// --- registration ----------------------------------------------------------------------------

bool TouchDispatcher::hasTargetedHandler(const TargetedTouchHandler* h) const {
    // Entries removed during a dispatch stay in targeted_ with a null handler until settle(), so a
    // null argument would match one of them.
    if (!h) return false;
    auto same = [h](const Targeted& t) { return t.handler == h; };
    return std::any_of(targeted_.begin(), targeted_.end(), same) ||
           std::any_of(addedTargeted_.begin(), addedTargeted_.end(), same);
}

void TouchDispatcher::addTargetedHandler(TargetedTouchHandler* h, int priority, bool swallows) {
    if (!h) return;
    // A handler removed earlier in the same dispatch is not found here, because its old entry is
    // already nulled; it can register again and gets a fresh entry without claims.
    if (hasTargetedHandler(h)) {
        log("TouchDispatcher: handler already registered; kept as it was");
        return;
    }
    Targeted entry{h, priority, swallows, {}};
    if (depth_ > 0) {
        addedTargeted_.push_back(std::move(entry));
    } else {
        insertTargeted(std::move(entry));
    }
}

// Keeps targeted_ sorted by rising priority. With -128, 0, 0 and 5 registered, a new 0 goes in at
// index 1, ahead of both older zeros, and a new -128 goes to index 0.
void TouchDispatcher::insertTargeted(Targeted entry) {
    // Before every handler of the same priority: the newest is asked first.
    auto at = std::find_if(targeted_.begin(), targeted_.end(),
                           [&](const Targeted& t) { return t.priority >= entry.priority; });
    targeted_.insert(at, std::move(entry));
}

void TouchDispatcher::removeTargetedHandler(TargetedTouchHandler* h) {
    if (!h) return;
    // A handler added and removed within one dispatch is dropped here, before it reaches
    // targeted_. Erasing is fine even then, as the delivery loops do not walk the added lists.
    auto pending = std::find_if(addedTargeted_.begin(), addedTargeted_.end(),
                                [h](const Targeted& t) { return t.handler == h; });
    if (pending != addedTargeted_.end()) addedTargeted_.erase(pending);
    auto it = std::find_if(targeted_.begin(), targeted_.end(),
                           [h](const Targeted& t) { return t.handler == h; });
    if (it == targeted_.end()) return;
    if (depth_ > 0) {
        // The null tells deliverTargeted(), which may be in the middle of this very entry, to stop
        // using it. No cancel is sent for the touches it was following.
        it->handler = nullptr;
        it->claimed.clear();
        dirty_ = true;
    } else {
        targeted_.erase(it);
    }
}

// Counts the handlers as they will stand after settle(): additions still waiting are included,
// nulled entries are not.
std::size_t TouchDispatcher::targetedHandlerCount() const {
    return addedTargeted_.size() +
           std::size_t(std::count_if(targeted_.begin(), targeted_.end(),
                                     [](const Targeted& t) { return t.handler != nullptr; }));
}

std::size_t TouchDispatcher::standardHandlerCount() const {
    return addedStandard_.size() +
           std::size_t(std::count_if(standard_.begin(), standard_.end(),
                                     [](const Layer* l) { return l != nullptr; }));
}

void TouchDispatcher::addStandardHandler(Layer* layer) {
    if (!layer || contains(standard_, layer) || contains(addedStandard_, layer)) return;
    if (depth_ > 0) {
        addedStandard_.push_back(layer);
    } else {
        // Newest first, the same rule that targeted handlers of equal priority follow.
        standard_.insert(standard_.begin(), layer);
    }
}

void TouchDispatcher::removeStandardHandler(Layer* layer) {
    if (!layer) return;
    eraseValue(addedStandard_, layer);
    // dirty_ is set only when a slot was nulled; an entry that was merely pending leaves nothing
    // for settle() to sweep.
    if (dropLayer(standard_, layer, depth_ > 0) && depth_ > 0) dirty_ = true;
}

void TouchDispatcher::addBackKeyHandler(Layer* layer) {
    if (!layer || contains(backKey_, layer) || contains(addedBackKey_, layer)) return;
    if (depth_ > 0) {
        addedBackKey_.push_back(layer);
    } else {
        // Appended, unlike standard handlers: the back key reaches layers oldest first.
        backKey_.push_back(layer);
    }
}

void TouchDispatcher::removeBackKeyHandler(Layer* layer) {
    if (!layer) return;
    eraseValue(addedBackKey_, layer);
    if (dropLayer(backKey_, layer, depth_ > 0) && depth_ > 0) dirty_ = true;
}

void TouchDispatcher::settle() {
    // A nested dispatch leaves the work to the outermost one, whose loops are still indexing these
    // lists.
    if (depth_ > 0) return;
    retired_.clear();
    if (dirty_) {
        targeted_.erase(std::remove_if(targeted_.begin(), targeted_.end(),
                                       [](const Targeted& t) { return !t.handler; }),
                        targeted_.end());
        standard_.erase(std::remove(standard_.begin(), standard_.end(), nullptr), standard_.end());
        backKey_.erase(std::remove(backKey_.begin(), backKey_.end(), nullptr), backKey_.end());
        dirty_ = false;
    }
    // Moved out first: inserting can never run a handler, but keep the lists consistent
    // should it ever do.
    std::vector<Targeted> targeted;
    targeted.swap(addedTargeted_);
    // Going through them in registration order gives the same result as adding outside a dispatch:
    // A then B at equal priority end up as B, A.
    for (auto& t : targeted) insertTargeted(std::move(t));
    std::vector<Layer*> standard;
    standard.swap(addedStandard_);
    for (Layer* l : standard) standard_.insert(standard_.begin(), l);
    for (Layer* l : addedBackKey_) backKey_.push_back(l);
    addedBackKey_.clear();
}

// --- touches ---------------------------------------------------------------------------------

Touch* TouchDispatcher::findTouch(int id) {
    for (auto& t : live_)
        if (t->id == id) return t.get();
    return nullptr;
}

void TouchDispatcher::touchesBegan(const TouchPoints& points) {
    const Director& director = Engine::get().director();
    // A finger that is still down by our count has lost its end somewhere: whoever follows it
    // must hear that it is over before the same id starts again.
    std::vector<Touch*> stale;
    for (const auto& [id, frame] : points)
        if (Touch* t = findTouch(id)) stale.push_back(t);
    if (!stale.empty()) {
        dispatch(Phase::Cancelled, stale);
        releaseTouches(stale);
    }

    std::vector<Touch*> began;
    began.reserve(points.size());
    for (const auto& [id, frame] : points) {
        if (findTouch(id)) continue;  // the same id twice in one set
        auto touch = std::make_unique<Touch>();
        touch->id = id;
        touch->frameLocation = frame;
        // All three start equal, so a touch that has just begun shows no movement.
        touch->location = touch->previousLocation = touch->startLocation =
            director.frameToWindow(frame);
        began.push_back(touch.get());
        // The touch is live before anyone hears of it, so a call-back that cancels all touches
        // reaches it too. Growing live_ moves only the owning pointers, and the addresses in began
        // stay good.
        live_.push_back(std::move(touch));
    }
    if (!began.empty()) dispatch(Phase::Began, began);
}

std::vector<Touch*> TouchDispatcher::track(const TouchPoints& points) {
    const Director& director = Engine::get().director();
    std::vector<Touch*> touches;
    touches.reserve(points.size());
    for (const auto& [id, frame] : points) {
        Touch* t = findTouch(id);
        // Of two points with the same id in one set, the first counts; taking the second as well
        // would overwrite previousLocation with a position no handler was shown.
        if (!t || contains(touches, t)) continue;  // a finger we never saw go down
        t->previousLocation = t->location;
        t->frameLocation = frame;
        t->location = director.frameToWindow(frame);
        touches.push_back(t);
    }
    return touches;
}

void TouchDispatcher::touchesMoved(const TouchPoints& points) {
    // Ends and cancels go through track() as well, so their handlers see the position where the
    // finger left.
    const std::vector<Touch*> moved = track(points);
    if (!moved.empty()) dispatch(Phase::Moved, moved);
}

void TouchDispatcher::touchesEnded(const TouchPoints& points) {
    const std::vector<Touch*> ended = track(points);
    if (ended.empty()) return;
    dispatch(Phase::Ended, ended);
    // Released only after delivery, so during the call-backs an ending touch still counts as live.
    releaseTouches(ended);
}

void TouchDispatcher::touchesCancelled(const TouchPoints& points) {
    const std::vector<Touch*> cancelled = track(points);
    if (cancelled.empty()) return;
    dispatch(Phase::Cancelled, cancelled);
    releaseTouches(cancelled);
}

void TouchDispatcher::cancelAllTouches() {
    std::vector<Touch*> all;
    all.reserve(live_.size());
    // A separate list is needed because releaseTouches() erases from live_ as it goes.
    for (auto& t : live_) all.push_back(t.get());
    if (all.empty()) return;
    dispatch(Phase::Cancelled, all);
    releaseTouches(all);
}

void TouchDispatcher::releaseTouches(const std::vector<Touch*>& touches) {
    for (Touch* t : touches) {
        // A nested dispatch from a call-back may already have released some of them.
        auto it = std::find_if(live_.begin(), live_.end(),
                               [t](const std::unique_ptr<Touch>& p) { return p.get() == t; });
        if (it == live_.end()) continue;
        // The layers get a new finger only from a later began. If they follow finger 1 while
        // finger 2 is also down, lifting 1 does not hand them 2.
        if (layerFingerDown_ && t->id == layerFinger_) layerFingerDown_ = false;
        // An outer dispatch may still hold the pointer: free it once every dispatch is over.
        retired_.push_back(std::move(*it));
        live_.erase(it);
    }
    // At depth 0 the settle() of the dispatch has already run, so nothing else would free these
    // before the next event.
    if (depth_ == 0) retired_.clear();
}

// The list is taken by value: swallowing shortens this copy, while the caller keeps the full list
// for releaseTouches().
void TouchDispatcher::dispatch(Phase phase, std::vector<Touch*> touches) {
    ++depth_;
    deliverTargeted(phase, touches);
    deliverStandard(phase, touches);
    // Must come before settle(), which does nothing while depth_ is above zero.
    --depth_;
    settle();
}

void TouchDispatcher::deliverTargeted(Phase phase, std::vector<Touch*>& touches) {
    // Additions go to addedTargeted_ while depth_ > 0, so indices stay stable here.
    for (std::size_t i = 0; i < targeted_.size() && !touches.empty(); ++i) {
        for (auto it = touches.begin(); it != touches.end();) {
            Targeted& entry = targeted_[i];
            // Tested for each touch, not once per handler: the call-back for the previous touch
            // may have removed this handler.
            if (!entry.handler) break;
            TargetedTouchHandler* h = entry.handler;
            const bool swallows = entry.swallows;
            Touch* touch = *it;
            bool claimed = false;
            if (phase == Phase::Began) {
                claimed = h->onTouchBegan(touch);
                // A handler that removed itself while claiming has given up the touch.
                if (claimed && targeted_[i].handler == h) targeted_[i].claimed.push_back(touch->id);
            } else {
                auto c = std::find(entry.claimed.begin(), entry.claimed.end(), touch->id);
                if (c != entry.claimed.end()) {
                    claimed = true;
                    if (phase == Phase::Moved) {
                        h->onTouchMoved(touch);
                    } else {
                        // The claim goes before the call. The call-back may remove the handler,
                        // which clears claimed and would leave c dangling.
                        entry.claimed.erase(c);
                        if (phase == Phase::Ended) {
                            h->onTouchEnded(touch);
                        } else {
                            h->onTouchCancelled(touch);
                        }
                    }
                }
            }
            // Applied in every phase, since each dispatch starts from the full list. With touches
            // 1 and 2 down and a swallowing menu that claimed 1, later handlers and the layers get
            // only 2. A handler that removed itself while claiming still swallows this began.
            if (claimed && swallows) {
                it = touches.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TouchDispatcher::deliverStandard(Phase phase, const std::vector<Touch*>& touches) {
    Touch* finger = nullptr;
    if (phase == Phase::Began) {
        // Only touches left over by the swallowing handlers arrive here, so a swallowed finger
        // does not become the layers' finger. When several begin together the first is taken and
        // the rest stay hidden from the layers.
        if (!layerFingerDown_ && !touches.empty()) {
            finger = touches.front();
            // Recorded before the call-backs, so a dispatch nested in one of them already finds
            // the finger taken.
            layerFingerDown_ = true;
            layerFinger_ = finger->id;
        }
    } else if (layerFingerDown_) {
        for (Touch* t : touches)
            if (t->id == layerFinger_) finger = t;
    }
    if (!finger) return;

    const TouchSet set{finger};
    for (std::size_t i = 0; i < standard_.size(); ++i) {
        // Read afresh at each step: an earlier layer's call-back may have nulled this slot.
        Layer* layer = standard_[i];
        if (!layer) continue;
        switch (phase) {
            case Phase::Began: layer->onTouchesBegan(set); break;
            case Phase::Moved: layer->onTouchesMoved(set); break;
            case Phase::Ended: layer->onTouchesEnded(set); break;
            case Phase::Cancelled: layer->onTouchesCancelled(set); break;
        }
    }
}

// --- back key --------------------------------------------------------------------------------

void TouchDispatcher::backKey() {
    // Raising depth_ makes removals null their slots and additions wait, as in a touch dispatch.
    // No layer can stop the key; it goes on to the ones after it.
    ++depth_;
    for (std::size_t i = 0; i < backKey_.size(); ++i)
        if (Layer* layer = backKey_[i]) layer->onKeyBackClicked();
    --depth_;
    settle();
}

}  // namespace tiplow
