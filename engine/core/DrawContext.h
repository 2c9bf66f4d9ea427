// What a node tree walk draws into: the renderer, the window and off-window culling.
#pragma once

#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"

namespace tiplow {

class DrawContext {
public:
    DrawContext(Renderer& renderer, Size window) : renderer_(renderer), window_(window) {
        clips_.push_back({0, 0, window.width, window.height});
    }

    // Submits a quad unless it lies wholly outside the window or the current clip (parked
    // sprites far off-screen cost nothing).
    void submit(const Quad& quad);

    void pushClip(const Rect& windowRect);
    void popClip();

    [[nodiscard]] Size window() const { return window_; }
    [[nodiscard]] std::size_t submitted() const { return submitted_; }
    [[nodiscard]] std::size_t culled() const { return culled_; }

private:
    Renderer& renderer_;
    Size window_;
    std::vector<Rect> clips_;
    std::size_t submitted_ = 0;
    std::size_t culled_ = 0;
};

}  // namespace tiplow
