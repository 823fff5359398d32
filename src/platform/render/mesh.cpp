/*
 * Generates the vertices and indices of the unit shapes in code and hands them out as shared,
 * read-only meshes. Each shape function fills a Builder: round shapes describe a profile as rings
 * that Lathe spins about y, flat ones add quads, caps or single triangles, and Finish measures the
 * bounds and gives the mesh away. GetMesh builds both detail tables on its first call and
 * afterwards only looks up an entry. The tables and the name list are indexed by the number of the
 * MeshKind, so their order has to match that enum.
 */
#include "platform/render/mesh.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

namespace wobble {
namespace {

// Around the y axis of round shapes, and along their profiles, by level of detail.
struct Detail {
  int segments;
  int sphereRings;
  int capRings;  // per hemisphere of a capsule
  int beanRings;
};
// A fine sphere has 15 rings of 25 vertices, 375 in total; a coarse one has 9 rings of 13, so 117.
constexpr Detail kFine{24, 14, 7, 18};
constexpr Detail kCoarse{12, 8, 3, 10};

// Collects one mesh at a time. Indices are 16 bits wide, so a mesh has to stay within 65536
// vertices.
struct Builder {
  explicit Builder(int segments = kFine.segments) : segments(segments) {}
  int segments;
  MeshData mesh;

  uint16_t Add(const Vec3& p, const Vec3& n, const Vec2& uv) {
    mesh.vertices.push_back({p, Math::Normalized(n), uv});
    return static_cast<uint16_t>(mesh.vertices.size() - 1);
  }
  void Triangle(uint16_t a, uint16_t b, uint16_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }

  // A surface of revolution about y from rings given bottom to top: each ring is (radius, y, normal in the
  // profile plane as (outward, up)).
  struct Ring {
    float radius;
    float y;
    Vec2 normal;
  };
  // Needs at least two rings, since v divides by the ring count minus one.
  void Lathe(const std::vector<Ring>& rings) {
    const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
    for (size_t i = 0; i < rings.size(); ++i) {
      const Ring& r = rings[i];
      // Runs to segments inclusive: the last column repeats the first position with u = 1 instead
      // of 0, so a texture does not run backwards across the last strip.
      for (int j = 0; j <= segments; ++j) {
        const float u = static_cast<float>(j) / static_cast<float>(segments);
        const float phi = 2 * Math::kPi * u;
        const float c = std::cos(phi), s = std::sin(phi);
        Add({r.radius * c, r.y, r.radius * s}, {r.normal.x * c, r.normal.y, r.normal.x * s},
            {u, static_cast<float>(i) / static_cast<float>(rings.size() - 1)});
      }
    }
    const int stride = segments + 1;
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
      for (int j = 0; j < segments; ++j) {
        // a and b are neighbours on the lower ring, with d and c above them. With 24 segments the
        // stride is 25, so in a mesh that starts at 0, ring 1 and j = 2 give a = 27, b = 28, d =
        // 52, c = 53.
        const auto a = static_cast<uint16_t>(first + i * stride + j);
        const auto b = static_cast<uint16_t>(a + 1);
        const auto d = static_cast<uint16_t>(a + stride);
        const auto c = static_cast<uint16_t>(d + 1);
        // Rings that collapse to a point (the poles) would give zero-area triangles; skip them.
        if (rings[i].radius > 1e-6f) Triangle(a, d, b);
        // At a bottom pole a and b coincide, which drops the first triangle; at a top pole d and c
        // coincide, which drops this one.
        if (rings[i + 1].radius > 1e-6f) Triangle(b, d, c);
      }
    }
  }

  // A flat polygon facing up (+y) or down at height y, from corners in increasing angle.
  void Cap(const std::vector<Vec2>& corners, float y, bool up) {
    const Vec3 n(0, up ? 1.0f : -1.0f, 0);
    const uint16_t centre = Add({0, y, 0}, n, {0.5f, 0.5f});
    const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
    for (const Vec2& c : corners) Add({c.x, y, c.y}, n, {0.5f + c.x, 0.5f + c.y});
    const auto count = static_cast<uint16_t>(corners.size());
    for (uint16_t k = 0; k < count; ++k) {
      const auto p = static_cast<uint16_t>(first + k);
      const auto q = static_cast<uint16_t>(first + (k + 1) % count);
      // Angles increase from +x towards +z, which is clockwise seen from above, so the upward face
      // takes its corners in reverse.
      if (up)
        Triangle(centre, q, p);
      else
        Triangle(centre, p, q);
    }
  }

  // A flat quad from four corners, counter-clockwise seen from the side its normal faces.
  void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& n) {
    const uint16_t i0 = Add(a, n, {0, 0}), i1 = Add(b, n, {1, 0}), i2 = Add(c, n, {1, 1}),
                   i3 = Add(d, n, {0, 1});
    Triangle(i0, i1, i2);
    Triangle(i0, i2, i3);
  }

