// CPU rasteriser of textured, tinted, blended affine quads into an RGBA frame; writes PNG.
// The reference renderer: headless screenshots and golden images use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace tiplow {

class SoftwareRenderer : public Renderer {
public:
    void begin(Size window, int frameW, int frameH) override;
    void drawQuad(const Quad& quad) override;
    void pushClip(const Rect& windowRect) override;
    void popClip() override;
    void end() override {}

    // The frame: RGBA, top row first, opaque.
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] Color4B pixelAt(int x, int y) const;
    [[nodiscard]] std::size_t quadsDrawn() const { return quads_; }

    void setClearColor(Color4B c) { clear_ = c; }
    // False when the file cannot be written.
    bool writePng(const std::string& path) const;

private:
    struct PixelRect {
        int x0, y0, x1, y1;  // half-open
    };
    [[nodiscard]] PixelRect toPixels(const Rect& windowRect) const;

    std::vector<std::uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    float scaleX_ = 1, scaleY_ = 1;  // window points → pixels
    float windowH_ = 0;
    std::vector<PixelRect> clips_;
    Color4B clear_{0, 0, 0, 255};
    std::size_t quads_ = 0;
};

}  // namespace tiplow
