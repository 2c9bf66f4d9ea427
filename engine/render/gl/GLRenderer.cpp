// The GL ES 2 / WebGL 1 renderer: quads are gathered for the whole frame, grouped into runs
// that share texture, blend mode and clip, and sent with one buffer upload at end().
#include "engine/render/gl/GLRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Texture.h"
#include "engine/render/TextureLevel.h"

namespace tiplow {

namespace {

// 16-bit indices address at most 65536 vertices; a run longer than this is split.
constexpr std::size_t kMaxQuadsPerDraw = 16384 / 4;

// Atlas pages are 1024 x 1024 (4 MB; every GL ES 2 device has at least 2048); an image goes
// on a page when neither side exceeds 512, with a one-texel border copied from its edge so
// rounding at a quad's edge samples what clamping to the edge would.
constexpr int kPageSide = 1024;
constexpr int kMaxAtlasSide = 512;

// An opaque image drawn opaque replaces what is below it, so blending (a read of every pixel
// below) can be skipped: worth its own draw call for large images only (a backdrop).
constexpr std::size_t kMinUnblendedTexels = 256 * 256;
// The blend state of such runs (no GL constant, so no particle file can ask for it).
constexpr BlendFunc kNoBlending{-1, -1};

// The still layer is drawn when the quads two frames in a row begin with cover this many
// screens, and drawn again when that grows by this many more than it holds.
constexpr double kStillLayerLeast = 1.5;
constexpr double kStillLayerGrowth = 0.5;

enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2 };

// The colour is the first varying: llvmpipe's fast path for textured rectangles (what lets it
// draw a BGRA texture at a third of the cost) reads a texture-times-colour shader's colour from
// the first one, and with the texture coordinate there it tints by the coordinate instead.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_view;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    v_color = a_color;
    v_texCoord = a_texCoord;
    gl_Position = vec4(a_position * u_view.xy + u_view.zw, 0.0, 1.0);
}
)";

// Texture coordinates need high precision where it exists: at mediump a 1024-texel-wide image
// would pick the neighbouring texel near its right edge.
const char* const kFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    // Texels and the tint are premultiplied (the tint by its opacity, on the CPU).
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// The same, with a discard no fragment takes (no colour is negative): llvmpipe's fast path does
// not take shaders that may discard.
const char* const kExactFragmentShader = R"(
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    if (c.a < 0.0) discard;
    gl_FragColor = c;
}
)";

// Blend factors are given for straight alpha; texels and tint are premultiplied, so a source
// weighted by its alpha is already that. The software renderer treats any factor it does not
// know as source alpha; so do we, which also keeps an odd value from a particle file from
// raising a GL error.
GLenum sourceFactor(int gl) {
    switch (gl) {
        case BlendFunc::kZero: return GL_ZERO;
        case BlendFunc::kOneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        default: return GL_ONE;  // source alpha, and one (alike once premultiplied)
    }
}
GLenum destinationFactor(int gl) {
    switch (gl) {
        case BlendFunc::kZero: return GL_ZERO;
        case BlendFunc::kOne: return GL_ONE;
        case BlendFunc::kOneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        default: return GL_SRC_ALPHA;
    }
}

// Straight RGBA to premultiplied, rounded as the software renderer rounds; to BGRA order with
// `bgra`.
void premultiply(std::uint8_t* p, std::size_t count, bool bgra) {
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        if (bgra) std::swap(p[0], p[2]);
        const unsigned a = p[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            const unsigned t = p[c] * a + 128;
            p[c] = std::uint8_t((t + (t >> 8)) >> 8);
        }
    }
}

// Desktop GL's version string starts with the version number; GL ES's with "OpenGL ES", WebGL's
// with "WebGL".
bool isDesktopGL(const GLubyte* version) { return version && *version >= '0' && *version <= '9'; }

// GL_BGRA (desktop GL 1.2 and later; the same number as GL ES's GL_BGRA_EXT).
constexpr GLenum kBgra = 0x80E1;

}  // namespace

struct GLRenderer::Token {};

namespace {

// A texture's place on the GPU; a texture of its own is deleted with the texture while the
// renderer that made it lives (atlas pages belong to the renderer).
struct GLTextureHandle {
    std::weak_ptr<void> owner;
    const void* ownerAddress = nullptr;
    GLTextureSlot slot;
    bool ownsTexture = false;
    PFNGLDELETETEXTURESPROC deleteTextures = nullptr;
    std::size_t bytes = 0;                    // of a texture of its own
    std::weak_ptr<std::size_t> ownBytes;      // the renderer's count of those
    std::weak_ptr<std::uint64_t> texturesGone;  // the renderer's count of deleted ones
    // A texture of its own sent in bands between frames: its premultiplied texels until the
    // last of its rows is sent.
    std::vector<std::uint8_t> pending;
    int width = 0, height = 0, rowsSent = 0;
    ~GLTextureHandle() {
        if (ownsTexture && !owner.expired() && deleteTextures) deleteTextures(1, &slot.id);
        if (auto gone = texturesGone.lock(); gone && ownsTexture) ++*gone;
        if (auto count = ownBytes.lock()) *count -= std::min(*count, bytes);
    }
};

}  // namespace

