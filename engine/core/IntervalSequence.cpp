// Timed-action sequence driven by one progress value.
#include "engine/core/IntervalSequence.h"

#include <algorithm>

namespace tiplow {

RefPtr<IntervalSequence> IntervalSequence::create(
    std::initializer_list<RefPtr<ActionInterval>> steps) {
    return makeRef<IntervalSequence>(std::vector<RefPtr<ActionInterval>>(steps));
}

namespace {

double totalDuration(const std::vector<RefPtr<ActionInterval>>& steps) {
    double total = 0;
    for (const auto& s : steps) total += s->getDuration();
    return total;
}

}  // namespace

IntervalSequence::IntervalSequence(std::vector<RefPtr<ActionInterval>> steps)
    : ActionInterval(totalDuration(steps)), steps_(std::move(steps)) {
    double end = 0;
    for (const auto& s : steps_) {
        end += s->getDuration();
        ends_.push_back(end);
    }
}

void IntervalSequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    reached_ = -1;
}

void IntervalSequence::update(float t) {
    if (steps_.empty()) return;
    const double time = double(t) * duration_;
    int index = 0;
    while (index + 1 < int(steps_.size()) && time >= ends_[std::size_t(index)]) ++index;
    if (t >= 1.0f) index = int(steps_.size()) - 1;
    // Steps skipped over in one go still run to their end, in order, so the next one starts
    // from the value the previous one left.
    while (reached_ < index) {
        if (reached_ >= 0) steps_[std::size_t(reached_)]->update(1.0f);
        ++reached_;
        steps_[std::size_t(reached_)]->startWithTarget(target_);
    }
    auto& step = steps_[std::size_t(index)];
    const double start = index == 0 ? 0.0 : ends_[std::size_t(index) - 1];
    const double length = step->getDuration();
    float local = 1.0f;
    if (t < 1.0f) local = length > 0 ? float((time - start) / length) : 1.0f;
    step->update(local);
}

void IntervalSequence::stop() {
    if (reached_ >= 0) steps_[std::size_t(reached_)]->stop();
    ActionInterval::stop();
}

}  // namespace tiplow
