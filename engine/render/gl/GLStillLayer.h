// A picture of a frame's leading quads, kept on the GPU for the frames that begin with the same
// quads: they copy it, texel for pixel, instead of drawing those quads again. A room's backdrop
// and girl stay still while a tool moves over them, and the copy is cheaper than the layers.
#pragma once

#include <cstddef>

#include "engine/render/gl/GLFunctions.h"

namespace tiplow {

class GLStillLayer {
public:
    // `gl` must outlive the layer; so must the GL context current when it is used.
    explicit GLStillLayer(const GLFunctions& gl) : gl_(gl) {}
    ~GLStillLayer();
    GLStillLayer(const GLStillLayer&) = delete;
    GLStillLayer& operator=(const GLStillLayer&) = delete;

    // Binds the layer's framebuffer, w x h with texels sent in `texelFormat`, to be drawn into;
    // false when the driver cannot render to a texture, and from then on.
    bool bindForDrawing(int w, int h, GLenum texelFormat);
    // Back to the framebuffer bound before bindForDrawing().
    void unbind();

    [[nodiscard]] bool usable() const { return !failed_ && gl_.hasFramebuffers(); }
    // For a driver known to lack framebuffer objects whatever its lookup says.
    void refuse() { failed_ = true; }
    [[nodiscard]] GLuint texture() const { return texture_; }
    [[nodiscard]] std::size_t bytes() const { return std::size_t(w_) * std::size_t(h_) * 4; }
    // Lets the picture go (a frame of another size, or the layer turned off).
    void release();

private:
    const GLFunctions& gl_;
    GLuint framebuffer_ = 0, texture_ = 0;
    GLint previous_ = 0;
    int w_ = 0, h_ = 0;
    bool failed_ = false;
};

}  // namespace tiplow
