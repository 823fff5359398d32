/*
 * Turns the registered scene components into flat lists of instances, batches and vertices as one
 * camera sees them. CollectFrame does this for the main camera with shadows, CollectView for a
 * camera with its own target and without them; both go through CollectCamera. That first settles
 * the camera matrices, then the light and its shadow view, since culling needs both. Mesh
 * renderers are then culled, given a sort key and grouped by BuildBatches, and particles and
 * trails follow, using the view and camera position stored in FrameData.
 */
#include "platform/render/render_frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particles.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_target.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {

namespace RenderRegistry {
// Function-local statics exist from their first use, whatever order the program's globals start
// in. The lists hold plain pointers and own nothing, so a component has to be removed before it is
// destroyed.
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> list;
  return list;
}
std::vector<Light*>& Lights() {
  static std::vector<Light*> list;
  return list;
}
std::vector<MeshRenderer*>& Renderers() {
  static std::vector<MeshRenderer*> list;
  return list;
}
std::vector<ParticleSystem*>& ParticleSystems() {
  static std::vector<ParticleSystem*> list;
  return list;
}
std::vector<TrailRenderer*>& Trails() {
  static std::vector<TrailRenderer*> list;
  return list;
}
}  // namespace RenderRegistry

namespace {

using Plane = Vec4;  // n.xyz, d: inside when dot(n, p) + d >= 0

// A point is in view when x, y and z lie between -w and w in clip space, so each plane is the last
// matrix row plus or minus another row. glm indexes by column first, hence m[column][row].
std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
  const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  std::array<Plane, 6> planes = {row3 + row0, row3 - row0, row3 + row1,
                                 row3 - row1, row3 + row2, row3 - row2};
  // Dividing by the normal's length makes dot(n, p) + d a distance in world units, which
  // SphereInside compares with a radius.
  for (auto& p : planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
  return planes;
}

// Rejects a sphere only when it lies wholly behind one plane, so one near a corner of the frustum
// may pass though it is out of view.
bool SphereInside(const std::array<Plane, 6>& planes, const Vec3& centre, float radius) {
  for (const auto& p : planes)
    if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
  return true;
}

// The largest of the three axis scales, so that a bounding radius times this still covers an
// unevenly scaled mesh: scales 1, 3 and 2 give 3.
float MaxScale(const Mat4& m) {
  return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                             glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

void Copy(float* out, const Color& c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

struct Pending {
  int key;  // mesh, detail, texture slot and see-through folded into one sortable number
  float depth;
  const MeshRenderer* renderer;
  MeshDetail detail;
  Texture* texture;
  Mat4 model;
  Color color;
  bool receives;
};

// Builds batches from pending items sorted by key, and inside a batch near to far (opaque: hidden pixels
// are then rejected before shading) or far to near (see-through: blended in the right order).
void BuildBatches(std::vector<Pending>& items, bool farFirst, std::vector<InstanceData>& out,
                  std::vector<Batch>& batches) {
  std::sort(items.begin(), items.end(), [farFirst](const Pending& a, const Pending& b) {
    if (a.key != b.key) return a.key < b.key;
    return farFirst ? a.depth > b.depth : a.depth < b.depth;
  });
  for (size_t i = 0; i < items.size(); ++i) {
    const Pending& p = items[i];
    // The first item opens a batch, so batches.back() below belongs to the current key. Bit 0 of
    // the key is the see-through flag.
    if (i == 0 || p.key != items[i - 1].key) {
      Batch b;
      b.mesh = p.renderer->mesh;
      b.detail = p.detail;
      b.texture = p.texture;
      b.transparent = (p.key & 1) != 0;
      b.first = static_cast<int>(out.size());
      batches.push_back(b);
    }
    InstanceData d;
    std::memcpy(d.model, &p.model[0][0], sizeof(d.model));
    Copy(d.color, p.color);
    d.params[0] = p.receives ? 1.0f : 0.0f;
    d.params[1] = d.params[2] = d.params[3] = 0;
    out.push_back(d);
    batches.back().count++;
  }
}

// The light's orthographic view over a sphere around the camera's view out to the shadow distance, moved
// in whole texels so that shadows do not crawl as the camera moves.
void FitShadow(const Camera& camera, const Vec3& towardLight, float distance, int mapSize, FrameData& f) {
  const Transform& t = camera.transform();
  const float nearD = std::max(camera.nearClipPlane, 1e-3f);
  // At least 0.1 past the near plane, since the depth of the slice is a divisor below.
  const float farD = std::max(nearD + 0.1f, std::min(distance, camera.farClipPlane));
  const float tanHalf = std::tan(Math::Clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * Math::kDeg2Rad);
  const float aspect = camera.aspect();
  // The slice's bounding sphere, centred on the view axis.
  const float hNear = nearD * tanHalf, hFar = farD * tanHalf;
  const float dNear2 = hNear * hNear * (1 + aspect * aspect), dFar2 = hFar * hFar * (1 + aspect * aspect);
  // The point on the axis equally far from the near and far corners. With near 1, far 3, a 90
  // degree view and aspect 1, dNear2 is 2, dFar2 is 18 and this gives 6. The clamp brings it back
  // to 3, and the far corners then set the radius: sqrt(18), about 4.24, rounded up to 5.
  float along = 0.5f * (farD * farD - nearD * nearD + dFar2 - dNear2) / (farD - nearD);
  along = Math::Clamp(along, nearD, farD);
  float radius = std::sqrt((farD - along) * (farD - along) + dFar2);
  radius = std::max(radius, std::sqrt((along - nearD) * (along - nearD) + dNear2));
  radius = std::ceil(radius);  // a steady size keeps the texel grid steady
  Vec3 centre = t.position() + t.forward() * along;

  const Vec3 dir = -Math::Normalized(towardLight);
  // lookAt needs an up vector that is not parallel to the view, so a nearly vertical light uses z.
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 rotation = glm::lookAt(Vec3(0), dir, up);
  const float texel = 2 * radius / static_cast<float>(mapSize);
  // Snapping happens in light space about the world origin, so the grid stays fixed in the world
  // while the light's direction and the texel size hold. With radius 32 and a 1024 map a texel is
  // 0.0625, and x = 10.03 snaps to 10.
  Vec4 c = rotation * Vec4(centre, 1);
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  centre = Vec3(glm::inverse(rotation) * c);

  constexpr float kBehind = 60;  // casters this far beyond the sphere towards the light still cast
  const Mat4 view = glm::lookAt(centre - dir * (radius + kBehind), centre, up);
  // The eye stands radius + kBehind in front of the centre, so this depth range ends at the far
  // side of the sphere.
  const Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.0f, 2 * radius + kBehind);
  f.lightViewProjection = proj * view;
  f.shadowTexelWorld = texel;
  f.shadowDistance = farD;
}

bool Seen(uint32_t mask, const Component& c) {
  const int layer = c.gameObject() ? c.gameObject()->layer() : 0;
  // Layers outside 0 to 31 have no bit in the mask and count as seen, which also avoids an
  // undefined shift.
  return layer < 0 || layer > 31 || (mask >> layer & 1u) != 0;
}

void CollectParticles(const FrameData& f, uint32_t mask, RenderStats& stats,
                      std::vector<ParticleInstance>& out) {
  for (const ParticleSystem* ps : RenderRegistry::ParticleSystems()) {
    if (!Seen(mask, *ps)) continue;
    const float shape = ps->shape == ParticleShape::kSquare ? 1.0f : 0.0f;
    for (const auto& p : ps->particles()) {
      ParticleInstance pi;
      pi.position[0] = p.position.x;
      pi.position[1] = p.position.y;
      pi.position[2] = p.position.z;
      pi.size = ps->SizeOf(p);
      Copy(pi.color, ps->ColorOf(p));
      pi.rotation = p.rotation * Math::kDeg2Rad;
      pi.shape = shape;
      pi.pad[0] = pi.pad[1] = 0;
      out.push_back(pi);
    }
  }
  const Mat4& v = f.view;
  auto depth = [&](const ParticleInstance& p) {
    // Minus the view-space z: the camera looks along -z, so this grows with the distance in front
    // of it.
    return -(v[0][2] * p.position[0] + v[1][2] * p.position[1] + v[2][2] * p.position[2] + v[3][2]);
  };
  // One sort across the systems lets overlapping effects blend far to near.
  std::sort(out.begin(), out.end(),
            [&](const ParticleInstance& a, const ParticleInstance& b) { return depth(a) > depth(b); });
  stats.particles = static_cast<int>(out.size());
}

void CollectTrails(const FrameData& f, uint32_t mask, RenderStats& stats, std::vector<TrailVertex>& out) {
  const float now = Time::time();
  std::vector<Vec3> pts;
  std::vector<float> ages;
  for (const TrailRenderer* trail : RenderRegistry::Trails()) {
    if (!Seen(mask, *trail)) continue;
    pts.clear();
    ages.clear();
    for (const auto& p : trail->points()) {
      pts.push_back(p.position);
      ages.push_back(now - p.time);
    }
    // The head joins with age 0 unless it sits on the last point, where it would add a piece
    // without a direction.
    if (!pts.empty() && glm::distance(pts.back(), trail->headPosition()) > 1e-4f) {
      pts.push_back(trail->headPosition());
      ages.push_back(0);
    }
    const size_t n = pts.size();
    stats.trailPoints += static_cast<int>(n);
    if (n < 2) continue;
    std::vector<TrailVertex> strip(n * 2);
    Vec3 lastSide(0, 1, 0);
    for (size_t i = 0; i < n; ++i) {
      // With time 0.5 an age of 0.25 gives t = 0.5, so the default widths 0.35 and 0 yield 0.175.
      const float t = trail->time > 0 ? Math::Clamp01(ages[i] / trail->time) : 1.0f;
      const float width = Math::Lerp(trail->startWidth, trail->endWidth, t);
      const Color c = Math::Lerp(trail->startColor, trail->endColor, t);
      const Vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
      // At right angles to both the path and the line to the camera, so the ribbon shows its flat
      // side. Where the path points straight at the camera the product vanishes and the previous
      // side is kept.
      Vec3 side = glm::cross(tangent, f.cameraPosition - pts[i]);
      const float len = glm::length(side);
      side = len > 1e-6f ? side / len : lastSide;
      lastSide = side;
      for (int k = 0; k < 2; ++k) {
        TrailVertex& tv = strip[i * 2 + k];
        const Vec3 p = pts[i] + side * (k == 0 ? -0.5f : 0.5f) * width;
        tv.position[0] = p.x;
        tv.position[1] = p.y;
        tv.position[2] = p.z;
        Copy(tv.color, c);
      }
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      const TrailVertex &a = strip[i * 2], &b = strip[i * 2 + 1], &c = strip[i * 2 + 2],
                        &d = strip[i * 2 + 3];
      // Two separate triangles per piece: a trail of n points adds 6 * (n - 1) vertices, and
      // nothing joins it to the next trail.
      out.insert(out.end(), {a, b, c, c, b, d});
    }
  }
}

void CollectCamera(const Camera* camera, int width, int height, bool withShadows, FrameData& f,
                   RenderStats& stats) {
  // Emptied before the camera check, so without a usable camera the lists do not keep the last
  // frame's content.
  f.instances.clear();
  f.batches.clear();
  f.casters.clear();
  f.casterBatches.clear();
  f.particles.clear();
  f.trailVertices.clear();
  f.shadows = false;
  f.hasLight = false;

  const auto& renderers = RenderRegistry::Renderers();
  stats.renderers = static_cast<int>(renderers.size());
  f.hasCamera = camera != nullptr && width > 0 && height > 0;
  if (!f.hasCamera) return;

  const Transform& ct = camera->transform();
  f.view = camera->worldToCameraMatrix();
  f.projection = glm::perspective(
      2.0f * std::atan(std::tan(Math::Clamp(camera->fieldOfView, 1.0f, 179.0f) * 0.5f * Math::kDeg2Rad)),
      static_cast<float>(width) / static_cast<float>(height), std::max(camera->nearClipPlane, 1e-4f),
      std::max(camera->farClipPlane, camera->nearClipPlane + 1e-3f));
  f.viewProjection = f.projection * f.view;
  f.cameraPosition = ct.position();
  f.nearPlane = std::max(camera->nearClipPlane, 1e-4f);
  f.farPlane = std::max(camera->farClipPlane, f.nearPlane + 1e-3f);
  f.sky = camera->clearFlags == CameraClearFlags::kSky;
  f.skyHorizon = camera->backgroundColor;
  // Without a sky both colours are the same, which leaves a flat background.
  f.skyTop = f.sky ? camera->skyTopColor : camera->backgroundColor;
  f.fogDensity = std::max(0.0f, camera->fogDensity);
  const uint32_t mask = camera->cullingMask;

  const Light* light = Light::main();
  if (light) {
    f.hasLight = true;
    f.towardLight = -Math::Normalized(light->direction());
    if (glm::length(f.towardLight) < 0.5f) f.towardLight = Vec3(0, 1, 0);
    f.lightColor = Vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
    f.ambient = Vec3(light->ambientColor.r, light->ambientColor.g, light->ambientColor.b);
    f.shadowStrength = Math::Clamp01(light->shadowStrength);
    if (withShadows && light->shadows && f.shadowStrength > 0 && QualitySettings::shadowDistance() > 0) {
      f.shadows = true;
      FitShadow(*camera, f.towardLight, QualitySettings::shadowDistance(), QualitySettings::shadowMapSize(),
                f);
    }
  }
  stats.shadows = f.shadows;
  stats.shadowMapSize = f.shadows ? QualitySettings::shadowMapSize() : 0;

  const auto planes = FrustumPlanes(f.viewProjection);
  // Without shadows the light matrix was not fitted in this call, but the f.shadows test below
  // then keeps these planes from being used.
  const auto lightPlanes = FrustumPlanes(f.lightViewProjection);
  // Textures get small slots in the sort key; a frame rarely holds more than a few.
  std::vector<Texture*> textures;
  auto textureSlot = [&](Texture* t) {
    if (!t) return 0;
    for (size_t i = 0; i < textures.size(); ++i)
      if (textures[i] == t) return static_cast<int>(i) + 1;
    textures.push_back(t);
    return static_cast<int>(textures.size());
  };
  // Static to reuse their memory between calls, so this function must not run on two threads at
  // once.
  static std::vector<Pending> opaque, seeThrough, casters;
  opaque.clear();
  seeThrough.clear();
  casters.clear();
  const Vec3 forward = ct.forward();
  // A round mesh smaller than this many pixels in radius is drawn coarse; nobody sees its facets.
  constexpr float kCoarseBelowPixels = 28;
  // projection[1][1] is 1 / tan(half the field of view). At height 1080 and 60 degrees this is
  // about 935, so a radius of 0.5 covers 23 pixels at depth 20 and is drawn coarse; at depth 10 it
  // covers 47 and stays fine.
  const float pixelsPerUnitAtOne = 0.5f * static_cast<float>(height) * f.projection[1][1];
  for (const MeshRenderer* r : renderers) {
    if (!Seen(mask, *r)) continue;
    const Material& m = r->sharedMaterial();
    if (m.color.a <= 0.001f) continue;
    const Mat4 model = r->transform().renderMatrix();
    const Vec3 centre(model[3]);
    const float radius = GetMesh(r->mesh).boundingRadius * MaxScale(model);
    const bool transparent = m.transparent();
    Texture* tex = m.texture.get();
    const float depth = glm::dot(centre - f.cameraPosition, forward);
    const bool round = HasCoarseDetail(r->mesh);
    // Testing depth > radius first also rules out a zero or negative divisor for objects around or
    // behind the camera.
    const MeshDetail detail =
        round && depth > radius && radius * pixelsPerUnitAtOne / depth < kCoarseBelowPixels
            ? MeshDetail::kCoarse
            : MeshDetail::kFine;
    const int meshKey = static_cast<int>(r->mesh) * 2 + static_cast<int>(detail);
    // From the low end: the see-through bit, six bits for texture slots 0 to 63, then mesh and
    // detail. A coarse capsule has meshKey 5; with slot 1 the key is (5 * 64 + 1) * 2 = 642, or
    // 643 if see-through.
    const int key = ((meshKey * 64 + textureSlot(tex)) << 1) | (transparent ? 1 : 0);
    Pending p{key, depth, r, detail, tex, model, m.color, r->receiveShadows && m.receiveShadows};
    if (SphereInside(planes, centre, radius)) (transparent ? seeThrough : opaque).push_back(p);
    // Tested apart from the camera's view, since an object out of sight may still throw its shadow
    // into it.
    if (f.shadows && r->castShadows && m.castShadows && m.color.a >= 0.5f &&
        SphereInside(lightPlanes, centre, radius)) {
      // Shadow texels are coarse anyway: casters always use the coarse mesh.
      p.detail = round ? MeshDetail::kCoarse : MeshDetail::kFine;
      // This key has no texture slot, so casters with different textures share a batch.
      p.key = (static_cast<int>(r->mesh) * 2 + static_cast<int>(p.detail)) << 1;
      casters.push_back(p);
    }
  }
  // Opaque items go into the shared lists first, so their batches come before the see-through
  // ones.
  BuildBatches(opaque, false, f.instances, f.batches);
  BuildBatches(seeThrough, true, f.instances, f.batches);
  BuildBatches(casters, false, f.casters, f.casterBatches);
  stats.instances = static_cast<int>(opaque.size() + seeThrough.size());
  stats.batches = static_cast<int>(f.batches.size());
  stats.shadowCasters = static_cast<int>(f.casters.size());
  stats.shadowBatches = static_cast<int>(f.casterBatches.size());

  CollectParticles(f, mask, stats, f.particles);
  CollectTrails(f, mask, stats, f.trailVertices);
}

}  // namespace

void CollectFrame(int width, int height, FrameData& f, RenderStats& stats) {
  CollectCamera(Camera::main(), width, height, true, f, stats);
}

void CollectView(const Camera& camera, FrameData& f, RenderStats& stats) {
  const RenderTarget* target = camera.targetTexture.get();
  // No target means a size of 0 by 0, which CollectCamera answers with an empty frame.
  CollectCamera(&camera, target ? target->width() : 0, target ? target->height() : 0, false, f, stats);
}

}  // namespace wobble