GLRenderer::GLRenderer(GLProcLoader loader)
    : token_(std::make_shared<Token>()),
      ownBytes_(std::make_shared<std::size_t>(0)),
      texturesGone_(std::make_shared<std::uint64_t>(0)) {
    std::string missing;
    if (!gl_.load(loader, missing)) {
        error_ = "GL entry point missing: " + missing;
        return;
    }
    if (!build()) {
        if (error_.empty()) error_ = "GL set-up failed";
    }
}

GLRenderer::~GLRenderer() {
    if (!ok()) return;
    // Handles of textures that outlive us must not touch a context that may be gone.
    token_.reset();
    for (const AtlasPage& page : pages_) gl_.deleteTextures(1, &page.id);
    gl_.deleteBuffers(1, &vertexBuffer_);
    gl_.deleteBuffers(1, &indexBuffer_);
    gl_.deleteBuffers(1, &stillBuffer_);
    stillLayer_.release();
    gl_.deleteProgram(program_);
    if (exactProgram_) gl_.deleteProgram(exactProgram_);
}

bool GLRenderer::build() {
    auto compile = [&](GLenum kind, const char* source) -> GLuint {
        const GLuint shader = gl_.createShader(kind);
        gl_.shaderSource(shader, 1, &source, nullptr);
        gl_.compileShader(shader);
        GLint okFlag = 0;
        gl_.getShaderiv(shader, GL_COMPILE_STATUS, &okFlag);
        if (!okFlag) {
            char text[1024] = {};
            gl_.getShaderInfoLog(shader, sizeof text - 1, nullptr, text);
            error_ = std::string("GL shader does not compile: ") + text;
            gl_.deleteShader(shader);
            return 0;
        }
        return shader;
    };
    // A program of the shared vertex shader and `fragment`; 0 (and error_ set) when it fails.
    auto link = [&](const char* fragment) -> GLuint {
        const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment) : 0;
        if (!vs || !fs) {
            if (vs) gl_.deleteShader(vs);
            return 0;
        }
        const GLuint program = gl_.createProgram();
        gl_.attachShader(program, vs);
        gl_.attachShader(program, fs);
        gl_.bindAttribLocation(program, kPosition, "a_position");
        gl_.bindAttribLocation(program, kTexCoord, "a_texCoord");
        gl_.bindAttribLocation(program, kColor, "a_color");
        gl_.linkProgram(program);
        gl_.deleteShader(vs);
        gl_.deleteShader(fs);
        GLint linked = 0;
        gl_.getProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            char text[1024] = {};
            gl_.getProgramInfoLog(program, sizeof text - 1, nullptr, text);
            error_ = std::string("GL program does not link: ") + text;
            gl_.deleteProgram(program);
            return 0;
        }
        gl_.useProgram(program);
        gl_.uniform1i(gl_.getUniformLocation(program, "u_texture"), 0);
        return program;
    };
    // On desktop GL, texels go up in BGRA order: llvmpipe draws axis-aligned rectangles of such
    // textures through its fast path, at less than half the cost a pixel (a GPU driver takes either
    // order). WebGL 1 has no BGRA, and llvmpipe's GL ES front end has no such path: RGBA there.
    const GLubyte* version = gl_.getString(GL_VERSION);
    texelFormat_ = isDesktopGL(version) ? kBgra : GL_RGBA;
    // Desktop GL before 3.0 has framebuffer objects only as an extension, and a GLX lookup hands
    // out an address for any name: without the extension, the still layer stays off.
    if (isDesktopGL(version) && *version < '3') {
        const GLubyte* extensions = gl_.getString(GL_EXTENSIONS);
        if (!extensions || !std::strstr(reinterpret_cast<const char*>(extensions), "GL_ARB_framebuffer_object"))
            stillLayer_.refuse();
    }
    program_ = link(kFragmentShader);
    if (!program_) return false;
    viewLocation_ = gl_.getUniformLocation(program_, "u_view");
    // That path rounds other blends than alpha over (an additive particle) up to 4 levels away
    // from what the software renderer draws: those runs take a program it does not take.
    if (texelFormat_ == kBgra) {
        exactProgram_ = link(kExactFragmentShader);
        if (!exactProgram_) return false;
        exactViewLocation_ = gl_.getUniformLocation(exactProgram_, "u_view");
    }

    // Every quad is two triangles (bottom-left, bottom-right, top-left) and (top-left,
    // bottom-right, top-right); the index pattern never changes.
    std::vector<GLushort> indices(kMaxQuadsPerDraw * 6);
    for (std::size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        const auto base = GLushort(q * 4);
        const GLushort pattern[6] = {base, GLushort(base + 1), GLushort(base + 2),
                                     GLushort(base + 2), GLushort(base + 1), GLushort(base + 3)};
        std::memcpy(&indices[q * 6], pattern, sizeof pattern);
    }
    gl_.genBuffers(1, &indexBuffer_);
    gl_.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    gl_.bufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)),
                   indices.data(), GL_STATIC_DRAW);
    gl_.genBuffers(1, &vertexBuffer_);
    gl_.genBuffers(1, &stillBuffer_);
    if (const GLenum e = gl_.getError(); e != GL_NO_ERROR) {
        error_ = "GL error during set-up: " + std::to_string(e);
        return false;
    }
    return true;
}

