// A small image with two visible blobs and its visible rectangles, and quads that draw it in
// every way the game does: shared by the trimmed-drawing tests of both renderers.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/render/Renderer.h"

namespace tiplow::test {

inline const Size kTrimWindow{100, 80};

// 40 x 30: a soft-edged blob at texels x 4..19, y 3..13, a hard one at x 22..37, y 16..27,
// transparent elsewhere (with colour in the transparent texels, which must never show).
inline RefPtr<Texture> blobTexture(const std::string& name) {
    constexpr int w = 40, h = 30;
    std::vector<std::uint8_t> px(std::size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[std::size_t((y * w + x) * 4)];
            p[0] = std::uint8_t(x * 6);
            p[1] = std::uint8_t(y * 8);
            p[2] = std::uint8_t((x * 37 + y * 11) % 256);
            const bool first = x >= 4 && x <= 19 && y >= 3 && y <= 13;
            const bool second = x >= 22 && x <= 37 && y >= 16 && y <= 27;
            p[3] = first ? std::uint8_t(60 + (x * 13 + y * 7) % 196) : second ? 255 : 0;
        }
    return makeRef<Texture>(name, w, h, px);
}

// Each blob with a texel of margin, as the pack's generator marks them.
inline std::vector<TexelRect> blobRects() { return {{3, 2, 18, 13}, {21, 15, 18, 14}}; }

// 24 x 48: a strand's pointed tip, widening from 2 texels at the top row to 18 at the bottom,
// soft at its sides, transparent (with colour) around it.
inline RefPtr<Texture> wedgeTexture(const std::string& name) {
    constexpr int w = 24, h = 48;
    std::vector<std::uint8_t> px(std::size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[std::size_t((y * w + x) * 4)];
            const float inside = 1.0f + float(y) * 8.0f / 48.0f - std::fabs(float(x) + 0.5f - 12.0f);
            p[0] = std::uint8_t(x * 10);
            p[1] = std::uint8_t(y * 5);
            p[2] = std::uint8_t((x * 37 + y * 11) % 256);
            p[3] = inside < 0 ? 0 : inside >= 2 ? 255 : std::uint8_t(40 + inside * 100);
        }
    return makeRef<Texture>(name, w, h, px);
}

// The wedge in two bands, each the trapezoid that holds its visible texels with a texel of
// margin, and their bounding rectangles.
inline std::vector<TexelSlant> wedgeSlants() { return {{8, 4, 16, 20}, {4, 0, 20, 24}}; }
inline std::vector<TexelRect> wedgeRects() { return {{4, 0, 16, 24}, {0, 24, 24, 24}}; }

struct TrimCase {
    const char* name;
    int frameW, frameH;
    bool clip;
    unsigned seed;
};

inline std::vector<TrimCase> trimCases() {
    return {{"AtOnePixelAPoint", 100, 80, false, 1},
            {"Stretched", 73, 91, false, 2},
            {"Enlarged", 120, 150, false, 3},
            {"Clipped", 100, 80, true, 4}};
}

// A dozen quads of the image: turned, stretched, mirrored, tinted, faded, added, part-images,
// from a fixed sequence of the case's seed.
inline std::vector<Quad> trimQuads(const Texture* t, const TrimCase& c) {
    unsigned state = c.seed * 2654435761u;
    auto next = [&](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(state >> 8) / float(1u << 24);
    };
    std::vector<Quad> out;
    for (int i = 0; i < 12; ++i) {
        const Vec2 centre{next(10, 90), next(10, 70)};
        const float w = next(15, 80), h = next(12, 60), r = i % 3 == 0 ? 0.0f : next(-3.14f, 3.14f);
        const float cs = std::cos(r), sn = std::sin(r);
        auto at = [&](float dx, float dy) { return Vec2{centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs}; };
        const bool flip = i % 4 == 1;
        const bool part = i % 5 == 2;
        const float u0 = part ? 0.2f : 0.0f, u1 = part ? 0.7f : 1.0f, vTop = part ? 0.1f : 0.0f, vBottom = part ? 0.8f : 1.0f;
        const float ul = flip ? u1 : u0, ur = flip ? u0 : u1;
        Quad q;
        q.texture = t;
        q.corners[0] = {at(-w / 2, -h / 2), ul, vBottom};
        q.corners[1] = {at(w / 2, -h / 2), ur, vBottom};
        q.corners[2] = {at(-w / 2, h / 2), ul, vTop};
        q.corners[3] = {at(w / 2, h / 2), ur, vTop};
        q.color = i % 3 == 1 ? Color4B{200, 120, 255, 190} : Color4B{255, 255, 255, 255};
        q.blend = i % 6 == 5 ? BlendFunc::additive() : BlendFunc::alpha();
        out.push_back(q);
    }
    return out;
}

}  // namespace tiplow::test
