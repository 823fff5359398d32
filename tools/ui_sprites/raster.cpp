/*
 * Builds shapes as closures that return a signed pixel distance, then paints them into a float
 * image by turning that distance into coverage. The shape functions capture their parameters by
 * value, so a shape can outlive what it was made from, and combinators wrap other shapes and call
 * them again for each point. Fill and FillWith sample pixel centres and send the result through
 * Coverage and Blend. Colours arrive with straight alpha and are stored premultiplied, which lets
 * Over, Mask, Blur and Downsample treat colour and alpha alike.
 */
#include "raster.hpp"

namespace sprites {

// Too short a string gives opaque magenta, and a character that is not a hex digit counts as 0.
// Text after the sixth digit is ignored, so alpha comes only from the argument. "#ff8000" gives
// about (1, 0.5, 0).
Rgba Hex(const std::string& hex, float alpha) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  const size_t o = hex.size() > 0 && hex[0] == '#' ? 1 : 0;
  auto byte = [&](size_t i) { return (digit(hex[o + i]) * 16 + digit(hex[o + i + 1])) / 255.0f; };
  if (hex.size() < o + 6) return {1, 0, 1, 1};
  return {byte(0), byte(2), byte(4), alpha};
}

Sdf Circle(P c, float r) {
  return [=](P p) { return Len(p - c) - r; };
}

Sdf Ellipse(P c, float rx, float ry) {
  // Scaled circle distance, good near the outline where coverage is decided.
  return [=](P p) {
    const P q{(p.x - c.x) / rx, (p.y - c.y) / ry};
    const float k = Len(q);
    if (k < 1e-6f) return -std::min(rx, ry);
    // Gradient of k. Dividing k - 1 by its length turns the scaled distance back into pixels: with
    // rx 10 and ry 5, a point 12 to the right has k = 1.2 and gradient 0.1, so the result is 2.
    // The centre has no gradient, hence the early return.
    const P g{q.x / (rx * k), q.y / (ry * k)};
    return (k - 1) / Len(g);
  };
}

Sdf Box(P c, P half, float radius, float degrees) {
  const float a = -degrees * 3.14159265f / 180.0f, ca = std::cos(a), sa = std::sin(a);
  return [=](P p) {
    P d = p - c;
    // Turns the point backwards instead of the box forwards, so positive degrees turn the box
    // clockwise on screen.
    d = {d.x * ca - d.y * sa, d.x * sa + d.y * ca};
    // The radius is taken out of the half size here and added back by the final subtraction, so
    // rounding never makes the box larger than half.
    const P q{std::abs(d.x) - half.x + radius, std::abs(d.y) - half.y + radius};
    const P m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Len(m) + std::min(std::max(q.x, q.y), 0.0f) - radius;
  };
}

// Needs at least one point. The nearest edge gives the size of the distance, kept squared until
// the end. The sign starts as outside and flips at each edge crossed by a horizontal ray, so
// winding order does not matter.
Sdf Polygon(std::vector<P> v) {
  return [v](P p) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
      const P e = v[j] - v[i], w = p - v[i];
      // The floor on the divisor keeps a repeated vertex from dividing by zero.
      const float t = std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-9f), 0.0f, 1.0f);
      const P b = w - e * t;
      d = std::min(d, Dot(b, b));
      const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
  };
}

Sdf Segment(P a, P b, float hw) {
  return [=](P p) {
    const P pa = p - a, ba = b - a;
    // Clamping to the ends gives round caps, and a zero-length segment becomes a dot of radius hw.
    const float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-9f), 0.0f, 1.0f);
    return Len(pa - ba * h) - hw;
  };
}

// Needs at least two points. The round caps of neighbouring segments overlap, which makes round
// joints.
Sdf Polyline(std::vector<P> pts, float hw) {
  Sdf s = Segment(pts[0], pts[1], hw);
  for (size_t i = 2; i < pts.size(); ++i) s = Union(s, Segment(pts[i - 1], pts[i], hw));
  return s;
}

Sdf Ring(P c, float r, float hw) {
  return [=](P p) { return std::abs(Len(p - c) - r) - hw; };
}

Sdf Arc(P c, float r, float hw, float a0, float a1) {
  const float k = 3.14159265f / 180.0f;
  const P e0{c.x + r * std::cos(a0 * k), c.y - r * std::sin(a0 * k)};
  const P e1{c.x + r * std::cos(a1 * k), c.y - r * std::sin(a1 * k)};
  return [=](P p) {
    // The angle is then wrapped into the turn starting at a0, so an arc may pass 360: from 300 to
    // 420, a point at 30 becomes 390 and lies on it. Points beyond a1 measure to the nearer end
    // point instead.
    float a = std::atan2(-(p.y - c.y), p.x - c.x) / k;  // screen y is down
    while (a < a0) a += 360;
    while (a >= a0 + 360) a -= 360;
    if (a <= a1) return std::abs(Len(p - c) - r) - hw;
    return std::min(Len(p - e0), Len(p - e1)) - hw;
  };
}