std::size_t GLRenderer::textureBytes() const {
    return pages_.size() * std::size_t(kPageSide) * kPageSide * 4 + *ownBytes_ + stillLayer_.bytes();
}

std::string GLRenderer::describe() const {
    if (!ok()) return error_;
    auto text = [&](GLenum what) {
        const GLubyte* s = gl_.getString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_VERSION) + " (" + text(GL_RENDERER) + ")";
}

void GLRenderer::begin(Size window, int frameW, int frameH) {
    inFrame_ = ok();
    window_ = {std::max(1.0f, window.width), std::max(1.0f, window.height)};
    frameW_ = std::max(1, frameW);
    frameH_ = std::max(1, frameH);
    scaleX_ = float(frameW_) / window_.width;
    scaleY_ = float(frameH_) / window_.height;
    clips_.assign(1, {0, 0, frameW_, frameH_});
    vertices_.clear();
    batches_.clear();
    covered_.clear();
    stats_ = {};
}

GLRenderer::PixelRect GLRenderer::toPixels(const Rect& r) const {
    // Rounded exactly as the software renderer rounds, so both clip the same pixels.
    PixelRect p;
    p.x0 = int(std::floor(r.minX() * scaleX_ + 0.5f));
    p.x1 = int(std::floor(r.maxX() * scaleX_ + 0.5f));
    p.y0 = int(std::floor((window_.height - r.maxY()) * scaleY_ + 0.5f));
    p.y1 = int(std::floor((window_.height - r.minY()) * scaleY_ + 0.5f));
    return p;
}

void GLRenderer::pushClip(const Rect& windowRect) {
    if (!inFrame_) return;
    PixelRect p = toPixels(windowRect);
    const PixelRect& c = clips_.back();
    p = {std::max(p.x0, c.x0), std::max(p.y0, c.y0), std::min(p.x1, c.x1), std::min(p.y1, c.y1)};
    clips_.push_back(p);
}

void GLRenderer::popClip() {
    if (clips_.size() > 1) clips_.pop_back();
}

