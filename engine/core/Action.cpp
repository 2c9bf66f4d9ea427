// Actions: timed changes of a node, instant steps, compositions and eases.
#include "engine/core/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace tiplow {

namespace {
// A timed step ends in the first frame whose accumulated time reaches its duration.
constexpr double kTimeEpsilon = 1e-6;
constexpr float kPi = 3.14159265358979f;

// t is not clamped: eases that overshoot pass values below 0 or above 1, and the result then runs
// past a or b.
float lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

// Clears both end flags so the same object can run again, which Sequence, Repeat and RepeatForever
// rely on. Overrides call this first.
void Action::startWithTarget(Node* target) {
    target_ = target;
    done_ = false;
    stopped_ = false;
}

void Action::stop() { stopped_ = true; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

// Returns -1 while running, otherwise the time left over for whatever follows. With a duration of
// 0.5 and steps of 0.3, the first returns -1 and the second returns 0.1. A zero duration ends in
// the first step, before the division below is reached.
double ActionInterval::step(double dt) {
    elapsed_ += dt;
    if (elapsed_ + kTimeEpsilon >= duration_) {
        update(1.0f);
        done_ = true;
        return std::max(0.0, elapsed_ - duration_);
    }
    update(float(elapsed_ / duration_));
    return -1;
}

// Takes no time, so the whole dt is handed on and the next step of a sequence runs in the same
// frame.
double ActionInstant::step(double dt) {
    execute();
    done_ = true;
    return dt;
}

// --- timed actions ---------------------------------------------------------------------------

RefPtr<MoveTo> MoveTo::create(double d, Vec2 to) { return makeRef<MoveTo>(d, to); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// The final step sets end_ itself, so no rounding from lerp is left in the position.
void MoveTo::update(float t) {
    if (t == 1.0f) {
        target_->setPosition(end_);
    } else {
        target_->setPosition({lerp(start_.x, end_.x, t), lerp(start_.y, end_.y, t)});
    }
}

RefPtr<MoveBy> MoveBy::create(double d, Vec2 delta) { return makeRef<MoveBy>(d, delta); }

// The start is read afresh on each start, so a repeated MoveBy carries on from where the last
// round ended.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

// Computed from the start, not added frame by frame, so rounding does not build up; position
// changes made by others meanwhile are overwritten.
void MoveBy::update(float t) { target_->setPosition(start_ + delta_ * t); }

RefPtr<ScaleTo> ScaleTo::create(double d, float s) { return makeRef<ScaleTo>(d, s, s); }
RefPtr<ScaleTo> ScaleTo::create(double d, float sx, float sy) { return makeRef<ScaleTo>(d, sx, sy); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (t == 1.0f) {
        target_->setScale(endX_, endY_);
    } else {
        target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
    }
}

RefPtr<RotateTo> RotateTo::create(double d, float deg) { return makeRef<RotateTo>(d, deg); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes +20, so
    // the node turns through 360 instead of back through 180.
    diff_ = std::fmod(end_ - start_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}

void RotateTo::update(float t) {
    // The last step stores end_ as given: in the 350 to 10 case the node ends at 10, not 370.
    target_->setRotation(t == 1.0f ? end_ : start_ + diff_ * t);
}

RefPtr<RotateBy> RotateBy::create(double d, float deg) { return makeRef<RotateBy>(d, deg); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) { target_->setRotation(start_ + delta_ * t); }

RefPtr<FadeTo> FadeTo::create(double d, std::uint8_t o) { return makeRef<FadeTo>(d, o); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (t == 1.0f) {
        target_->setOpacity(end_);
        return;
    }
    // An overshooting ease can push the value outside 0..255, where the cast to a byte would be
    // undefined. The fraction is cut off: halfway from 0 to 255 gives 127.
    const float v = std::clamp(lerp(start_, float(end_), t), 0.0f, 255.0f);
    target_->setOpacity(std::uint8_t(v));
}

RefPtr<DelayTime> DelayTime::create(double d) { return makeRef<DelayTime>(d); }

RefPtr<JumpBy> JumpBy::create(double d, Vec2 delta, float height, int jumps) {
    return makeRef<JumpBy>(d, delta, height, jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (t == 1.0f) {
        target_->setPosition(start_ + delta_);
        return;
    }
    const float frac = std::fmod(t * float(jumps_), 1.0f);
    // 4 * frac * (1 - frac) is a parabola that is 0 at both ends of a jump and 1 in its middle, so
    // the peak is height_. With two jumps, t = 0.25 is a peak and t = 0.5 is a landing.
    const float lift = height_ * 4 * frac * (1 - frac);
    target_->setPosition({start_.x + delta_.x * t, start_.y + delta_.y * t + lift});
}

RefPtr<Blink> Blink::create(double d, int times) { return makeRef<Blink>(d, times); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    // Also keeps a count of zero or less away from the division below; such a blink leaves the
    // visibility as it was.
    if (t >= 1.0f || times_ <= 0) {
        target_->setVisible(originalVisible_);
        return;
    }
    const float slice = 1.0f / float(times_);
    const float m = std::fmod(t, slice);
    // Each slice is hidden in its first half and shown in its second. With two blinks a slice is
    // 0.5, so t = 0.1 is hidden and t = 0.3 is shown.
    target_->setVisible(m > slice / 2);
}

// Stopping mid-blink could leave the node hidden, so the visibility saved at the start is put
// back. target_ is null if the action was not started.
void Blink::stop() {
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

// --- instant actions -------------------------------------------------------------------------

RefPtr<Show> Show::create() { return makeRef<Show>(); }
void Show::execute() { target_->setVisible(true); }

RefPtr<Hide> Hide::create() { return makeRef<Hide>(); }
void Hide::execute() { target_->setVisible(false); }

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) { return makeRef<CallFunc>(std::move(fn)); }
void CallFunc::execute() {
    if (fn_) fn_();
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    return makeRef<CallFuncN>(std::move(fn));
}
void CallFuncN::execute() {
    if (fn_) fn_(target_);
}

// --- compositions ----------------------------------------------------------------------------

RefPtr<Sequence> Sequence::create(std::initializer_list<RefPtr<Action>> actions) {
    return makeRef<Sequence>(std::vector<RefPtr<Action>>(actions));
}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<Action>> actions) {
    return makeRef<Sequence>(std::move(actions));
}

Sequence::Sequence(std::vector<RefPtr<Action>> actions) : actions_(std::move(actions)) {
    // Null entries are dropped here, so the loops over actions_ can use each entry without a
    // check.
    actions_.erase(std::remove(actions_.begin(), actions_.end(), nullptr), actions_.end());
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    index_ = 0;
    currentStarted_ = false;
}

// Runs as many steps as dt allows, passing each one's left-over time to the next. With steps of
// 0.2 and 0.5 and a dt of 0.3, the second gets 0.1 in the same frame. An empty sequence finishes
// at once and returns all of dt.
double Sequence::step(double dt) {
    while (index_ < actions_.size()) {
        // Keep the step alive: its call-back may stop this sequence.
        RefPtr<Action> current = actions_[index_];
        if (!currentStarted_) {
            // Each step starts only when its turn comes, so it reads the node's state as the
            // previous steps left it.
            current->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double left = current->step(dt);
        // stopped_ is tested first: a call-back that stopped this sequence must not let the next
        // step begin.
        if (stopped_ || left < 0) return -1;
        dt = left;
        ++index_;
        currentStarted_ = false;
    }
    done_ = true;
    return dt;
}

void Sequence::stop() {
    // Only the current step can be under way; passing the stop on lets it clean up, as Blink does.
    if (index_ < actions_.size() && currentStarted_) actions_[index_]->stop();
    Action::stop();
}

double Sequence::getDuration() const {
    double d = 0;
    for (const auto& a : actions_) d += a->getDuration();
    return d;
}

RefPtr<Spawn> Spawn::create(std::initializer_list<RefPtr<Action>> actions) {
    return makeRef<Spawn>(std::vector<RefPtr<Action>>(actions));
}

Spawn::Spawn(std::vector<RefPtr<Action>> actions) : actions_(std::move(actions)) {
    actions_.erase(std::remove(actions_.begin(), actions_.end(), nullptr), actions_.end());
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    // All children start together and read the node's state before any of them has changed it.
    for (auto& a : actions_) a->startWithTarget(target);
}

double Spawn::step(double dt) {
    elapsed_ += dt;
    bool all = true;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // Holds a reference while the child runs, since its call-back may stop this action.
        RefPtr<Action> a = actions_[i];
        // A finished child must not be stepped again: an instant action would fire every frame
        // until the longest child ends.
        if (a->isDone()) continue;
        a->step(dt);
        if (stopped_) return -1;
        all = all && a->isDone();
    }
    if (!all) return -1;
    done_ = true;
    // The children's own left-overs are ignored; what counts is the time past the longest one.
    // Children of 0.2 and 0.5 with two steps of 0.3 leave 0.1.
    return std::max(0.0, elapsed_ - getDuration());
}

void Spawn::stop() {
    for (auto& a : actions_)
        if (!a->isDone()) a->stop();
    Action::stop();
}

double Spawn::getDuration() const {
    double d = 0;
    for (const auto& a : actions_) d = std::max(d, a->getDuration());
    return d;
}

RefPtr<Repeat> Repeat::create(Action* action, unsigned times) {
    return makeRef<Repeat>(action, times);
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    count_ = 0;
    if (inner_) inner_->startWithTarget(target);
}

// Rounds follow one another within a frame: three rounds of 0.2 with a dt of 0.5 finish two and
// put 0.1 into the third. A null inner action or a count of zero ends at once and returns all of
// dt.
double Repeat::step(double dt) {
    if (!inner_ || times_ == 0) {
        done_ = true;
        return dt;
    }
    for (;;) {
        const double left = inner_->step(dt);
        if (stopped_ || left < 0) return -1;
        if (++count_ >= times_) {
            done_ = true;
            return left;
        }
        // Restarting clears the inner action's done flag and clock, and a relative action picks up
        // its new start value.
        inner_->startWithTarget(target_);
        dt = left;
    }
}

void Repeat::stop() {
    if (inner_ && !inner_->isDone()) inner_->stop();
    Action::stop();
}

double Repeat::getDuration() const { return inner_ ? inner_->getDuration() * times_ : 0; }

RefPtr<RepeatForever> RepeatForever::create(Action* action) { return makeRef<RepeatForever>(action); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

// Does not finish by itself, so a sequence step placed after it is not reached. A frame runs at
// most 1000 rounds, and time beyond that is dropped.
double RepeatForever::step(double dt) {
    if (!inner_) return -1;
    // Left-over time starts the next round; a zero-length round runs once a frame so it
    // can never spin.
    for (int rounds = 0; rounds < 1000; ++rounds) {
        const double left = inner_->step(dt);
        if (stopped_ || left < 0) return -1;
        // Restarted before the zero-length check returns, so the inner action is ready for the
        // next frame.
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0) return -1;
        dt = left;
    }
    return -1;
}

void RepeatForever::stop() {
    if (inner_ && !inner_->isDone()) inner_->stop();
    Action::stop();
}

// --- eases -----------------------------------------------------------------------------------

EaseAction::EaseAction(ActionInterval* inner)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(inner) {}

// The inner action is started only to record its start values. Its own clock does not run; this
// action's clock drives its update().
void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void EaseAction::update(float t) {
    // The end is passed as exactly 1 without going through the curve, so the inner action takes
    // its exact final branch.
    if (inner_) inner_->update(t == 1.0f ? 1.0f : ease(t));
}

void EaseAction::stop() {
    // No isDone() check here: the inner action is driven through update(), which does not set its
    // done flag.
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

RefPtr<EaseBounceOut> EaseBounceOut::create(ActionInterval* in) { return makeRef<EaseBounceOut>(in); }

// Four parabolas that meet at 1, the landing value. After the first landing at t = 0.364 the value
// dips to 0.75, then 0.9375, then 0.984375, and ends at 1.
float EaseBounceOut::ease(float t) const {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

namespace {
constexpr float kBackOvershoot = 1.70158f;
}

RefPtr<EaseBackIn> EaseBackIn::create(ActionInterval* in) { return makeRef<EaseBackIn>(in); }

float EaseBackIn::ease(float t) const {
    // Pulls back below 0 before moving forward: t = 0.5 gives about -0.088.
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}

RefPtr<EaseBackOut> EaseBackOut::create(ActionInterval* in) { return makeRef<EaseBackOut>(in); }

float EaseBackOut::ease(float t) const {
    // Shifting t to -1..0 mirrors the back-in curve, so it overshoots near the end: t = 0.5 gives
    // about 1.088.
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}

RefPtr<EaseBackInOut> EaseBackInOut::create(ActionInterval* in) { return makeRef<EaseBackInOut>(in); }

float EaseBackInOut::ease(float t) const {
    const float o = kBackOvershoot * 1.525f;
    // Each half of the time gets its own curve, scaled to half the range. They meet at 0.5,
    // dipping to about -0.1 at t = 0.25 and rising to about 1.1 at t = 0.75.
    t *= 2;
    if (t < 1) return (t * t * ((o + 1) * t - o)) / 2;
    t -= 2;
    return (t * t * ((o + 1) * t + o)) / 2 + 1;
}

RefPtr<EaseElastic> EaseElastic::create(ActionInterval* in, float period) {
    return makeRef<EaseElastic>(in, period);
}

RefPtr<EaseElasticInOut> EaseElasticInOut::create(ActionInterval* in, float period) {
    return makeRef<EaseElasticInOut>(in, period);
}

float EaseElasticInOut::ease(float t) const {
    // The ends are returned as they are, because the decaying sine is small there but not zero.
    if (t == 0 || t == 1) return t;
    // A period of zero or less falls back to 0.3, which keeps the divisions below valid.
    const float period = period_ > 0 ? period_ : 0.3f;
    const float s = period / 4;
    // Maps t to -1..1 so that the swing grows up to the middle and dies away after it. At 0 the
    // quarter-period shift makes the sine -1, so both branches give 0.5 and join without a jump.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

}  // namespace tiplow