  // Call this last: the mesh is moved out of the builder. The radius is measured from the local
  // origin, not from the middle of the bounds; the box gives sqrt(0.75), about 0.866.
  MeshData Finish() {
    Vec3 lo(1e9f), hi(-1e9f);
    float radius = 0;
    for (const auto& v : mesh.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      radius = std::max(radius, glm::length(v.position));
    }
    mesh.boundsMin = lo;
    mesh.boundsMax = hi;
    mesh.boundingRadius = radius;
    return std::move(mesh);
  }
};

std::vector<Vec2> Circle(float radius, int count, float startDegrees) {
  std::vector<Vec2> out;
  for (int k = 0; k < count; ++k) {
    const float a =
        (startDegrees + 360.0f * static_cast<float>(k) / static_cast<float>(count)) * Math::kDeg2Rad;
    out.emplace_back(radius * std::cos(a), radius * std::sin(a));
  }
  return out;
}

MeshData Box() {
  Builder b;
  const std::array<Vec3, 6> normals = {Vec3(1, 0, 0),  Vec3(-1, 0, 0), Vec3(0, 1, 0),
                                       Vec3(0, -1, 0), Vec3(0, 0, 1),  Vec3(0, 0, -1)};
  // For the up and down faces n.x and n.z are zero and the second form of u would vanish, so they
  // take u along x. For n = (1, 0, 0), u is (0, 0, 1) and v is (0, -1, 0).
  for (const Vec3& n : normals) {
    // u x v = n, so the corners below run counter-clockwise around n.
    const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(n.y, 0, 0) * -1.0f : Vec3(-n.z, 0, n.x);
    const Vec3 v = glm::cross(n, u);
    const Vec3 c = n * 0.5f;
    b.Quad(c - (u + v) * 0.5f, c + (u - v) * 0.5f, c + (u + v) * 0.5f, c + (v - u) * 0.5f, n);
  }
  return b.Finish();
}

// Rings of a hemisphere-capped profile: theta from 0 (bottom pole) to pi (top pole).
void SphereRings(std::vector<Builder::Ring>& rings, float theta0, float theta1, int steps, float centreY,
                 float radius) {
  for (int i = 0; i <= steps; ++i) {
    const float t = theta0 + (theta1 - theta0) * static_cast<float>(i) / static_cast<float>(steps);
    const float s = std::sin(t), c = -std::cos(t);
    rings.push_back({radius * s, centreY + radius * c, {s, c}});
  }
}

MeshData Sphere(const Detail& d) {
  Builder b(d.segments);
  std::vector<Builder::Ring> rings;
  SphereRings(rings, 0, Math::kPi, d.sphereRings, 0, 0.5f);
  b.Lathe(rings);
  return b.Finish();
}

MeshData Capsule(const Detail& d) {
  Builder b(d.segments);
  std::vector<Builder::Ring> rings;
  SphereRings(rings, 0, Math::kPi / 2, d.capRings, -0.5f, 0.5f);
  // The lower half ends and the upper half starts with a full-width ring, at y = -0.5 and 0.5;
  // Lathe joins the two and so makes the straight wall.
  SphereRings(rings, Math::kPi / 2, Math::kPi, d.capRings, 0.5f, 0.5f);
  b.Lathe(rings);
  return b.Finish();
}

MeshData Cylinder(const Detail& d) {
  Builder b(d.segments);
  b.Lathe({{0.5f, -1.0f, {1, 0}}, {0.5f, 1.0f, {1, 0}}});
  // The same count and start angle as the wall put these corners on its edge. The caps add their
  // own vertices because their normals point along y, which keeps the rim sharp.
  const auto corners = Circle(0.5f, d.segments, 0);
  b.Cap(corners, 1.0f, true);
  b.Cap(corners, -1.0f, false);
  return b.Finish();
}

MeshData HexPrism() {
  Builder b;
  // The distance to a corner, about 0.577, that leaves each flat side 0.5 from the axis.
  const float radius = 0.5f / std::cos(30.0f * Math::kDeg2Rad);
  const auto corners = Circle(radius, 6, 30);
  for (int k = 0; k < 6; ++k) {
    const Vec2 p = corners[k], q = corners[(k + 1) % 6];
    const float mid = (60.0f + 60.0f * static_cast<float>(k)) * Math::kDeg2Rad;
    const Vec3 n(std::cos(mid), 0, std::sin(mid));
    b.Quad({p.x, -0.5f, p.y}, {p.x, 0.5f, p.y}, {q.x, 0.5f, q.y}, {q.x, -0.5f, q.y}, n);
  }
  b.Cap(corners, 0.5f, true);
  b.Cap(corners, -0.5f, false);
  return b.Finish();
}