void GLRenderer::drawQuad(const Quad& given) {
    if (!inFrame_) return;
    // Art drawn far below its size samples a smaller copy of itself.
    const Quad quad = atDrawnSize(given, scaleX_, scaleY_);
    const Texture* tex = quad.texture;
    if (!tex || tex->width() <= 0 || tex->height() <= 0) {
        ++stats_.culled;
        return;
    }
    // Off-window and clipped-away quads cost nothing further; a NaN corner fails every
    // comparison below and is culled too.
    const PixelRect& clip = clips_.back();
    float minx = quad.corners[0].pos.x, maxx = minx, miny = quad.corners[0].pos.y, maxy = miny;
    for (const QuadVertex& c : quad.corners) {
        minx = std::min(minx, c.pos.x);
        maxx = std::max(maxx, c.pos.x);
        miny = std::min(miny, c.pos.y);
        maxy = std::max(maxy, c.pos.y);
    }
    const float px0 = minx * scaleX_, px1 = maxx * scaleX_;
    const float py0 = (window_.height - maxy) * scaleY_, py1 = (window_.height - miny) * scaleY_;
    if (!(px1 > float(clip.x0) && px0 < float(clip.x1) && py1 > float(clip.y0) && py0 < float(clip.y1)) ||
        clip.x0 >= clip.x1 || clip.y0 >= clip.y1) {
        ++stats_.culled;
        return;
    }
    const Vec2 e = quad.corners[1].pos - quad.corners[0].pos;
    const Vec2 f = quad.corners[2].pos - quad.corners[0].pos;
    const float det = e.x * f.y - e.y * f.x;
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) {
        ++stats_.culled;
        return;
    }

    const GLTextureSlot slot = slotFor(*tex);
    // The tint premultiplied by the opacity, as the texels are; rounded as the software
    // renderer rounds.
    auto times = [](int x, int y) {
        const int t = x * y + 128;
        return std::uint8_t((t + (t >> 8)) >> 8);
    };
    const Color4B c{times(quad.color.r, quad.color.a), times(quad.color.g, quad.color.a),
                    times(quad.color.b, quad.color.a), quad.color.a};
    // Only the texture's visible rectangles are drawn: each is the part of the parallelogram
    // P(s, t) = c0 + s·(c1 − c0) + t·(c2 − c0) whose texels lie in it. Neighbours compute their
    // shared corners from the same numbers, so they meet without gaps.
    const QuadVertex& c0 = quad.corners[0];
    const Vec2 ps = quad.corners[1].pos - c0.pos, pt = quad.corners[2].pos - c0.pos;
    const float uS = quad.corners[1].u - c0.u, vT = quad.corners[2].v - c0.v;
    const int tw = tex->width(), th = tex->height();
    auto range = [](int first, int count, int side, float from, float span, float& lo, float& hi) {
        if (span == 0) {
            const float at = from * float(side);
            lo = 0;
            hi = at >= float(first) && at < float(first + count) ? 1.0f : 0.0f;
            return;
        }
        float a = (float(first) / float(side) - from) / span;
        float b = (float(first + count) / float(side) - from) / span;
        if (a > b) std::swap(a, b);
        lo = std::max(a, 0.0f);
        hi = std::min(b, 1.0f);
    };
    const BlendFunc blend =
        slot.opaque && quad.color.a == 255 && quad.blend == BlendFunc::alpha() ? kNoBlending : quad.blend;
    // An opaque picture over the whole frame hides whatever was drawn before it (a tool's ghost
    // kept under the backdrop), which would only cost time, and keep those quads from looking
    // alike frame after frame.
    bool insideTexture = true;
    for (const QuadVertex& k : quad.corners) insideTexture = insideTexture && k.u >= 0 && k.u <= 1 && k.v >= 0 && k.v <= 1;
    if (blend == kNoBlending && insideTexture && !isTurned(quad) && clip == PixelRect{0, 0, frameW_, frameH_} &&
        px0 <= 0 && py0 <= 0 && px1 >= float(frameW_) && py1 >= float(frameH_)) {
        const std::size_t hidden = vertices_.size() / 4;
        stats_.quads -= hidden;
        stats_.culled += hidden;
        stats_.pixels = 0;
        vertices_.clear();
        batches_.clear();
        covered_.clear();
    }
    // A turned quad draws the trapezoid of a rectangle the quad shows whole; the corners go in
    // the same order as a rectangle's (the two on its top edge, then the two on its bottom edge).
    const std::vector<TexelSlant>& slants = tex->visibleSlants();
    const bool leanIn = !slants.empty() && uS != 0 && vT != 0 && isTurned(quad);
    auto emit = [&](const TexelRect& rect, const TexelSlant* slant, BlendFunc mode) {
        float s0, s1, t0, t1;
        range(rect.x, rect.w, tw, c0.u, uS, s0, s1);
        range(rect.y, rect.h, th, c0.v, vT, t0, t1);
        if (!(s0 < s1) || !(t0 < t1)) return;
        // Texel corners of what is drawn: the rectangle, or its trapezoid where the quad shows
        // all of the rectangle.
        float cu[4] = {float(rect.x), float(rect.x + rect.w), float(rect.x), float(rect.x + rect.w)};
        const float cv[4] = {float(rect.y), float(rect.y), float(rect.y + rect.h), float(rect.y + rect.h)};
        auto param = [](float texel, int side, float from, float span) { return (texel / float(side) - from) / span; };
        bool trapezoid = false;
        if (slant) {
            trapezoid = true;
            for (int k = 0; k < 4; ++k) {
                const float s = param(cu[k], tw, c0.u, uS), t = param(cv[k], th, c0.v, vT);
                trapezoid = trapezoid && s >= 0 && s <= 1 && t >= 0 && t <= 1;
            }
            if (trapezoid) {
                cu[0] = float(slant->leftTop);
                cu[1] = float(slant->rightTop);
                cu[2] = float(slant->leftBottom);
                cu[3] = float(slant->rightBottom);
            }
        }
        Batch* last = batches_.empty() ? nullptr : &batches_.back();
        if (!last || last->textureId != slot.id || !(last->blend == mode) || !(last->clip == clip) ||
            last->quadCount >= kMaxQuadsPerDraw) {
            batches_.push_back({slot.id, mode, clip, vertices_.size() / 4, 0});
            last = &batches_.back();
        }
        ++last->quadCount;
        ++stats_.quads;
        if (trapezoid) {
            Vec2 p[4];
            for (int k = 0; k < 4; ++k) {
                const float u = cu[k] / float(tw), v = cv[k] / float(th);
                p[k] = c0.pos + ps * ((u - c0.u) / uS) + pt * ((v - c0.v) / vT);
                vertices_.push_back({p[k].x, p[k].y, slot.u0 + u * slot.su, slot.v0 + v * slot.sv, c.r, c.g, c.b, c.a});
            }
            stats_.pixels += clippedArea({p[0], p[1], p[3], p[2]}, clip);
            covered_.push_back(stats_.pixels);
            return;
        }
        stats_.pixels += clippedArea({c0.pos + ps * s0 + pt * t0, c0.pos + ps * s1 + pt * t0,
                                      c0.pos + ps * s1 + pt * t1, c0.pos + ps * s0 + pt * t1}, clip);
        covered_.push_back(stats_.pixels);
        // Bottom-left, bottom-right, top-left, top-right, as the quad's own corners.
        for (const float t : {t0, t1})
            for (const float s : {s0, s1}) {
                const Vec2 p = c0.pos + ps * s + pt * t;
                const float u = c0.u + uS * s, v = c0.v + vT * t;
                vertices_.push_back({p.x, p.y, slot.u0 + u * slot.su, slot.v0 + v * slot.sv, c.r, c.g, c.b, c.a});
            }
    };
    const std::vector<TexelRect>& rects = tex->visibleRects();
    for (std::size_t i = 0; i < rects.size(); ++i) emit(rects[i], leanIn ? &slants[i] : nullptr, blend);
}

