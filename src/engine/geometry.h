#pragma once

#include <algorithm>
#include <cmath>

namespace felt {

// Points, sizes and rectangles in design points; y grows upwards.
struct Vec2 {
  float x = 0;
  float y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  Vec2& operator+=(Vec2 b) {
    x += b.x;
    y += b.y;
    return *this;
  }
  friend constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
};

struct Size {
  float width = 0;
  float height = 0;

  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  friend constexpr bool operator==(Size a, Size b) { return a.width == b.width && a.height == b.height; }
};

struct Rect {
  Vec2 origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

  float getMinX() const { return origin.x; }
  float getMinY() const { return origin.y; }
  float getMaxX() const { return origin.x + size.width; }
  float getMaxY() const { return origin.y + size.height; }
  // Edges count as inside, so a touch on a control's border hits it.
  bool containsPoint(Vec2 p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  friend constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.origin == b.origin && a.size == b.size;
  }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  // The transform that applies `inner` first, then this one.
  AffineTransform operator*(const AffineTransform& inner) const {
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,        a * inner.c + c * inner.d,
            b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
  }

  // A flattened (zero-scale) transform has no inverse; it maps to the
  // identity so a point query on a collapsed node yields a defined answer.
  AffineTransform inverse() const {
    float det = a * d - b * c;
    if (det == 0) return identity();
    float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
  }

  // The axis-aligned bounds of `rect` after the transform.
  Rect applyToRect(const Rect& rect) const {
    Vec2 p1 = apply({rect.getMinX(), rect.getMinY()});
    Vec2 p2 = apply({rect.getMaxX(), rect.getMinY()});
    Vec2 p3 = apply({rect.getMinX(), rect.getMaxY()});
    Vec2 p4 = apply({rect.getMaxX(), rect.getMaxY()});
    float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return {minX, minY, maxX - minX, maxY - minY};
  }
};

}  // namespace felt
