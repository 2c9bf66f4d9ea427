// The OpenGL ES 2 / WebGL 1 renderer shared by the desktop and web platforms: textured, tinted,
// blended quads batched into as few draw calls as texture, blend mode and clipping allow.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/gl/GLFunctions.h"
#include "engine/render/gl/GLStillLayer.h"

namespace tiplow {

// What one frame cost, counted between begin() and end().
struct RenderStats {
    std::size_t drawCalls = 0;
    std::size_t quads = 0;            // quads submitted to GL (after culling)
    std::size_t culled = 0;           // quads skipped: off the window, clipped away, no texture, or
                                      // hidden under an opaque picture over the whole frame
    std::size_t textureSwitches = 0;  // binds of a texture other than the bound one
    std::size_t uploads = 0;          // textures sent to the GPU this frame
    double pixels = 0;                // frame pixels the quads drawn cover (their share in the clip)
    std::size_t stillQuads = 0;       // leading quads copied from the still layer, not drawn again
    bool stillLayerMade = false;      // the still layer was drawn anew this frame
};

// How a texture maps onto a GL texture: its own, or a place on an atlas page.
struct GLTextureSlot {
    unsigned id = 0;
    float u0 = 0, v0 = 0, su = 1, sv = 1;  // u' = u0 + u·su, v' = v0 + v·sv
    bool opaque = false;  // a large image with no transparent texel: drawn without blending
};

// Same conventions as the software renderer: textures given with straight alpha are sampled
// linearly with premultiplied alpha (so no dark fringe where a transparent texel's colour would
// bleed in), blend factors as given by the quad for straight alpha, an opaque frame. Small images share atlas pages, so quads of different
// small images drawn in a row still batch (the hair strands of a salon interleave three). Uses the GL context current on the calling thread
// when it is constructed; that context must stay current and outlive the renderer.
class GLRenderer : public Renderer {
public:
    // How textures are sampled (the software renderer samples alike).
    static constexpr bool kLinearFiltering = tiplow::kLinearFiltering;

    explicit GLRenderer(GLProcLoader loader);
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // False when an entry point is missing or the shaders do not build; every call is then
    // a no-op and error() says why.
    [[nodiscard]] bool ok() const { return error_.empty(); }
    [[nodiscard]] const std::string& error() const { return error_; }

    void begin(Size window, int frameW, int frameH) override;
    void drawQuad(const Quad& quad) override;
    void pushClip(const Rect& windowRect) override;
    void popClip() override;
    void end() override;

    void setClearColor(Color4B c) { clear_ = c; }
    // Where the frame sits on a larger drawable (a letterboxed window): its top-left corner in
    // drawable pixels (y down) and the drawable's size; the bars around it get `bars`.
    // A surface of 0 x 0 (the default) means the frame is the whole drawable.
    void setPlacement(int x, int y, int surfaceW, int surfaceH, Color4B bars);

    // Counters of the last finished frame.
    [[nodiscard]] const RenderStats& lastFrameStats() const { return last_; }
    // The frame drawn so far: RGBA, top row first, frameW x frameH (call after end(), before
    // the buffers are swapped).
    [[nodiscard]] std::vector<std::uint8_t> readPixels() const;
    [[nodiscard]] int frameWidth() const { return frameW_; }
    [[nodiscard]] int frameHeight() const { return frameH_; }
    // Bytes of texture memory the renderer holds on the GPU: atlas pages and textures of their own.
    [[nodiscard]] std::size_t textureBytes() const;
    // Whether a texture's CPU pixels are let go once uploaded (on by default; they are read
    // again from the texture's file when needed, e.g. after a lost context).
    void setReleaseUploadedPixels(bool on) { releaseUploaded_ = on; }
    // Sends a texture to the GPU between frames rather than when it is first drawn, a large one
    // in bands of about `bytes` a call; true once all of it is there. Drawn before that, it is
    // finished then.
    bool upload(const Texture& texture, std::size_t bytes);
    // Whether a frame's leading quads, once two frames in a row have drawn them alike, are kept
    // in a picture of their own that later frames copy instead (on by default where the driver
    // can draw into a texture). The picture is the same either way, to the driver's rounding.
    void setStillLayer(bool on);
    // "OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe)" and the like, for the log.
    [[nodiscard]] std::string describe() const;

private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    struct PixelRect {
        int x0, y0, x1, y1;  // half-open, frame pixels, y down
        bool operator==(const PixelRect&) const = default;
    };
    struct Batch {
        unsigned textureId;
        BlendFunc blend;
        PixelRect clip;
        std::size_t firstQuad;
        std::size_t quadCount;
    };
    struct Token;  // tells texture handles whether this renderer's context is still alive
    // What a frame drew, to tell how many leading quads a later frame draws alike.
    struct FrameRecord {
        std::vector<Vertex> vertices;
        std::vector<Batch> batches;
        Size window;
        int frameW = 0, frameH = 0;
        Color4B clear;
        std::uint64_t texturesGone = 0;
    };

