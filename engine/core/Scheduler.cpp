// Timers: call-backs run every frame, every interval or once after a delay, owned by a target.
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace tiplow {

namespace {
// A timer fires in the first frame whose accumulated time reaches its due time.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// entries_ owns the entries and byTarget_ indexes them by raw pointer, which stays valid when the
// vector grows because each entry is allocated on its own. The paused argument counts only for a
// new entry; an existing one keeps its state.
Scheduler::Entry* Scheduler::entryFor(const Ref* target, bool create, bool paused) {
    if (auto it = byTarget_.find(target); it != byTarget_.end()) return it->second;
    if (!create) return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->target = target;
    entry->paused = paused;
    Entry* raw = entry.get();
    entries_.push_back(std::move(entry));
    byTarget_[target] = raw;
    return raw;
}

void Scheduler::schedule(const Ref* target, const std::string& key, Callback callback,
                         float interval, unsigned repeat, float delay, bool paused) {
    Entry* entry = entryFor(target, true, paused);
    for (auto& timer : entry->timers) {
        // A timer already marked removed is passed over, so a key unscheduled and armed again
        // within one update gets a fresh timer. On a live timer the delay argument is ignored and
        // the fired count stands, so the new repeat includes calls already made.
        if (timer->key == key && !timer->removed) {
            timer->callback = std::move(callback);
            timer->interval = std::max(0.0f, interval);
            timer->repeat = repeat;
            return;
        }
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->inDelay = delay > 0;
    timer->repeat = repeat;
    // update raises frame_ before it looks at timers. Armed between updates at frame 5, a timer
    // counts from update 6; armed by a call-back during update 6, it waits for update 7.
    timer->armedFrame = frame_;
    entry->timers.push_back(std::move(timer));
}

void Scheduler::unschedule(const Ref* target, const std::string& key) {
    Entry* entry = entryFor(target, false, false);
    if (!entry) return;
    for (auto& timer : entry->timers) {
        if (timer->key == key && !timer->removed) {
            timer->removed = true;
            dirty_ = true;
        }
    }
    // During an update the timer is only marked, since erasing it would pull it from under the
    // running loop; update compacts at its end.
    if (!updating_) compact();
}

void Scheduler::unscheduleAll(const Ref* target) {
    Entry* entry = entryFor(target, false, false);
    if (!entry) return;
    for (auto& timer : entry->timers) timer->removed = true;
    entry->removed = true;
    // Leaving the index at once lets the target schedule again in the same call-back and get a new
    // entry while the old one awaits removal.
    byTarget_.erase(target);
    dirty_ = true;
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Ref* target, const std::string& key) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return false;
    return std::any_of(it->second->timers.begin(), it->second->timers.end(),
                       [&](const auto& t) { return t->key == key && !t->removed; });
}

void Scheduler::pauseTarget(const Ref* target) {
    // Targets without timers need no entry: new timers of a paused node are armed paused.
    if (Entry* entry = entryFor(target, false, false)) entry->paused = true;
}

void Scheduler::resumeTarget(const Ref* target) {
    if (Entry* entry = entryFor(target, false, false)) entry->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    auto it = byTarget_.find(target);
    return it != byTarget_.end() && it->second->paused;
}

void Scheduler::update(float dtIn) {
    const double dt = dtIn;
    ++frame_;
    updating_ = true;
    // Entries and timers appended by call-backs wait for the next frame (armedFrame check).
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        // Call-backs may append and reallocate the vectors, so the loops use indices, and the
        // pointers taken here hold because nothing is erased while updating_ is set.
        Entry* entry = entries_[e].get();
        if (entry->removed || entry->paused) continue;
        for (std::size_t i = 0; i < entry->timers.size(); ++i) {
            Timer* timer = entry->timers[i].get();
            if (timer->removed || timer->armedFrame >= frame_) continue;
            timer->elapsed += dt;
            const double due = timer->inDelay ? timer->delay : timer->interval;
            if (timer->elapsed + kTimeEpsilon < due) continue;

            // An every-frame timer reports the frame time; others the time since they last fired.
            const float reported = due == 0 ? dtIn : float(timer->elapsed);
            // The overshoot carries over, capped at one interval. With interval 0.5, firing at 0.6
            // keeps 0.1; after a stall to 2.0 it keeps 0.5, so the timer fires once now and once
            // next frame instead of catching up on every missed call.
            timer->elapsed = due == 0 ? 0 : std::min(timer->elapsed - due, timer->interval);
            // The epsilon lets a timer fire slightly before its due time, which leaves a tiny
            // negative remainder.
            if (timer->elapsed < 0) timer->elapsed = 0;
            timer->inDelay = false;
            ++timer->fired;
            // With repeat 2 the third call is the last, as 3 > 2.
            const bool last = timer->repeat != kRepeatForever && timer->fired > timer->repeat;
            if (last) {
                // Marked before the call-back runs, so the call-back can arm the same key anew.
                timer->removed = true;
                dirty_ = true;
            }
            // The call-back may unschedule itself, its target or anything else: keep the
            // target and the call-back alive until it returns.
            RefPtr<const Ref> keepTarget(entry->target);
            Callback callback = timer->callback;
            callback(reported);
            if (entry->removed || entry->paused) break;
        }
    }
    updating_ = false;
    if (dirty_) compact();
}

void Scheduler::compact() {
    for (auto& entry : entries_) {
        auto& timers = entry->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [](const auto& t) { return t->removed; }),
                     timers.end());
        // A paused entry stays even without timers, so that timers added later start paused. An
        // entry already removed must be skipped: its target may have a newer entry in byTarget_,
        // which the erase would drop.
        if (timers.empty() && !entry->removed && !entry->paused) {
            byTarget_.erase(entry->target);
            entry->removed = true;
        }
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const auto& e) { return e->removed; }),
                   entries_.end());
    dirty_ = false;
}

void Scheduler::clear() {
    // Called from a call-back, this can only mark: the loop in update still holds pointers into
    // entries_.
    if (updating_) {
        for (auto& entry : entries_) {
            entry->removed = true;
            for (auto& t : entry->timers) t->removed = true;
        }
        byTarget_.clear();
        dirty_ = true;
        return;
    }
    entries_.clear();
    byTarget_.clear();
}

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (const auto& entry : entries_)
        for (const auto& t : entry->timers) n += t->removed ? 0 : 1;
    return n;
}

}  // namespace tiplow