MeshData Plane() {
  Builder b;
  const Vec3 n(0, 1, 0);
  const uint16_t i0 = b.Add({-5, 0, -5}, n, {0, 0}), i1 = b.Add({5, 0, -5}, n, {1, 0}),
                 i2 = b.Add({5, 0, 5}, n, {1, 1}), i3 = b.Add({-5, 0, 5}, n, {0, 1});
  b.Triangle(i0, i2, i1);
  b.Triangle(i0, i3, i2);
  return b.Finish();
}

// A rounded body: fuller than an ellipse at the sides, a little wider at the hips than at the shoulders.
MeshData Bean(const Detail& d) {
  auto profile = [](float theta) {
    const float y = -std::cos(theta);                                     // -1 .. 1
    // sin of a rounded pi can land just below zero, and pow of a negative base here would give
    // NaN.
    const float side = std::pow(std::max(0.0f, std::sin(theta)), 0.55f);  // flatter sides, round ends
    const float taper = 1.0f - 0.14f * Math::Clamp01((y + 0.6f) / 1.6f);
    return Vec2(0.5f * side * taper, y);
  };
  // Scaled so that the widest ring is exactly 1 across.
  float widest = 0;
  for (int i = 1; i < 200; ++i) widest = std::max(widest, profile(Math::kPi * static_cast<float>(i) / 200).x);
  const float scale = 0.5f / widest;
  std::vector<Builder::Ring> rings;
  const int kSteps = d.beanRings;
  for (int i = 0; i <= kSteps; ++i) {
    const float t = Math::kPi * static_cast<float>(i) / static_cast<float>(kSteps);
    const Vec2 p = profile(t);
    Vec2 n;
    // The width grows from the poles with the 0.55 power, so its slope has no limit there; the end
    // normals are set directly and the difference below serves the inner rings only.
    if (i == 0) {
      n = {0, -1};
    } else if (i == kSteps) {
      n = {0, 1};
    } else {
      const Vec2 tangent = profile(t + 1e-3f) - profile(t - 1e-3f);
      n = glm::normalize(Vec2(tangent.y, -tangent.x * scale));  // the tangent turned outwards
    }
    // The end radii are forced to zero because the power magnifies rounding: 1e-7 becomes about
    // 1.4e-4, above the limit at which Lathe drops pole triangles.
    rings.push_back({i == 0 || i == kSteps ? 0.0f : p.x * scale, p.y, n});
  }
  Builder b(d.segments);
  b.Lathe(rings);
  return b.Finish();
}

}  // namespace

bool HasCoarseDetail(MeshKind kind) {
  return kind == MeshKind::kSphere || kind == MeshKind::kCapsule || kind == MeshKind::kCylinder ||
         kind == MeshKind::kBean;
}

const MeshData& GetMesh(MeshKind kind, MeshDetail detail) {
  static const std::array<MeshData, kMeshKindCount> fine = {
      Box(), Sphere(kFine), Capsule(kFine), Cylinder(kFine), HexPrism(), Plane(), Bean(kFine)};
  // Flat-sided kinds stay empty here; the HasCoarseDetail test in the return keeps these entries
  // from being handed out.
  static const std::array<MeshData, kMeshKindCount> coarse = {
      MeshData{}, Sphere(kCoarse), Capsule(kCoarse), Cylinder(kCoarse),
      MeshData{}, MeshData{},      Bean(kCoarse)};
  // A kind out of range falls back to entry 0, the box.
  const int i =
      static_cast<int>(kind) >= 0 && static_cast<int>(kind) < kMeshKindCount ? static_cast<int>(kind) : 0;
  return detail == MeshDetail::kCoarse && HasCoarseDetail(static_cast<MeshKind>(i)) ? coarse[i] : fine[i];
}

std::string_view MeshKindName(MeshKind kind) {
  static constexpr std::array<std::string_view, kMeshKindCount> names = {
      "box", "sphere", "capsule", "cylinder", "hexPrism", "plane", "bean"};
  const int i = static_cast<int>(kind);
  return i >= 0 && i < kMeshKindCount ? names[i] : "box";
}

// Writes out only on a match.
bool ParseMeshKind(std::string_view name, MeshKind& out) {
  auto lower = [](std::string_view s) {
    std::string r(s);
    // The listed names are lowered as well, since hexPrism has a capital. Taking unsigned char
    // matters: tolower is undefined for most negative values.
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::tolower(c); });
    return r;
  };
  const std::string wanted = lower(name);
  for (int i = 0; i < kMeshKindCount; ++i) {
    if (lower(MeshKindName(static_cast<MeshKind>(i))) == wanted) {
      out = static_cast<MeshKind>(i);
      return true;
    }
  }
  return false;
}

}  // namespace wobble
