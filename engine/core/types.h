// Value types of the engine: vectors, sizes, rectangles, colours, transforms.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float k) const { return {x * k, y * k}; }
    // Exact comparison without a tolerance, so results of different arithmetic may differ in the
    // last bit, and a NaN equals nothing.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
};

struct Size {
    float width = 0.f;
    float height = 0.f;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// A corner and an extent. The tests below need sizes that are not negative: at x 10 with width -5,
// getMaxX() is 5, less than getMinX(), and no point is inside.
struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    // The border counts as inside.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rectangles that only touch at an edge or a corner intersect.
    bool intersectsRect(const Rect& o) const {
        // Two rectangles are apart when one ends before the other begins on either axis. The
        // strict < lets touching ones meet: for spans 0..10 and 10..20, 10 < 10 is false.
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() ||
                 getMaxY() < o.getMinY() || o.getMaxY() < getMinY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3B {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE;
    static const Color3B BLACK;
};

// Opaque white unless set; without constructors it stays an aggregate and is filled with braces.
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Affine map p' = (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    // The defaults form the identity, so {} serves both as identity() and as the result of
    // inverse() for a map that has none.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static AffineTransform identity() { return {}; }
    // (a, b) is where the x axis goes and (c, d) where the y axis goes: a = 0, b = 1, c = -1, d =
    // 0 takes (1, 0) to (0, 1), a quarter turn.
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this * o)(p) == this(o(p))
    AffineTransform operator*(const AffineTransform& o) const;
    AffineTransform inverse() const;
    // Axis-aligned box of `r` mapped through this transform.
    Rect applyToRect(const Rect& r) const;
};

}  // namespace engine
