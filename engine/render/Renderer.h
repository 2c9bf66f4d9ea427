// The interface every renderer backend implements: textured, tinted, blended quads in window
// points (origin bottom-left, y up), plus rectangular clipping.
#pragma once

#include <cstddef>

#include "engine/core/Geometry.h"

namespace tiplow {

class Texture;

// Both renderers sample textures linearly (between the four nearest texels), with premultiplied
// alpha; false gives nearest-texel sampling.
inline constexpr bool kLinearFiltering = true;

// Blend factors named by their OpenGL values, as particle definitions store them.
struct BlendFunc {
    static constexpr int kZero = 0;
    static constexpr int kOne = 1;
    static constexpr int kSrcAlpha = 0x0302;
    static constexpr int kOneMinusSrcAlpha = 0x0303;

    int src = kSrcAlpha;
    int dst = kOneMinusSrcAlpha;

    constexpr bool operator==(const BlendFunc&) const = default;
    static constexpr BlendFunc alpha() { return {}; }
    static constexpr BlendFunc additive() { return {kSrcAlpha, kOne}; }
};

struct QuadVertex {
    Vec2 pos;     // window points
    float u = 0;  // texture coordinates, 0..1, v = 0 at the image's top row
    float v = 0;
};

struct Quad {
    const Texture* texture = nullptr;  // must outlive the frame
    QuadVertex corners[4];             // bottom-left, bottom-right, top-left, top-right
    Color4B color;                     // tint (rgb) and opacity (a) multiplied into the texels
    BlendFunc blend;
};

// Whether a quad's sides run askew of the frame's axes. A turned quad of a trimmed image is drawn
// as the trapezoids of its visible rectangles; a level one as the rectangles themselves, which a
// software rasteriser such as llvmpipe fills through a faster path than any other shape.
inline bool isTurned(const Quad& q) {
    const Vec2 e = q.corners[1].pos - q.corners[0].pos, f = q.corners[2].pos - q.corners[0].pos;
    return !((e.y == 0 && f.x == 0) || (e.x == 0 && f.y == 0));
}

class Renderer {
public:
    virtual ~Renderer() = default;
    // Starts a frame: `window` is the design size in points, stretched onto frameW x frameH pixels.
    virtual void begin(Size window, int frameW, int frameH) = 0;
    virtual void drawQuad(const Quad& quad) = 0;
    // Clips later quads to a rectangle in window points (intersected with the current clip).
    virtual void pushClip(const Rect& windowRect) = 0;
    virtual void popClip() = 0;
    virtual void end() = 0;
};

}  // namespace tiplow
