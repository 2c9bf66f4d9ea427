// Frame animation.
#include "engine/core/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Sprite.h"

namespace tiplow {

// Animate turns the progress given by ActionInterval into an index over all frames of all loops,
// and changes the sprite's texture only when that index changes.
RefPtr<Animation> Animation::create(std::vector<std::string> frames, double delay, unsigned loops) {
    return makeRef<Animation>(std::move(frames), delay, loops);
}

RefPtr<Animate> Animate::create(Animation* animation) { return makeRef<Animate>(animation); }

Animate::Animate(Animation* animation)
    : ActionInterval(animation ? animation->duration() : 0), animation_(animation) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No index equals -1, so a restarted run sets its first image again.
    shown_ = -1;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_ || animation_->frames().empty()) return;
    const auto& frames = animation_->frames();
    // With 4 frames and 2 loops total is 8: t = 0.6 gives index 4, the first image again, and t =
    // 1 is clamped from 8 to 7.
    const long total = long(frames.size()) * long(std::max(1u, animation_->loops()));
    // Frame k shows from k·delay; the last frame stays at the end.
    const long index = std::clamp(long(std::floor(double(t) * double(total))), 0L, total - 1);
    if (index == shown_) return;
    shown_ = index;
    sprite->setTexture(frames[std::size_t(index) % frames.size()]);
}

}  // namespace tiplow
