// Which copy of its texture a quad samples: art drawn at under half its size takes a halved copy
// (halved again while that is still too large), so that linear filtering, which blends the two
// texels nearest a pixel's centre on each axis, passes over no texel. Both renderers choose
// through here, so their pictures stay alike.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Texture.h"
#include "engine/render/Renderer.h"

namespace tiplow {

// Texels a frame pixel that a quad may span on either axis before it samples a smaller copy.
// Halving happens only above this: a copy that would be magnified gains no detail.
inline constexpr float kMaxTexelsPerPixel = 2.0f;
// Halvings at most: enough for 256 texels a pixel (a 1024-texel side drawn 4 pixels wide).
inline constexpr int kMaxHalvings = 7;

// The quad as it is drawn, `scaleX` x `scaleY` frame pixels a window point: on the copy of its
// texture that its texels per pixel call for, with its texture coordinates moved onto that copy.
// Quads drawn near their size or larger come back unchanged.
[[nodiscard]] inline Quad atDrawnSize(const Quad& quad, float scaleX, float scaleY) {
    const Texture* tex = quad.texture;
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return quad;
    // u runs along the quad's first side (corner 0 to 1), v along its second (corner 0 to 2).
    auto pixels = [&](Vec2 d) { return std::hypot(d.x * scaleX, d.y * scaleY); };
    const float alongU = pixels(quad.corners[1].pos - quad.corners[0].pos);
    const float alongV = pixels(quad.corners[2].pos - quad.corners[0].pos);
    const float texelsU = std::fabs(quad.corners[1].u - quad.corners[0].u) * float(tex->width());
    const float texelsV = std::fabs(quad.corners[2].v - quad.corners[0].v) * float(tex->height());
    float perPixel = std::max(alongU > 0 ? texelsU / alongU : 0.0f, alongV > 0 ? texelsV / alongV : 0.0f);
    // A hair over the limit is the limit: a quad drawn at exactly half its size keeps its image.
    if (!(perPixel > kMaxTexelsPerPixel * 1.001f)) return quad;

    Quad out = quad;
    // A copy's texel x stands for texels 2x and 2x + 1 of the image it halves, so a coordinate
    // keeps its place when scaled by (the image's side / 2) / (the copy's side).
    float su = 1, sv = 1;
    for (int n = 0; n < kMaxHalvings && perPixel > kMaxTexelsPerPixel * 1.001f; ++n) {
        if (tex->width() <= 1 && tex->height() <= 1) break;
        const Texture& half = tex->halved();
        // (A side of one texel is not halved: its texel stands for itself.)
        if (tex->width() > 1) su *= float(tex->width()) / (2.0f * float(half.width()));
        if (tex->height() > 1) sv *= float(tex->height()) / (2.0f * float(half.height()));
        tex = &half;
        perPixel /= 2;
    }
    out.texture = tex;
    for (QuadVertex& c : out.corners) {
        c.u *= su;
        c.v *= sv;
    }
    return out;
}

}  // namespace tiplow
