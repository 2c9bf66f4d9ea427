// Box-filtered halves of images, for art drawn far below its size.
#include "engine/core/TextureHalving.h"

#include <algorithm>

namespace tiplow {

TexelRect halvedBox(const TexelRect& box, int width, int height) {
    if (box.empty()) return {};
    const int w = halvedSide(width), h = halvedSide(height);
    if (box == TexelRect{0, 0, width, height}) return {0, 0, w, h};
    const int x0 = std::max(0, box.x / 2 - 1), y0 = std::max(0, box.y / 2 - 1);
    const int x1 = std::min(w, (box.x + box.w + 1) / 2 + 1), y1 = std::min(h, (box.y + box.h + 1) / 2 + 1);
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<std::uint8_t> halveTexels(const std::uint8_t* texels, int width, int height, const TexelRect& box,
                                      const TexelRect& outBox) {
    std::vector<std::uint8_t> out(outBox.area() * 4, 0);
    if (outBox.empty() || box.empty()) return out;
    // Premultiplied, rounded as the renderers round (x·a/255 to the nearest).
    auto times = [](int x, int a) {
        const int t = x * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    // A texel of the image, or null outside the box (where every texel is transparent).
    auto at = [&](int x, int y) -> const std::uint8_t* {
        if (x < box.x || y < box.y || x >= box.x + box.w || y >= box.y + box.h) return nullptr;
        return texels + (std::size_t(y - box.y) * std::size_t(box.w) + std::size_t(x - box.x)) * 4;
    };
    std::uint8_t* dst = out.data();
    for (int oy = outBox.y; oy < outBox.y + outBox.h; ++oy) {
        // The two rows stood for, the second clamped to the image's last one; likewise columns.
        const int y0 = 2 * oy, y1 = std::min(2 * oy + 1, height - 1);
        for (int ox = outBox.x; ox < outBox.x + outBox.w; ++ox, dst += 4) {
            const int x0 = 2 * ox, x1 = std::min(2 * ox + 1, width - 1);
            const std::uint8_t* p[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
            if (p[0] && p[1] && p[2] && p[3] && (p[0][3] & p[1][3] & p[2][3] & p[3][3]) == 255) {
                // Opaque: premultiplied is straight, and so is the average (most texels of most art).
                for (int c = 0; c < 3; ++c) dst[c] = std::uint8_t((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
                dst[3] = 255;
                continue;
            }
            int sum[4] = {0, 0, 0, 0};
            for (const std::uint8_t* q : p) {
                if (!q || q[3] == 0) continue;
                for (int c = 0; c < 3; ++c) sum[c] += times(q[c], q[3]);
                sum[3] += q[3];
            }
            const int a = (sum[3] + 2) / 4;
            if (a == 0) continue;
            dst[3] = std::uint8_t(a);
            for (int c = 0; c < 3; ++c) {
                // Never above the alpha (each premultiplied colour is not), so never above 255.
                const int premultiplied = (sum[c] + 2) / 4;
                dst[c] = std::uint8_t(std::min(255, (premultiplied * 255 + a / 2) / a));
            }
        }
    }
    return out;
}

}  // namespace tiplow
