// CPU rasteriser of textured, tinted, blended affine quads into an RGBA frame.
#include "engine/render/software/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Texture.h"
#include "engine/render/TextureLevel.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <fstream>

namespace tiplow {

namespace {

// x·y / 255, rounded, for 0..255 operands.
inline int mul255(int x, int y) {
    const int t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Blend factor of a GL blend constant for source alpha `a` (0..255), as 0..255. Factors are
// given for straight alpha and the source is premultiplied, so source alpha on the source (and
// any factor we do not know) is one; one stays one.
inline int sourceFactor(int gl, int a) {
    switch (gl) {
        case BlendFunc::kZero: return 0;
        case BlendFunc::kOneMinusSrcAlpha: return 255 - a;
        default: return 255;
    }
}
inline int destinationFactor(int gl, int a) {
    switch (gl) {
        case BlendFunc::kZero: return 0;
        case BlendFunc::kOne: return 255;
        case BlendFunc::kSrcAlpha: return a;
        case BlendFunc::kOneMinusSrcAlpha: return 255 - a;
        default: return a;
    }
}

struct Premultiplied {
    int r = 0, g = 0, b = 0, a = 0;
};

inline Premultiplied premultiplied(const std::uint8_t* t) {
    const int a = t[3];
    if (a == 255) return {t[0], t[1], t[2], 255};
    return {mul255(t[0], a), mul255(t[1], a), mul255(t[2], a), a};
}

}  // namespace

void SoftwareRenderer::begin(Size window, int frameW, int frameH) {
    width_ = std::max(1, frameW);
    height_ = std::max(1, frameH);
    scaleX_ = float(width_) / std::max(1.0f, window.width);
    scaleY_ = float(height_) / std::max(1.0f, window.height);
    windowH_ = window.height;
    const std::size_t count = std::size_t(width_) * std::size_t(height_);
    pixels_.resize(count * 4);
    const std::uint8_t first[4] = {clear_.r, clear_.g, clear_.b, 255};
    std::memcpy(pixels_.data(), first, 4);
    // Doubling copies fill the frame in log2(pixels) memcpy calls.
    for (std::size_t done = 1; done < count;) {
        const std::size_t n = std::min(done, count - done);
        std::memcpy(pixels_.data() + done * 4, pixels_.data(), n * 4);
        done += n;
    }
    clips_.assign(1, {0, 0, width_, height_});
    quads_ = 0;
}

SoftwareRenderer::PixelRect SoftwareRenderer::toPixels(const Rect& r) const {
    PixelRect p;
    p.x0 = int(std::floor(r.minX() * scaleX_ + 0.5f));
    p.x1 = int(std::floor(r.maxX() * scaleX_ + 0.5f));
    p.y0 = int(std::floor((windowH_ - r.maxY()) * scaleY_ + 0.5f));
    p.y1 = int(std::floor((windowH_ - r.minY()) * scaleY_ + 0.5f));
    return p;
}

void SoftwareRenderer::pushClip(const Rect& windowRect) {
    PixelRect p = toPixels(windowRect);
    const PixelRect& c = clips_.back();
    p = {std::max(p.x0, c.x0), std::max(p.y0, c.y0), std::min(p.x1, c.x1), std::min(p.y1, c.y1)};
    clips_.push_back(p);
}

void SoftwareRenderer::popClip() {
    if (clips_.size() > 1) clips_.pop_back();
}

void SoftwareRenderer::drawQuad(const Quad& given) {
    // Art drawn far below its size samples a smaller copy of itself.
    const Quad quad = atDrawnSize(given, scaleX_, scaleY_);
    const Texture* tex = quad.texture;
    if (!tex || tex->width() <= 0 || tex->height() <= 0 || pixels_.empty()) return;

    // Corners in pixel space (y down). The quad is a parallelogram: P(s, t) = O + s·E + t·F,
    // s running along the content's x axis and t up its y axis.
    auto px = [&](Vec2 p) { return Vec2{p.x * scaleX_, (windowH_ - p.y) * scaleY_}; };
    const Vec2 o = px(quad.corners[0].pos);
    const Vec2 e = px(quad.corners[1].pos) - o;
    const Vec2 f = px(quad.corners[2].pos) - o;
    const float det = e.x * f.y - e.y * f.x;
    if (!(std::fabs(det) > 1e-9f) || !std::isfinite(det)) return;
    const float inv = 1.0f / det;

    const PixelRect& clip = clips_.back();
    int qx0 = 0;  // the whole quad's first column: s and t of every pixel are reckoned from it
    {
        float minx = o.x, maxx = o.x, miny = o.y, maxy = o.y;
        for (const Vec2 c : {o + e, o + f, o + e + f}) {
            minx = std::min(minx, c.x);
            maxx = std::max(maxx, c.x);
            miny = std::min(miny, c.y);
            maxy = std::max(maxy, c.y);
        }
        qx0 = std::max(clip.x0, int(std::floor(minx)));
        if (qx0 >= std::min(clip.x1, int(std::ceil(maxx))) ||
            std::max(clip.y0, int(std::floor(miny))) >= std::min(clip.y1, int(std::ceil(maxy))))
            return;
    }
    ++quads_;

    // s and t are linear in the pixel centre: s = (dx·f.y − dy·f.x)/det, t = (e.x·dy − e.y·dx)/det.
    const float dsdx = f.y * inv, dsdy = -f.x * inv;
    const float dtdx = -e.y * inv, dtdy = e.x * inv;

    const float u0 = quad.corners[0].u, u1 = quad.corners[1].u;
    const float vBottom = quad.corners[0].v, vTop = quad.corners[2].v;
    const int tw = tex->width(), th = tex->height();
    const TexelRect box = tex->box();
    const std::uint8_t* texels = tex->pixels().data();
    const int tr = quad.color.r, tg = quad.color.g, tb = quad.color.b, ta = quad.color.a;
    const int srcGl = quad.blend.src, dstGl = quad.blend.dst;

    // Texel coordinates are linear in the pixel too: U = (u0 + (u1 − u0)·s)·width, likewise V.
    const float du = (u1 - u0) * float(tw), dv = (vTop - vBottom) * float(th);
    const bool plainAlpha = (srcGl == BlendFunc::kSrcAlpha || srcGl == BlendFunc::kOne) &&
                            dstGl == BlendFunc::kOneMinusSrcAlpha;
    const bool untinted = tr == 255 && tg == 255 && tb == 255;

    // About the parameter range [lo, hi) of s (or t) whose texels lie in [first, first + count)
    // of an axis of `side` texels, where the quad's texture coordinate runs from c0 (at 0) to c1
    // (at 1), widened by a texel: it only bounds the pixels visited. Which rectangle draws a
    // pixel is decided by the texel it samples, so each pixel is drawn at most once, and exactly
    // as the whole image would draw it.
    auto range = [](int first, int count, int side, float c0, float c1, float& lo, float& hi) {
        if (c1 == c0) {
            const float at = c0 * float(side);
            lo = 0;
            hi = at >= float(first) && at < float(first + count) ? 1.0f : 0.0f;
            return;
        }
        float a = (float(first - 1) / float(side) - c0) / (c1 - c0);
        float b = (float(first + count + 1) / float(side) - c0) / (c1 - c0);
        if (a > b) std::swap(a, b);
        lo = std::max(a, 0.0f);
        hi = std::min(b, 1.0f);
    };

    // A texel of the image, premultiplied; clamped to the image's edge as GL clamps, and
    // transparent outside the kept box (where every texel is).
    auto texel = [&](int x, int y) -> Premultiplied {
        x = std::clamp(x, 0, tw - 1) - box.x;
        y = std::clamp(y, 0, th - 1) - box.y;
        if (x < 0 || y < 0 || x >= box.w || y >= box.h) return {};
        return premultiplied(texels + (std::size_t(y) * std::size_t(box.w) + std::size_t(x)) * 4);
    };
    // The image at texel coordinates (u, v): the texel there, or between the four nearest texel
    // centres with weights of 1/256, as GL's fixed-point filtering weighs them.
    auto sample = [&](float u, float v) -> Premultiplied {
        if (!kLinearFiltering) return texel(std::min(tw - 1, int(u)), std::min(th - 1, int(v)));
        const float fu = u - 0.5f, fv = v - 0.5f;
        const float x0f = std::floor(fu), y0f = std::floor(fv);
        const int x0 = int(x0f), y0 = int(y0f);
        const int wx = int((fu - x0f) * 256.0f + 0.5f), wy = int((fv - y0f) * 256.0f + 0.5f);
        if ((wx == 0 || wx == 256) && (wy == 0 || wy == 256)) return texel(x0 + wx / 256, y0 + wy / 256);
        const Premultiplied p00 = texel(x0, y0), p10 = texel(x0 + 1, y0);
        const Premultiplied p01 = texel(x0, y0 + 1), p11 = texel(x0 + 1, y0 + 1);
        const int w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy), w01 = (256 - wx) * wy, w11 = wx * wy;
        auto mix = [&](int Premultiplied::*c) {
            return (p00.*c * w00 + p10.*c * w10 + p01.*c * w01 + p11.*c * w11 + 32768) >> 16;
        };
        return {mix(&Premultiplied::r), mix(&Premultiplied::g), mix(&Premultiplied::b), mix(&Premultiplied::a)};
    };

