// What the girl does while nobody touches her: a glance now and then, and every 20 s a call-out
// ("hello", "hey where are you", "let's continue"). Both pause while a finger is down.
#pragma once

#include <array>

#include "Classes/shared/PupilTracker.h"
#include "engine/core/Node.h"

class IdleBehaviour {
public:
    static constexpr float kCallOutSeconds = 20.0f;

    // `owner` carries the timers (they die with it); `pupils` glances with `glances`, picked by
    // the random factor 0.4, every `glanceSeconds`. Both are plain pointers the owner outlives.
    void setup(tiplow::Node* owner, PupilTracker* pupils,
               const std::array<PupilTracker::Glance, 4>& glances, float glanceSeconds);
    // Arms both timers with full periods.
    void start();
    void stop();

    void IdleExpression();
    void scheduleSounds();

private:
    tiplow::Node* owner_ = nullptr;
    PupilTracker* pupils_ = nullptr;
    std::array<PupilTracker::Glance, 4> glances_{};
    float glanceSeconds_ = 5.0f;
};
