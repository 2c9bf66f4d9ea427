// The girl's pupils: they lean towards the finger, glance about when she is idle, and go back
// to rest when the finger lifts.
#pragma once

#include <array>

#include "engine/core/Geometry.h"
#include "engine/core/Sprite.h"

class PupilTracker {
public:
    // How far each pupil's lean may reach, per axis, before the 0.02 factor (window points).
    struct Limits {
        float minX, maxX, minY, maxY;
    };
    // A glance: each pupil's offset from rest (window points).
    struct Glance {
        tiplow::Vec2 left, right;
    };

    // Plain pointers into the owner's tree; the rests are window points.
    void setup(tiplow::Sprite* left, tiplow::Sprite* right, tiplow::Vec2 leftRest,
               tiplow::Vec2 rightRest);
    // Without limits the lean is unbounded (the make-up table).
    void setLimits(Limits left, Limits right);

    // rest + 0.02 · (finger − rest), the difference clamped first where limits are set.
    void follow(tiplow::Vec2 finger);
    void backToRest(float seconds = 0.1f);
    // Out to the offsets in 0.5 s, a second's look, back in 0.5 s.
    void glance(const Glance& g);

    [[nodiscard]] tiplow::Vec2 leftRest() const { return rest_[0]; }
    [[nodiscard]] tiplow::Vec2 rightRest() const { return rest_[1]; }

private:
    std::array<tiplow::Sprite*, 2> pupils_{};
    std::array<tiplow::Vec2, 2> rest_{};
    std::array<Limits, 2> limits_{};
    bool limited_ = false;
};