double GLRenderer::clippedArea(const std::array<Vec2, 4>& corners, const PixelRect& clip) const {
    // The parallelogram in frame pixels, cut by each side of the clip in turn.
    std::vector<Vec2> poly, next;
    for (const Vec2 c : corners) poly.push_back({c.x * scaleX_, (window_.height - c.y) * scaleY_});
    auto cut = [&](auto inside, auto cross) {
        next.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
            if (inside(a)) next.push_back(a);
            if (inside(a) != inside(b)) next.push_back(cross(a, b));
        }
        poly.swap(next);
    };
    auto atX = [](float x) {
        return [x](Vec2 a, Vec2 b) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](float y) {
        return [y](Vec2 a, Vec2 b) { return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    const float x0 = float(clip.x0), x1 = float(clip.x1), y0 = float(clip.y0), y1 = float(clip.y1);
    cut([&](Vec2 p) { return p.x >= x0; }, atX(x0));
    cut([&](Vec2 p) { return p.x <= x1; }, atX(x1));
    cut([&](Vec2 p) { return p.y >= y0; }, atY(y0));
    cut([&](Vec2 p) { return p.y <= y1; }, atY(y1));
    double twice = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        twice += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    return std::fabs(twice) / 2;
}

unsigned GLRenderer::newTexture(int w, int h, const void* rgba) {
    GLuint id = 0;
    gl_.genTextures(1, &id);
    gl_.bindTexture(GL_TEXTURE_2D, id);
    // Sampled as the software renderer samples; clamped edges, as WebGL 1 requires of images
    // whose sides are not powers of two.
    const GLint filter = kLinearFiltering ? GL_LINEAR : GL_NEAREST;
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row 0 of the image lands at t = 0, so v = 0 at the image's top row needs no flip.
    gl_.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, texelFormat_, GL_UNSIGNED_BYTE, rgba);
    return id;
}

bool GLRenderer::placeInAtlas(int w, int h, GLTextureSlot& slot, int& x, int& y) {
    if (w > kMaxAtlasSide + 2 || h > kMaxAtlasSide + 2) return false;
    AtlasPage* page = pages_.empty() ? nullptr : &pages_.back();
    if (page && page->cursorX + w > kPageSide) {
        page->shelfY += page->shelfH;
        page->cursorX = page->shelfH = 0;
    }
    if (!page || page->shelfY + h > kPageSide) {
        // Cleared once, so nothing undefined lies between the images.
        const std::vector<std::uint8_t> clear(std::size_t(kPageSide) * kPageSide * 4, 0);
        pages_.push_back({newTexture(kPageSide, kPageSide, clear.data())});
        page = &pages_.back();
    }
    x = page->cursorX;
    y = page->shelfY;
    page->cursorX += w;
    page->shelfH = std::max(page->shelfH, h);
    slot.id = page->id;
    return true;
}

bool GLRenderer::upload(const Texture& texture, std::size_t bytes) {
    if (!ok()) return true;
    slotFor(texture, bytes);
    const auto* handle = static_cast<const GLTextureHandle*>(texture.rendererData.get());
    return !handle || handle->pending.empty();
}

