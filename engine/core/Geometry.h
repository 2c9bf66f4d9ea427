// Small value types of 2D geometry: points, sizes, rectangles, colours and affine transforms.
#pragma once

#include <cmath>
#include <cstdint>

namespace tiplow {

// Provides plain values that are copied freely and compared field by field with exact float
// equality. Rect stores one corner and a size and derives its other edges on demand.
// AffineTransform carries points between coordinate spaces: multiplying chains nested spaces,
// inverse() leads back, and applyToRect() turns a Rect into the upright Rect around its image.
// Ranges are not checked, so callers must ask invertible() before they use inverse().
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
    constexpr bool operator==(const Vec2&) const = default;

    // hypot avoids the overflow that squaring large coordinates could cause. From (1, 1) to (4, 5)
    // the distance is 5.
    [[nodiscard]] float distance(Vec2 o) const { return std::hypot(x - o.x, y - o.y); }
    [[nodiscard]] float length() const { return std::hypot(x, y); }
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    [[nodiscard]] constexpr float minX() const { return origin.x; }
    [[nodiscard]] constexpr float minY() const { return origin.y; }
    // The far edges are derived: Rect(10, 20, 30, 40) has maxX 40, maxY 60 and its middle at (25,
    // 40). A negative width puts maxX below minX, and then no point is inside.
    [[nodiscard]] constexpr float maxX() const { return origin.x + size.width; }
    [[nodiscard]] constexpr float maxY() const { return origin.y + size.height; }
    [[nodiscard]] constexpr float midX() const { return origin.x + size.width / 2; }
    [[nodiscard]] constexpr float midY() const { return origin.y + size.height / 2; }

    // Edges count as inside. A NaN point is never inside.
    [[nodiscard]] constexpr bool containsPoint(Vec2 p) const {
        // Comparisons with NaN are false, so the tests must stay in this positive form; negated
        // "outside" tests would let NaN in.
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Touching edges count as intersecting.
    [[nodiscard]] constexpr bool intersectsRect(const Rect& o) const {
        // Negates "one lies wholly beyond the other". Rectangles spanning x 0 to 10 and 10 to 15
        // intersect, since 10 < 10 is false.
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;

    static constexpr Color3B white() { return {255, 255, 255}; }
};

// An aggregate without constructors: {10, 20, 30} leaves a at 255, opaque.
struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

// p' = (a·x + c·y + tx, b·x + d·y + ty)
struct AffineTransform {
    // (a, b) is the image of the unit x vector and (c, d) that of the unit y vector; the defaults
    // form the identity.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }

    [[nodiscard]] constexpr Vec2 apply(Vec2 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // (this ∘ inner): applies inner first, then this.
    [[nodiscard]] constexpr AffineTransform operator*(const AffineTransform& in) const {
        // Order matters: with S scaling by 2 and T moving x by 3, S * T takes (1, 0) to (4, 0) and
        // then (8, 0), while T * S gives (5, 0).
        return {a * in.a + c * in.b, b * in.a + d * in.b, a * in.c + c * in.d,
                b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
    }
    [[nodiscard]] constexpr float determinant() const { return a * d - b * c; }
    [[nodiscard]] bool invertible() const {
        const float det = determinant();
        // A non-zero determinant is not enough: scales of 1e-20 on both axes give about 1e-40,
        // whose reciprocal overflows float to infinity.
        return det != 0 && std::isfinite(det) && std::isfinite(1.0f / det);
    }
    // Only meaningful when invertible().
    [[nodiscard]] AffineTransform inverse() const {
        // Scale 2 with tx 6 has determinant 4, so k is 0.25, the new a is 0.5 and the new tx is
        // -3: (8, 0) returns to (1, 0).
        const float k = 1.0f / determinant();
        return {k * d, -k * b, -k * c, k * a, k * (c * ty - d * tx), k * (b * tx - a * ty)};
    }
    // Axis-aligned bounds of a rectangle after the transform.
    [[nodiscard]] Rect applyToRect(const Rect& r) const {
        // All four corners are needed, because rotation or mirroring can make any of them the
        // extreme one. A quarter turn clockwise takes {0, 0, 2, 1} to {0, -2, 1, 2}.
        const Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                           apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::fmin(x0, q.x);
            x1 = std::fmax(x1, q.x);
            y0 = std::fmin(y0, q.y);
            y1 = std::fmax(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace tiplow
