#pragma once
// A small anti-aliased rasteriser for the sprite sheet: shapes are signed distance functions in pixels,
// painted with coverage from their distance, composited premultiplied.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sprites {

struct P {
  float x = 0, y = 0;
};
inline P operator+(P a, P b) {
  return {a.x + b.x, a.y + b.y};
}
inline P operator-(P a, P b) {
  return {a.x - b.x, a.y - b.y};
}
inline P operator*(P a, float k) {
  return {a.x * k, a.y * k};
}
inline float Dot(P a, P b) {
  return a.x * b.x + a.y * b.y;
}
inline float Len(P a) {
  return std::sqrt(Dot(a, a));
}

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;  // straight alpha
};
Rgba Hex(const std::string& hex, float alpha = 1);

// Distance in pixels, negative inside.
using Sdf = std::function<float(P)>;

Sdf Circle(P c, float r);
Sdf Ellipse(P c, float rx, float ry);
Sdf Box(P c, P half, float radius = 0, float degrees = 0);
Sdf Polygon(std::vector<P> points);
Sdf Segment(P a, P b, float halfWidth);
Sdf Polyline(std::vector<P> points, float halfWidth);
Sdf Ring(P c, float r, float halfWidth);
// An arc of a ring from degrees a0 to a1 (counter-clockwise on screen), with round ends.
Sdf Arc(P c, float r, float halfWidth, float a0, float a1);
std::vector<P> StarPoints(P c, float outer, float inner, int points, float degrees);
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Offset(Sdf a, float by);  // grows (positive) or shrinks the shape

class Image {
 public:
  Image() = default;
  Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}
  int width() const { return w_; }
  int height() const { return h_; }

  // Paints colour where the shape is, optionally only inside clip.
  void Fill(const Sdf& shape, Rgba color, const Sdf* clip = nullptr);
  // Paints a colour per pixel where the shape is.
  void FillWith(const Sdf& shape, const std::function<Rgba(P)>& color);
  void Over(const Image& top, int dx, int dy, float alpha = 1);
  // Alpha times the shape's coverage (a mask).
  void Mask(const Sdf& shape);
  void Blur(int radius);  // three box passes
  Image Downsample(int factor) const;
  // The alpha channel as a black or coloured shadow image.
  Image Tinted(Rgba color) const;

  // Premultiplied RGBA, 0..1.
  float* at(int x, int y) { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }
  const float* at(int x, int y) const { return &px_[(static_cast<size_t>(y) * w_ + x) * 4]; }

 private:
  int w_ = 0, h_ = 0;
  std::vector<float> px_;
};

}  // namespace sprites