GLTextureSlot GLRenderer::slotFor(const Texture& texture, std::size_t bandBytes) {
    // The next band of a texture sent in bands (everything left when bandBytes is 0); once the
    // last row is sent its texels go.
    auto sendRows = [&](GLTextureHandle& h) {
        const std::size_t row = std::size_t(h.width) * 4;
        const int left = h.height - h.rowsSent;
        const int n = bandBytes > 0 ? int(std::clamp<std::size_t>(bandBytes / row, 1, std::size_t(left))) : left;
        gl_.bindTexture(GL_TEXTURE_2D, h.slot.id);
        gl_.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl_.texSubImage2D(GL_TEXTURE_2D, 0, 0, h.rowsSent, h.width, n, texelFormat_, GL_UNSIGNED_BYTE,
                          h.pending.data() + std::size_t(h.rowsSent) * row);
        h.rowsSent += n;
        if (h.rowsSent >= h.height) std::vector<std::uint8_t>().swap(h.pending);
    };
    auto* handle = static_cast<GLTextureHandle*>(texture.rendererData.get());
    if (handle && handle->ownerAddress == this && !handle->owner.expired()) {
        if (!handle->pending.empty()) sendRows(*handle);
        return handle->slot;
    }

    auto fresh = std::make_shared<GLTextureHandle>();
    fresh->owner = std::static_pointer_cast<void>(token_);
    fresh->ownerAddress = this;
    fresh->deleteTextures = gl_.deleteTextures;
    // Only the kept box goes to the GPU; slot coordinates still address the whole image.
    const TexelRect box = texture.box();
    const int w = std::max(1, box.w), h = std::max(1, box.h);
    const std::size_t count = std::size_t(w) * std::size_t(h);
    // Premultiplied in place in a copy of our own: the texture's, handed over when it is let go
    // after the upload anyway (its file gives it back), so a big picture is not copied again.
    std::vector<std::uint8_t> texels;
    if (!box.empty()) texels = releaseUploaded_ ? texture.takePixels() : texture.pixels();
    texels.resize(count * 4, 0);
    const float iw = float(texture.width()), ih = float(texture.height());
    if (box.area() >= kMinUnblendedTexels && box == TexelRect{0, 0, texture.width(), texture.height()}) {
        bool opaque = true;
        for (std::size_t i = 3; opaque && i < texels.size(); i += 4) opaque = texels[i] == 255;
        fresh->slot.opaque = opaque;
    }
    premultiply(texels.data(), count, texelFormat_ == kBgra);
    int x = 0, y = 0;
    if (placeInAtlas(w + 2, h + 2, fresh->slot, x, y)) {
        // The box, then its edge texels repeated once all round: rows above and below, and the
        // columns left and right with the corners.
        gl_.bindTexture(GL_TEXTURE_2D, fresh->slot.id);
        gl_.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const std::uint8_t* src = texels.data();
        const std::size_t row = std::size_t(w) * 4;
        gl_.texSubImage2D(GL_TEXTURE_2D, 0, x + 1, y + 1, w, h, texelFormat_, GL_UNSIGNED_BYTE, src);
        gl_.texSubImage2D(GL_TEXTURE_2D, 0, x + 1, y, w, 1, texelFormat_, GL_UNSIGNED_BYTE, src);
        gl_.texSubImage2D(GL_TEXTURE_2D, 0, x + 1, y + h + 1, w, 1, texelFormat_, GL_UNSIGNED_BYTE,
                          src + std::size_t(h - 1) * row);
        std::vector<std::uint8_t> column(std::size_t(h + 2) * 4);
        for (int side = 0; side < 2; ++side) {
            const std::size_t sx = side == 0 ? 0 : std::size_t(w - 1) * 4;
            for (int py = 0; py < h + 2; ++py)
                std::memcpy(&column[std::size_t(py) * 4], src + std::size_t(std::clamp(py - 1, 0, h - 1)) * row + sx, 4);
            gl_.texSubImage2D(GL_TEXTURE_2D, 0, side == 0 ? x : x + w + 1, y, 1, h + 2, texelFormat_,
                              GL_UNSIGNED_BYTE, column.data());
        }
        fresh->slot.u0 = float(x + 1 - box.x) / kPageSide;
        fresh->slot.v0 = float(y + 1 - box.y) / kPageSide;
        fresh->slot.su = iw / kPageSide;
        fresh->slot.sv = ih / kPageSide;
        fresh->bytes = 0;
    } else {
        // Sent in bands when asked to (between frames): one call for a full-screen picture was
        // the longest step of the page's first frames.
        const bool banded = bandBytes > 0 && bandBytes < texels.size();
        fresh->slot.id = newTexture(w, h, banded ? nullptr : texels.data());
        fresh->ownsTexture = true;
        if (banded) {
            fresh->pending = std::move(texels);
            fresh->width = w;
            fresh->height = h;
            sendRows(*fresh);
        }
        fresh->slot.u0 = -float(box.x) / float(w);
        fresh->slot.v0 = -float(box.y) / float(h);
        fresh->slot.su = iw / float(w);
        fresh->slot.sv = ih / float(h);
        fresh->bytes = std::size_t(w) * std::size_t(h) * 4;
        *ownBytes_ += fresh->bytes;
        fresh->ownBytes = ownBytes_;
        fresh->texturesGone = texturesGone_;
    }
    // The GPU holds the pixels now; the file gives them back should the context be lost.
    if (releaseUploaded_) texture.releasePixels();
    ++stats_.uploads;
    const GLTextureSlot slot = fresh->slot;
    texture.rendererData = std::move(fresh);
    return slot;
}

void GLRenderer::end() {
    if (!inFrame_) return;
    inFrame_ = false;
    flush();
    last_ = stats_;
}

void GLRenderer::setPlacement(int x, int y, int surfaceW, int surfaceH, Color4B bars) {
    originX_ = std::max(0, x);
    originY_ = std::max(0, y);
    surfaceW_ = std::max(0, surfaceW);
    surfaceH_ = std::max(0, surfaceH);
    bars_ = bars;
}

