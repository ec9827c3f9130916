/*
 * Provides float points, sizes, rectangles and 2D affine transforms as plain values, whose
 * operations return new values except for the point's += and -=. Comparisons are exact, with no
 * tolerance, so two calculations of the same position may compare unequal through rounding.
 * Transforms are built up with concat, translate and scale, and apply then maps points or whole
 * rectangles through the result.
 */
#pragma once

#include <cmath>

namespace engine {

struct Point {
    float x = 0;
    float y = 0;
    constexpr Point() = default;
    constexpr Point(float px, float py) : x(px), y(py) {}
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator-() const { return {-x, -y}; }
    Point operator*(float s) const { return {x * s, y * s}; }
    Point operator/(float s) const { return {x / s, y / s}; }
    Point& operator+=(const Point& o) { x += o.x; y += o.y; return *this; }
    Point& operator-=(const Point& o) { x -= o.x; y -= o.y; return *this; }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Point& o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0;
    float height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    Size operator*(float s) const { return {width * s, height * s}; }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// Stored as one corner plus a size, so the maximum edges are sums. The tests expect non-negative
// sizes: with a width of -10 the maximum lies below the minimum and no point counts as inside.
struct Rect {
    Point origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Point& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2.0f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2.0f; }
    float getMaxY() const { return origin.y + size.height; }

    // Edges count as inside, as touch tests expect.
    bool containsPoint(const Point& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates it, so rectangles that only touch do
        // intersect: 0..10 meets 10..20 but not 11..20.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity, which leaves a point where it is.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform make(float a, float b, float c, float d, float tx, float ty) {
        AffineTransform t;
        t.a = a; t.b = b; t.c = c; t.d = d; t.tx = tx; t.ty = ty;
        return t;
    }
    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Rect apply(const Rect& r) const;
    // this first, then other.
    AffineTransform concat(const AffineTransform& other) const {
        // Order matters: scaling by 2 and then moving by 5 sends x = 1 to 7, while moving first
        // sends it to 12.
        return make(a * other.a + b * other.c, a * other.b + b * other.d, c * other.a + d * other.c,
                    c * other.b + d * other.d, tx * other.a + ty * other.c + other.tx,
                    tx * other.b + ty * other.d + other.ty);
    }
    // The offset is applied before this transform, in its local space: on a scale of 2,
    // translate(5, 0) adds 10 to tx.
    AffineTransform translate(float x, float y) const {
        return make(a, b, c, d, tx + a * x + c * y, ty + b * x + d * y);
    }
    // This scale also acts before the transform, so the existing tx and ty stay unchanged.
    AffineTransform scale(float sx, float sy) const { return make(a * sx, b * sx, c * sy, d * sy, tx, ty); }
    AffineTransform invert() const {
        float det = a * d - b * c;
        // A zero determinant means the plane is flattened to a line or a point and cannot be
        // undone. The identity returned here looks the same as a real inverse, so callers that
        // care must check beforehand.
        if (det == 0) return identity();
        float inv = 1.0f / det;
        // Inverts the 2 by 2 part and sends the negated offset through it: scale 2 with tx 10
        // becomes scale 0.5 with tx -5.
        return make(inv * d, -inv * b, -inv * c, inv * a, inv * (c * ty - d * tx), inv * (b * tx - a * ty));
    }
    bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

// Under rotation or a negative scale a different corner can become the extreme one, so all four
// are transformed and the upright box around them is returned. That box can be larger than the
// shape: a unit square turned by 45 degrees gets one about 1.41 wide.
inline Rect AffineTransform::apply(const Rect& r) const {
    Point p1 = apply(Point(r.getMinX(), r.getMinY()));
    Point p2 = apply(Point(r.getMaxX(), r.getMinY()));
    Point p3 = apply(Point(r.getMinX(), r.getMaxY()));
    Point p4 = apply(Point(r.getMaxX(), r.getMaxY()));
    float minX = std::fmin(std::fmin(p1.x, p2.x), std::fmin(p3.x, p4.x));
    float maxX = std::fmax(std::fmax(p1.x, p2.x), std::fmax(p3.x, p4.x));
    float minY = std::fmin(std::fmin(p1.y, p2.y), std::fmin(p3.y, p4.y));
    float maxY = std::fmax(std::fmax(p1.y, p2.y), std::fmax(p3.y, p4.y));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
