// What a node tree walk draws into: the renderer, the window and off-window culling.
#include "engine/core/DrawContext.h"

#include <algorithm>

namespace tiplow {

void DrawContext::submit(const Quad& quad) {
    float x0 = quad.corners[0].pos.x, x1 = x0, y0 = quad.corners[0].pos.y, y1 = y0;
    for (const QuadVertex& c : quad.corners) {
        x0 = std::min(x0, c.pos.x);
        x1 = std::max(x1, c.pos.x);
        y0 = std::min(y0, c.pos.y);
        y1 = std::max(y1, c.pos.y);
    }
    const Rect& clip = clips_.back();
    // NaN corners (a degenerate transform) fail every comparison and are culled too.
    const bool inside = x1 >= clip.minX() && x0 <= clip.maxX() && y1 >= clip.minY() &&
                        y0 <= clip.maxY();
    if (!inside || quad.color.a == 0) {
        ++culled_;
        return;
    }
    ++submitted_;
    renderer_.drawQuad(quad);
}

void DrawContext::pushClip(const Rect& r) {
    const Rect& c = clips_.back();
    const float x0 = std::max(c.minX(), r.minX()), y0 = std::max(c.minY(), r.minY());
    const float x1 = std::min(c.maxX(), r.maxX()), y1 = std::min(c.maxY(), r.maxY());
    clips_.push_back({x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)});
    renderer_.pushClip(clips_.back());
}

void DrawContext::popClip() {
    if (clips_.size() <= 1) return;
    clips_.pop_back();
    renderer_.popClip();
}

}  // namespace tiplow