void GLRenderer::flush() {
    // Everything a frame relies on is set here, so other GL users in between cannot upset it.
    gl_.disable(GL_SCISSOR_TEST);
    gl_.disable(GL_DEPTH_TEST);
    gl_.disable(GL_CULL_FACE);
    const std::size_t quads = vertices_.size() / 4;
    const float view[4] = {2.0f / window_.width, 2.0f / window_.height, -1.0f, -1.0f};
    if (quads > 0) {
        if (exactProgram_) {
            gl_.useProgram(exactProgram_);
            gl_.uniform4f(exactViewLocation_, view[0], view[1], view[2], view[3]);
        }
        gl_.useProgram(program_);
        gl_.uniform4f(viewLocation_, view[0], view[1], view[2], view[3]);
        gl_.activeTexture(GL_TEXTURE0);
        gl_.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        gl_.bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        gl_.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                       GL_STREAM_DRAW);
        gl_.enableVertexAttribArray(kPosition);
        gl_.enableVertexAttribArray(kTexCoord);
        gl_.enableVertexAttribArray(kColor);
    }
    // Drawn into its own framebuffer first, if it is drawn anew, so the frame's is only bound once.
    const std::size_t still = useStillLayer();

    if (surfaceW_ > 0 && surfaceH_ > 0) {
        gl_.viewport(0, 0, surfaceW_, surfaceH_);
        gl_.clearColor(float(bars_.r) / 255.0f, float(bars_.g) / 255.0f, float(bars_.b) / 255.0f, 1.0f);
        gl_.clear(GL_COLOR_BUFFER_BIT);
        // Only the frame gets the frame's clear colour.
        gl_.enable(GL_SCISSOR_TEST);
        gl_.scissor(glX(), glY(), frameW_, frameH_);
    }
    gl_.viewport(glX(), glY(), frameW_, frameH_);
    gl_.clearColor(float(clear_.r) / 255.0f, float(clear_.g) / 255.0f, float(clear_.b) / 255.0f, 1.0f);
    gl_.clear(GL_COLOR_BUFFER_BIT);
    gl_.disable(GL_SCISSOR_TEST);
    if (still > 0) copyStillLayer();
    drawRuns(still, quads, glX(), glY());
    stats_.stillQuads = still;

    // The next frame compares itself with this one.
    std::swap(previous_.vertices, vertices_);
    std::swap(previous_.batches, batches_);
    previous_.window = window_;
    previous_.frameW = frameW_;
    previous_.frameH = frameH_;
    previous_.clear = clear_;
    previous_.texturesGone = *texturesGone_;
}

void GLRenderer::drawRuns(std::size_t from, std::size_t to, int originX, int originY) {
    if (from >= to) return;
    const PixelRect full{0, 0, frameW_, frameH_};
    bool scissorOn = false;
    GLuint bound = 0, used = 0;
    bool blendSet = false;
    BlendFunc blend;
    gl_.enable(GL_BLEND);
    for (const Batch& b : batches_) {
        const std::size_t first = std::max(b.firstQuad, from), last = std::min(b.firstQuad + b.quadCount, to);
        if (first >= last) continue;
        const GLuint id = b.textureId;
        if (id != bound) {
            gl_.bindTexture(GL_TEXTURE_2D, id);
            bound = id;
            ++stats_.textureSwitches;
        }
        const GLuint program =
            exactProgram_ && !(b.blend == kNoBlending) && !(b.blend == BlendFunc::alpha()) ? exactProgram_ : program_;
        if (program != used) {
            gl_.useProgram(program);
            used = program;
        }
        if (!blendSet || !(b.blend == blend)) {
            if (b.blend == kNoBlending) gl_.disable(GL_BLEND);
            else if (!blendSet || blend == kNoBlending) gl_.enable(GL_BLEND);
            // The frame's own alpha stays opaque (as the software renderer's does), whatever
            // the colour factors, so a compositor never sees through the window.
            gl_.blendFuncSeparate(sourceFactor(b.blend.src), destinationFactor(b.blend.dst), GL_ONE,
                                  GL_ONE_MINUS_SRC_ALPHA);
            blend = b.blend;
            blendSet = true;
        }
        if (b.clip == full) {
            if (scissorOn) gl_.disable(GL_SCISSOR_TEST);
            scissorOn = false;
        } else {
            if (!scissorOn) gl_.enable(GL_SCISSOR_TEST);
            scissorOn = true;
            // GL counts scissor rows from the bottom of the frame.
            gl_.scissor(originX + b.clip.x0, originY + frameH_ - b.clip.y1, b.clip.x1 - b.clip.x0,
                        b.clip.y1 - b.clip.y0);
        }
        // ES 2 has no base vertex: point the attributes at the run's first vertex instead.
        const std::size_t base = first * 4 * sizeof(Vertex);
        auto at = [&](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
        gl_.vertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
        gl_.vertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
        gl_.vertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), at(offsetof(Vertex, r)));
        gl_.drawElements(GL_TRIANGLES, GLsizei((last - first) * 6), GL_UNSIGNED_SHORT, nullptr);
        ++stats_.drawCalls;
    }
    if (scissorOn) gl_.disable(GL_SCISSOR_TEST);
}