    // A turned quad draws only the trapezoid of each rectangle it shows whole, as the GL
    // renderer does (whatever lies outside it samples as fully transparent either way).
    const std::vector<TexelSlant>& slants = tex->visibleSlants();
    const bool leanIn = !slants.empty() && isTurned(quad);
    const float uMin = std::min(u0, u1) * float(tw), uMax = std::max(u0, u1) * float(tw);
    const float vMin = std::min(vBottom, vTop) * float(th), vMax = std::max(vBottom, vTop) * float(th);
    const std::vector<TexelRect>& rects = tex->visibleRects();
    for (std::size_t ri = 0; ri < rects.size(); ++ri) {
        const TexelRect& rect = rects[ri];
        const TexelSlant* slant = leanIn && float(rect.x) >= uMin && float(rect.x + rect.w) <= uMax &&
                                          float(rect.y) >= vMin && float(rect.y + rect.h) <= vMax
                                      ? &slants[ri]
                                      : nullptr;
        float sLo, sHi, tLo, tHi;
        range(rect.x, rect.w, tw, u0, u1, sLo, sHi);
        // t runs up the image, from the bottom row (v = vBottom) to the top (v = vTop).
        range(rect.y, rect.h, th, vBottom, vTop, tLo, tHi);
        if (!(sLo < sHi) || !(tLo < tHi)) continue;

        float minx = 1e30f, maxx = -1e30f, miny = 1e30f, maxy = -1e30f;
        for (const float sc : {sLo, sHi})
            for (const float tc : {tLo, tHi}) {
                const Vec2 c = o + e * sc + f * tc;
                minx = std::min(minx, c.x);
                maxx = std::max(maxx, c.x);
                miny = std::min(miny, c.y);
                maxy = std::max(maxy, c.y);
            }
        const int x0 = std::max(clip.x0, int(std::floor(minx)));
        const int x1 = std::min(clip.x1, int(std::ceil(maxx)));
        const int y0 = std::max(clip.y0, int(std::floor(miny)));
        const int y1 = std::min(clip.y1, int(std::ceil(maxy)));
        if (x0 >= x1 || y0 >= y1) continue;

        for (int y = y0; y < y1; ++y) {
            const float dy = float(y) + 0.5f - o.y;
            const float dx0 = float(qx0) + 0.5f - o.x;
            const float sRow = dx0 * dsdx + dy * dsdy;
            const float tRow = dx0 * dtdx + dy * dtdy;
            // Narrow the row to the pixels where s and t are in range (one pixel of margin each
            // side; the loop below still checks every pixel).
            float lo = float(x0 - qx0), hi = float(x1 - qx0);
            auto limit = [&](float start, float slope, float from, float to) {
                if (slope == 0) {
                    if (start < from || start >= to) hi = -1;
                    return;
                }
                float a = (from - start) / slope, b = (to - start) / slope;
                if (a > b) std::swap(a, b);
                lo = std::max(lo, std::floor(a) - 1);
                hi = std::min(hi, std::ceil(b) + 1);
            };
            limit(sRow, dsdx, sLo, sHi);
            limit(tRow, dtdx, tLo, tHi);
            const int rx0 = rect.x - box.x, rx1 = rx0 + rect.w, ry0 = rect.y - box.y, ry1 = ry0 + rect.h;
            if (hi <= lo) continue;
            const int xs = qx0 + int(lo), xe = qx0 + int(hi);
            std::uint8_t* dst = &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(xs)) * 4];
            for (int x = xs; x < xe; ++x, dst += 4) {
                // From the quad's first column, not accumulated: every rectangle of a trimmed
                // image gets the very s and t the whole image would.
                const float sv = sRow + float(x - qx0) * dsdx, tv = tRow + float(x - qx0) * dtdx;
                if (sv < 0 || sv >= 1 || tv < 0 || tv >= 1) continue;
                const float tu = u0 * float(tw) + sv * du, tvx = vBottom * float(th) + tv * dv;
                // The texel the sample falls in decides which rectangle draws the pixel.
                const int tx = std::min(tw - 1, int(tu)) - box.x;
                const int ty = std::min(th - 1, int(tvx)) - box.y;
                if (tx < rx0 || ty < ry0 || tx >= rx1 || ty >= ry1) continue;
                if (slant) {
                    const float f = (tvx - float(rect.y)) / float(rect.h);
                    if (tu < float(slant->leftTop) + float(slant->leftBottom - slant->leftTop) * f ||
                        tu >= float(slant->rightTop) + float(slant->rightBottom - slant->rightTop) * f)
                        continue;
                }
                const Premultiplied p = sample(tu, tvx);
                const int a = ta == 255 ? p.a : mul255(p.a, ta);
                if (a == 0 && dstGl != BlendFunc::kZero) continue;
                int r = p.r, g = p.g, b = p.b;
                if (!untinted) {
                    r = mul255(r, tr);
                    g = mul255(g, tg);
                    b = mul255(b, tb);
                }
                if (ta != 255) {
                    r = mul255(r, ta);
                    g = mul255(g, ta);
                    b = mul255(b, ta);
                }
                if (plainAlpha) {
                    if (a == 255) {
                        dst[0] = std::uint8_t(r);
                        dst[1] = std::uint8_t(g);
                        dst[2] = std::uint8_t(b);
                    } else {
                        const int keep = 255 - a;
                        dst[0] = std::uint8_t(std::min(255, r + mul255(dst[0], keep)));
                        dst[1] = std::uint8_t(std::min(255, g + mul255(dst[1], keep)));
                        dst[2] = std::uint8_t(std::min(255, b + mul255(dst[2], keep)));
                    }
                    continue;
                }
                const int sf = sourceFactor(srcGl, a), df = destinationFactor(dstGl, a);
                dst[0] = std::uint8_t(std::min(255, mul255(r, sf) + mul255(dst[0], df)));
                dst[1] = std::uint8_t(std::min(255, mul255(g, sf) + mul255(dst[1], df)));
                dst[2] = std::uint8_t(std::min(255, mul255(b, sf) + mul255(dst[2], df)));
            }
        }
    }
}

Color4B SoftwareRenderer::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const std::uint8_t* p = &pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool SoftwareRenderer::writePng(const std::string& path) const {
    if (pixels_.empty()) return false;
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    auto write = [](void* ctx, void* data, int size) {
        static_cast<std::ofstream*>(ctx)->write(static_cast<const char*>(data), size);
    };
    const int ok = stbi_write_png_to_func(write, &out, width_, height_, 4, pixels_.data(), width_ * 4);
    return ok != 0 && bool(out);
}

}  // namespace tiplow
