// The still layer's framebuffer: a texture of the frame's size, sampled texel for texel.
#include "engine/render/gl/GLStillLayer.h"

#include "engine/core/Log.h"

namespace tiplow {

GLStillLayer::~GLStillLayer() { release(); }

void GLStillLayer::release() {
    if (framebuffer_) gl_.deleteFramebuffers(1, &framebuffer_);
    if (texture_) gl_.deleteTextures(1, &texture_);
    framebuffer_ = texture_ = 0;
    w_ = h_ = 0;
}

bool GLStillLayer::bindForDrawing(int w, int h, GLenum texelFormat) {
    if (!usable()) return false;
    gl_.getIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
    if (w != w_ || h != h_) {
        release();
        gl_.genTextures(1, &texture_);
        gl_.bindTexture(GL_TEXTURE_2D, texture_);
        // Copied a texel a pixel: nearest sampling cannot blend two of them.
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // In the order the other textures go up, so that the driver keeps the same layout and
        // llvmpipe's fast path takes the copy.
        gl_.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, texelFormat, GL_UNSIGNED_BYTE, nullptr);
        gl_.genFramebuffers(1, &framebuffer_);
        gl_.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl_.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        w_ = w;
        h_ = h;
        if (gl_.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log("GL: cannot draw into a texture here; every frame is drawn whole");
            unbind();
            release();
            failed_ = true;
            return false;
        }
        return true;
    }
    gl_.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void GLStillLayer::unbind() { gl_.bindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_)); }

}  // namespace tiplow