void GLRenderer::setStillLayer(bool on) {
    stillLayerOn_ = on;
    if (on) return;
    stillLayer_.release();
    keptQuads_ = 0;
}

std::size_t GLRenderer::leadingQuadsAlike(const FrameRecord& other) const {
    if (!(other.window == window_) || other.frameW != frameW_ || other.frameH != frameH_ ||
        !(other.clear == clear_) || other.texturesGone != *texturesGone_)
        return 0;
    std::size_t alike = 0;
    for (std::size_t k = 0; k < std::min(batches_.size(), other.batches.size()); ++k) {
        const Batch& a = batches_[k];
        const Batch& b = other.batches[k];
        if (a.textureId != b.textureId || !(a.blend == b.blend) || !(a.clip == b.clip) || a.firstQuad != b.firstQuad)
            break;
        const std::size_t n = std::min(a.quadCount, b.quadCount);
        const Vertex* x = &vertices_[a.firstQuad * 4];
        const Vertex* y = &other.vertices[b.firstQuad * 4];
        std::size_t q = 0;
        while (q < n && std::memcmp(x + q * 4, y + q * 4, 4 * sizeof(Vertex)) == 0) ++q;
        alike += q;
        if (q < n || a.quadCount != b.quadCount) break;
    }
    return alike;
}

std::size_t GLRenderer::useStillLayer() {
    if (!stillLayerOn_ || !stillLayer_.usable() || batches_.empty()) return 0;
    const double screen = double(frameW_) * double(frameH_);
    const std::size_t held = keptQuads_ > 0 && leadingQuadsAlike(kept_) >= keptQuads_ ? keptQuads_ : 0;
    const std::size_t alike = leadingQuadsAlike(previous_);
    // The copy costs about a screen of the cheapest drawing, and drawing the layer anew that
    // again: only a layer that saves more is worth it, and is drawn again only for a good deal
    // more than it holds.
    if (held > 0 ? covered(alike) - covered(held) < kStillLayerGrowth * screen
                 : covered(alike) < kStillLayerLeast * screen) {
        if (held == 0) keptQuads_ = 0;
        return held;
    }
    if (!stillLayer_.bindForDrawing(frameW_, frameH_, texelFormat_)) {
        keptQuads_ = 0;
        return 0;
    }
    gl_.viewport(0, 0, frameW_, frameH_);
    gl_.clearColor(float(clear_.r) / 255.0f, float(clear_.g) / 255.0f, float(clear_.b) / 255.0f, 1.0f);
    gl_.clear(GL_COLOR_BUFFER_BIT);
    drawRuns(0, alike, 0, 0);
    stillLayer_.unbind();
    kept_.vertices = vertices_;
    kept_.batches = batches_;
    kept_.window = window_;
    kept_.frameW = frameW_;
    kept_.frameH = frameH_;
    kept_.clear = clear_;
    kept_.texturesGone = *texturesGone_;
    keptQuads_ = alike;
    stats_.stillLayerMade = true;
    return alike;
}

void GLRenderer::copyStillLayer() {
    // The whole window, a texel a pixel, without blending; the layer's row 0 is the frame's
    // bottom row, as GL drew it.
    const float w = window_.width, h = window_.height;
    const Vertex corners[4] = {{0, 0, 0, 0, 255, 255, 255, 255},
                               {w, 0, 1, 0, 255, 255, 255, 255},
                               {0, h, 0, 1, 255, 255, 255, 255},
                               {w, h, 1, 1, 255, 255, 255, 255}};
    gl_.bindBuffer(GL_ARRAY_BUFFER, stillBuffer_);
    gl_.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof corners), corners, GL_STREAM_DRAW);
    gl_.useProgram(program_);
    gl_.disable(GL_BLEND);
    gl_.bindTexture(GL_TEXTURE_2D, stillLayer_.texture());
    ++stats_.textureSwitches;
    gl_.vertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, x)));
    gl_.vertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, u)));
    gl_.vertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, r)));
    gl_.drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    ++stats_.drawCalls;
    gl_.bindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
}

std::vector<std::uint8_t> GLRenderer::readPixels() const {
    std::vector<std::uint8_t> out;
    if (!ok() || frameW_ <= 0 || frameH_ <= 0) return out;
    const std::size_t row = std::size_t(frameW_) * 4;
    std::vector<std::uint8_t> flipped(row * std::size_t(frameH_));
    gl_.pixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.readPixels(glX(), glY(), frameW_, frameH_, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    out.resize(flipped.size());
    // GL's first row is the bottom one.
    for (int y = 0; y < frameH_; ++y)
        std::memcpy(&out[std::size_t(y) * row], &flipped[std::size_t(frameH_ - 1 - y) * row], row);
    return out;
}

}  // namespace tiplow
