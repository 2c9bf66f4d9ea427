// Timers: call-backs run every frame, every interval or once after a delay, owned by a target.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace tiplow {

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    // Arms `callback` under `key` for `target`. It first fires after `delay` seconds (or, with
    // no delay, after one `interval`; interval 0 = every frame), then every `interval`, for
    // 1 + `repeat` calls in all (kRepeatForever: no end). Re-arming a key the target already has
    // only updates its call-back, interval and repeat count: its elapsed time is kept.
    // Time counts from the first frame after this call. The target is not owned; it must
    // unschedule itself before it dies (nodes do).
    void schedule(const Ref* target, const std::string& key, Callback callback, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0, bool paused = false);

    void unschedule(const Ref* target, const std::string& key);
    void unscheduleAll(const Ref* target);
    [[nodiscard]] bool isScheduled(const Ref* target, const std::string& key) const;

    // A paused target's timers keep their elapsed time and do not fire.
    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);
    [[nodiscard]] bool isTargetPaused(const Ref* target) const;

    // Advances every timer; safe against (un)scheduling from inside call-backs.
    void update(float dt);

    void clear();
    [[nodiscard]] std::size_t timerCount() const;

private:
    struct Timer {
        std::string key;
        Callback callback;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = kRepeatForever;
        unsigned fired = 0;
        std::uint64_t armedFrame = 0;  // the frame it was armed in; it fires from the next one
        bool inDelay = false;
        bool removed = false;
    };
    struct Entry {
        const Ref* target = nullptr;
        std::vector<std::unique_ptr<Timer>> timers;
        bool paused = false;
        bool removed = false;
    };

    Entry* entryFor(const Ref* target, bool create, bool paused);
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Ref*, Entry*> byTarget_;
    std::uint64_t frame_ = 0;
    bool updating_ = false;
    bool dirty_ = false;
};

}  // namespace tiplow
