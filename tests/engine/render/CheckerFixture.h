// Fine checker images drawn far below their size, and where their pictures must come out grey:
// shared by the reduced-copy tests of both renderers.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/render/Renderer.h"

namespace tiplow::test {

inline const Size kCheckerWindow{100, 100};
constexpr int kCheckerFrame = 100;  // square frame, one pixel a window point
constexpr int kCheckerSide = 64;

// A checker of single texels: black and white, or white and clear (whose colour, red, must never
// show).
inline RefPtr<Texture> checkerTexture(const std::string& name, bool translucent) {
    std::vector<std::uint8_t> px(std::size_t(kCheckerSide * kCheckerSide * 4));
    for (int y = 0; y < kCheckerSide; ++y)
        for (int x = 0; x < kCheckerSide; ++x) {
            std::uint8_t* p = &px[std::size_t((y * kCheckerSide + x) * 4)];
            const bool white = (x + y) % 2 == 0;
            const std::uint8_t c = white ? 255 : 0;
            p[0] = translucent ? 255 : c;
            p[1] = p[2] = c;
            p[3] = translucent ? c : 255;
        }
    return makeRef<Texture>(name, kCheckerSide, kCheckerSide, px);
}

struct CheckerCase {
    const char* name;
    float scale;    // drawn size over the image's
    float degrees;  // turned
    bool translucent;
};

inline std::vector<CheckerCase> checkerCases() {
    return {{"Quarter", 0.25f, 0, false},
            {"ThreeTenths", 0.3f, 0, false},
            {"UnderHalfTurned", 0.45f, 30, false},
            {"Eighth", 0.12f, 0, false},
            {"TranslucentQuarterTurned", 0.27f, -20, true}};
}

// The checker drawn centred a little off the pixel grid.
inline Quad checkerQuad(const Texture* t, const CheckerCase& c) {
    const float half = float(kCheckerSide) * c.scale / 2;
    const float r = c.degrees * 3.14159265f / 180.0f, cs = std::cos(r), sn = std::sin(r);
    const Vec2 centre{50.37f, 49.71f};
    auto at = [&](float dx, float dy) { return Vec2{centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs}; };
    Quad q;
    q.texture = t;
    q.corners[0] = {at(-half, -half), 0, 1};
    q.corners[1] = {at(half, -half), 1, 1};
    q.corners[2] = {at(-half, half), 0, 0};
    q.corners[3] = {at(half, half), 1, 0};
    return q;
}

// Pixels (RGBA, top row first, kCheckerFrame square, over black) whose centres lie two pixels or
// more inside the quad and that are not the checker's average grey to within `tolerance`;
// `inside` counts those looked at.
inline int offGreyPixels(const std::vector<std::uint8_t>& frame, const CheckerCase& c, int tolerance, int& inside) {
    const float half = float(kCheckerSide) * c.scale / 2 - 2;
    const float r = c.degrees * 3.14159265f / 180.0f, cs = std::cos(r), sn = std::sin(r);
    int off = 0;
    inside = 0;
    for (int y = 0; y < kCheckerFrame; ++y)
        for (int x = 0; x < kCheckerFrame; ++x) {
            // The pixel centre in window points (y up), then in the quad's own axes.
            const float wx = float(x) + 0.5f - 50.37f, wy = float(kCheckerFrame - y) - 0.5f - 49.71f;
            const float qx = wx * cs + wy * sn, qy = -wx * sn + wy * cs;
            if (std::fabs(qx) > half || std::fabs(qy) > half) continue;
            ++inside;
            const std::uint8_t* p = &frame[std::size_t((y * kCheckerFrame + x) * 4)];
            for (int ch = 0; ch < 3; ++ch)
                if (std::abs(int(p[ch]) - 128) > tolerance) {
                    ++off;
                    break;
                }
        }
    return off;
}

}  // namespace tiplow::test
