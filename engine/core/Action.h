// Actions: timed changes of a node (move, scale, rotate, fade, jump, blink...), instant steps
// (show, hide, call-backs), their compositions (sequence, spawn, repeat) and eases.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace tiplow {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Binds the action to its target and reads its start values; called when the action is
    // run, and again each time a repeat restarts it.
    virtual void startWithTarget(Node* target);
    // Advances by `dt` seconds. Returns the time left over once the action has finished
    // (>= 0, carried into the next step of a sequence), or a negative value while it runs.
    virtual double step(double dt) = 0;
    // Called when the action is removed before it finished; leaves the target as it is.
    virtual void stop();

    [[nodiscard]] bool isDone() const { return done_; }
    [[nodiscard]] virtual double getDuration() const { return 0; }
    [[nodiscard]] Node* getTarget() const { return target_; }  // not owned
    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    bool done_ = false;
    bool stopped_ = false;
    int tag_ = kInvalidTag;
};

// An action that runs over a duration and maps elapsed time to a progress t in 0..1.
class ActionInterval : public Action {
public:
    explicit ActionInterval(double duration) : duration_(duration < 0 ? 0 : duration) {}
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    [[nodiscard]] double getDuration() const override { return duration_; }
    // t = 1 is the end, where "to" actions assign their end value exactly. Eases may pass t
    // outside 0..1 before the end.
    virtual void update(float t) = 0;

protected:
    double duration_;
    double elapsed_ = 0;
};

// An action with no duration: it completes at its first step, passing the time on.
class ActionInstant : public Action {
public:
    double step(double dt) override;
    virtual void execute() = 0;
};

// --- timed actions ---------------------------------------------------------------------------

class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(double duration, Vec2 to);
    MoveTo(double duration, Vec2 to) : ActionInterval(duration), end_(to) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 start_, end_;
};

class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(double duration, Vec2 delta);
    MoveBy(double duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 start_, delta_;
};

class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(double duration, float scale);
    static RefPtr<ScaleTo> create(double duration, float scaleX, float scaleY);
    ScaleTo(double duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

// Turns the short way: the difference is normalised to -180..180.
class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(double duration, float degrees);
    RotateTo(double duration, float degrees) : ActionInterval(duration), end_(degrees) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, diff_ = 0, end_;
};

class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(double duration, float degrees);
    RotateBy(double duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 0, delta_;
};

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(double duration, std::uint8_t opacity);
    FadeTo(double duration, std::uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float start_ = 255;
    std::uint8_t end_;
};

struct FadeOut {
    static RefPtr<FadeTo> create(double duration) { return FadeTo::create(duration, 0); }
};
struct FadeIn {
    static RefPtr<FadeTo> create(double duration) { return FadeTo::create(duration, 255); }
};

class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(double duration);
    using ActionInterval::ActionInterval;
    void update(float) override {}
};

// Jumps `jumps` times by parabolic arcs of `height`, ending displaced by `delta`.
class JumpBy : public ActionInterval {
public:
    static RefPtr<JumpBy> create(double duration, Vec2 delta, float height, int jumps);
    JumpBy(double duration, Vec2 delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 start_, delta_;
    float height_;
    int jumps_;
};

// Toggles visibility `times` times; ends (or stops) with the visibility the node had before.
class Blink : public ActionInterval {
public:
    static RefPtr<Blink> create(double duration, int times);
    Blink(double duration, int times) : ActionInterval(duration), times_(times) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    int times_;
    bool originalVisible_ = true;
};

// --- instant actions -------------------------------------------------------------------------

class Show : public ActionInstant {
public:
    static RefPtr<Show> create();
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static RefPtr<Hide> create();
    void execute() override;
};

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void execute() override;

private:
    std::function<void()> fn_;
};

// A call-back given the node that runs it.
class CallFuncN : public ActionInstant {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    void execute() override;

private:
    std::function<void(Node*)> fn_;
};

// --- compositions ----------------------------------------------------------------------------

// Runs its actions one after the other; time left over by one carries into the next.
class Sequence : public Action {
public:
    static RefPtr<Sequence> create(std::initializer_list<RefPtr<Action>> actions);
    static RefPtr<Sequence> create(std::vector<RefPtr<Action>> actions);
    explicit Sequence(std::vector<RefPtr<Action>> actions);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    [[nodiscard]] double getDuration() const override;

private:
    std::vector<RefPtr<Action>> actions_;
    std::size_t index_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions together; done when the longest is.
class Spawn : public Action {
public:
    static RefPtr<Spawn> create(std::initializer_list<RefPtr<Action>> actions);
    explicit Spawn(std::vector<RefPtr<Action>> actions);
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    [[nodiscard]] double getDuration() const override;

private:
    std::vector<RefPtr<Action>> actions_;
    double elapsed_ = 0;
};

class Repeat : public Action {
public:
    static RefPtr<Repeat> create(Action* action, unsigned times);
    Repeat(Action* action, unsigned times) : inner_(action), times_(times) {}
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;
    [[nodiscard]] double getDuration() const override;

private:
    RefPtr<Action> inner_;
    unsigned times_;
    unsigned count_ = 0;
};

class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(Action* action);
    explicit RepeatForever(Action* action) : inner_(action) {}
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    void stop() override;

private:
    RefPtr<Action> inner_;
};

// --- eases -----------------------------------------------------------------------------------

// Wraps a timed action and reshapes its progress. The end (t = 1) is always passed exactly.
class EaseAction : public ActionInterval {
public:
    explicit EaseAction(ActionInterval* inner);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    [[nodiscard]] virtual float ease(float t) const = 0;

protected:
    RefPtr<ActionInterval> inner_;
};

class EaseBounceOut : public EaseAction {
public:
    static RefPtr<EaseBounceOut> create(ActionInterval* inner);
    using EaseAction::EaseAction;
    [[nodiscard]] float ease(float t) const override;
};

class EaseBackIn : public EaseAction {
public:
    static RefPtr<EaseBackIn> create(ActionInterval* inner);
    using EaseAction::EaseAction;
    [[nodiscard]] float ease(float t) const override;
};

class EaseBackOut : public EaseAction {
public:
    static RefPtr<EaseBackOut> create(ActionInterval* inner);
    using EaseAction::EaseAction;
    [[nodiscard]] float ease(float t) const override;
};

class EaseBackInOut : public EaseAction {
public:
    static RefPtr<EaseBackInOut> create(ActionInterval* inner);
    using EaseAction::EaseAction;
    [[nodiscard]] float ease(float t) const override;
};

// The base elastic ease: keeps its period but leaves time unchanged.
class EaseElastic : public EaseAction {
public:
    static RefPtr<EaseElastic> create(ActionInterval* inner, float period = 0.3f);
    EaseElastic(ActionInterval* inner, float period) : EaseAction(inner), period_(period) {}
    [[nodiscard]] float ease(float t) const override { return t; }
    [[nodiscard]] float getPeriod() const { return period_; }

protected:
    float period_;
};

class EaseElasticInOut : public EaseElastic {
public:
    static RefPtr<EaseElasticInOut> create(ActionInterval* inner, float period = 0.3f);
    using EaseElastic::EaseElastic;
    [[nodiscard]] float ease(float t) const override;
};

}  // namespace tiplow
