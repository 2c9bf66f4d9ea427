// Quads for the GL renderer tests: a rectangle centred somewhere, level or turned.
#pragma once

#include <cmath>

#include "engine/render/Renderer.h"

namespace tiplow::test {

// An axis-aligned or rotated rectangle of `size` centred on `centre`, degrees clockwise.
inline Quad quad(const Texture* t, Vec2 centre, Size size, float degrees = 0, Color4B color = {},
                 BlendFunc blend = {}, Rect uv = {0, 0, 1, 1}) {
    const float r = -degrees * 3.14159265f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    auto at = [&](float dx, float dy) { return Vec2{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c}; };
    const float hw = size.width / 2, hh = size.height / 2;
    Quad q;
    q.texture = t;
    // v = 0 is the image's top row, so the bottom corners take the larger v.
    q.corners[0] = {at(-hw, -hh), uv.minX(), uv.maxY()};
    q.corners[1] = {at(hw, -hh), uv.maxX(), uv.maxY()};
    q.corners[2] = {at(-hw, hh), uv.minX(), uv.minY()};
    q.corners[3] = {at(hw, hh), uv.maxX(), uv.minY()};
    q.color = color;
    q.blend = blend;
    return q;
}

}  // namespace tiplow::test