    struct AtlasPage {
        unsigned id = 0;
        int cursorX = 0, shelfY = 0, shelfH = 0;  // shelf packing: rows of images, left to right
    };

    bool build();
    GLTextureSlot slotFor(const Texture& texture, std::size_t bandBytes = 0);
    unsigned newTexture(int w, int h, const void* rgba);
    bool placeInAtlas(int w, int h, GLTextureSlot& slot, int& x, int& y);
    [[nodiscard]] PixelRect toPixels(const Rect& windowRect) const;
    [[nodiscard]] double clippedArea(const std::array<Vec2, 4>& windowCorners, const PixelRect& clip) const;
    void flush();
    // Draws quads [from, to) of the frame's runs; clips are offset by the frame's place.
    void drawRuns(std::size_t from, std::size_t to, int originX, int originY);
    [[nodiscard]] std::size_t leadingQuadsAlike(const FrameRecord& other) const;
    [[nodiscard]] double covered(std::size_t quads) const { return quads ? covered_[quads - 1] : 0.0; }
    // How many leading quads this frame copies from the still layer; draws the layer anew first
    // where that pays.
    std::size_t useStillLayer();
    void copyStillLayer();

    GLFunctions gl_;
    std::string error_;
    std::shared_ptr<Token> token_;
    std::shared_ptr<std::size_t> ownBytes_;  // shared with texture handles, which may outlive us
    bool releaseUploaded_ = true;
    unsigned program_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    int viewLocation_ = -1;
    unsigned exactProgram_ = 0;  // for blends other than alpha over, where BGRA texels go up
    int exactViewLocation_ = -1;
    unsigned texelFormat_ = GL_RGBA;  // the order texels are sent in: GL_RGBA, or BGRA on desktop GL

    Size window_;
    int frameW_ = 0, frameH_ = 0;
    float scaleX_ = 1, scaleY_ = 1;  // window points → frame pixels
    std::vector<PixelRect> clips_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<double> covered_;  // frame pixels covered by the quads up to each one
    std::vector<AtlasPage> pages_;
    // Bumped whenever a texture of its own is deleted: its GL name may come back for another
    // picture, which the quads of a kept frame would not tell apart.
    std::shared_ptr<std::uint64_t> texturesGone_;
    GLStillLayer stillLayer_{gl_};
    bool stillLayerOn_ = true;
    unsigned stillBuffer_ = 0;  // the copy's one quad
    FrameRecord previous_;      // the last frame
    FrameRecord kept_;          // the frame the still layer was drawn from
    std::size_t keptQuads_ = 0; // its leading quads the layer holds (0: it holds nothing)
    Color4B clear_{0, 0, 0, 255};
    int originX_ = 0, originY_ = 0, surfaceW_ = 0, surfaceH_ = 0;
    Color4B bars_{0, 0, 0, 255};
    // The frame's bottom-left corner in GL's window coordinates (rows from the bottom).
    [[nodiscard]] int glX() const { return surfaceW_ > 0 ? originX_ : 0; }
    [[nodiscard]] int glY() const { return surfaceH_ > 0 ? surfaceH_ - originY_ - frameH_ : 0; }
    RenderStats stats_, last_;
    bool inFrame_ = false;
};

}  // namespace tiplow