// Outer and inner points alternate, starting with an outer one straight up when degrees is 0. Five
// points give ten vertices, 36 degrees apart, in order for Polygon.
std::vector<P> StarPoints(P c, float outer, float inner, int n, float degrees) {
  std::vector<P> pts;
  const float k = 3.14159265f / 180.0f;
  for (int i = 0; i < n * 2; ++i) {
    const float r = i % 2 == 0 ? outer : inner;
    const float a = (degrees - 90 + i * 180.0f / n) * k;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

Sdf Union(Sdf a, Sdf b) {
  return [=](P p) { return std::min(a(p), b(p)); };
}
Sdf Subtract(Sdf a, Sdf b) {
  // Negating b swaps its inside and outside, so max keeps the part of a that lies outside b.
  return [=](P p) { return std::max(a(p), -b(p)); };
}
Sdf Intersect(Sdf a, Sdf b) {
  return [=](P p) { return std::max(a(p), b(p)); };
}
Sdf Offset(Sdf a, float by) {
  return [=](P p) { return a(p) - by; };
}

namespace {
// A one-pixel ramp centred on the outline: distance -0.5 is full, 0 is half and 0.5 is nothing.
// Shapes must therefore return distances in pixels, or edges turn blurred or jagged.
float Coverage(float d) {
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}
void Blend(float* dst, Rgba c, float cover) {
  const float a = c.a * cover;
  if (a <= 0) return;
  dst[0] = c.r * a + dst[0] * (1 - a);
  dst[1] = c.g * a + dst[1] * (1 - a);
  dst[2] = c.b * a + dst[2] * (1 - a);
  dst[3] = a + dst[3] * (1 - a);
}
}  // namespace

void Image::Fill(const Sdf& shape, Rgba color, const Sdf* clip) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const P p{x + 0.5f, y + 0.5f};
      float cover = Coverage(shape(p));
      if (clip && cover > 0) cover *= Coverage((*clip)(p));
      Blend(at(x, y), color, cover);
    }
}

void Image::FillWith(const Sdf& shape, const std::function<Rgba(P)>& color) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const P p{x + 0.5f, y + 0.5f};
      const float cover = Coverage(shape(p));
      if (cover > 0) Blend(at(x, y), color(p), cover);
    }
}

void Image::Over(const Image& top, int dx, int dy, float alpha) {
  for (int y = 0; y < top.h_; ++y)
    for (int x = 0; x < top.w_; ++x) {
      const int tx = x + dx, ty = y + dy;
      if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
      const float* s = top.at(x, y);
      float* d = at(tx, ty);
      const float a = s[3] * alpha;
      // The source is already premultiplied, so its colour is scaled by the extra alpha only, not
      // by its own alpha again.
      for (int c = 0; c < 3; ++c) d[c] = s[c] * alpha + d[c] * (1 - a);
      d[3] = a + d[3] * (1 - a);
    }
}

void Image::Mask(const Sdf& shape) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const float k = Coverage(shape({x + 0.5f, y + 0.5f}));
      float* d = at(x, y);
      for (int c = 0; c < 4; ++c) d[c] *= k;
    }
}

void Image::Blur(int radius) {
  if (radius <= 0) return;
  std::vector<float> tmp(px_.size());
  for (int pass = 0; pass < 3; ++pass) {
    for (int dir = 0; dir < 2; ++dir) {
      for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
          float sum[4] = {0, 0, 0, 0};
          for (int k = -radius; k <= radius; ++k) {
            // Samples past the border repeat the edge pixel, so paint touching the edge does not
            // fade out there.
            const int sx = dir == 0 ? std::clamp(x + k, 0, w_ - 1) : x;
            const int sy = dir == 1 ? std::clamp(y + k, 0, h_ - 1) : y;
            const float* s = at(sx, sy);
            for (int c = 0; c < 4; ++c) sum[c] += s[c];
          }
          float* d = &tmp[(static_cast<size_t>(y) * w_ + x) * 4];
          for (int c = 0; c < 4; ++c) d[c] = sum[c] / (2 * radius + 1);
        }
      // at() reads px_, so the swap waits until the whole sweep is done. The next sweep then
      // starts from this result.
      px_.swap(tmp);
    }
  }
}

// Averages f by f blocks and drops any remainder: width 113 with f = 4 gives 28. Premultiplied
// input keeps clear pixels from tinting the average.
Image Image::Downsample(int f) const {
  Image out(w_ / f, h_ / f);
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) {
      float* d = out.at(x, y);
      for (int j = 0; j < f; ++j)
        for (int i = 0; i < f; ++i) {
          const float* s = at(x * f + i, y * f + j);
          for (int c = 0; c < 4; ++c) d[c] += s[c];
        }
      for (int c = 0; c < 4; ++c) d[c] /= static_cast<float>(f * f);
    }
  return out;
}

Image Image::Tinted(Rgba color) const {
  Image out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const float a = at(x, y)[3] * color.a;
      float* d = out.at(x, y);
      d[0] = color.r * a;
      d[1] = color.g * a;
      d[2] = color.b * a;
      d[3] = a;
    }
  return out;
}

}  // namespace sprites
