#pragma once
// The unit primitives every renderer draws, built once on the CPU. Sizes follow the usual engine primitives,
// so scales written for them read the same here:
//   box          1 x 1 x 1, centred
//   sphere       diameter 1
//   capsule      along y, height 2 (hemispheres of radius 0.5 at y = +-0.5), diameter 1
//   cylinder     along y, height 2, diameter 1
//   hexPrism     along y, height 1; flat sides facing +-x, 1 across the flats (x), 2/sqrt(3) across corners
//   (z) plane        10 x 10 in x and z, facing +y (one-sided) bean         along y, height 2, 1 across at
//   its widest (below the middle), narrower towards the top:
//                a rounded body part
// Triangles wind counter-clockwise seen from outside in world maths; the renderer accounts for its z mirror.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/math.hpp"

namespace wobble {

enum class MeshKind : int { kBox = 0, kSphere, kCapsule, kCylinder, kHexPrism, kPlane, kBean };
inline constexpr int kMeshKindCount = 7;

// Round meshes come in two levels of detail: the renderer draws the coarse one where a mesh covers few
// pixels, and in the shadow map. Flat-sided meshes are the same at both.
enum class MeshDetail : int { kFine = 0, kCoarse = 1 };
bool HasCoarseDetail(MeshKind kind);

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
  Vec3 boundsMin{0};
  Vec3 boundsMax{0};
  // Of a sphere around the local origin holding every vertex.
  float boundingRadius = 0;
};

// Built on first use, then shared.
const MeshData& GetMesh(MeshKind kind, MeshDetail detail = MeshDetail::kFine);

// "box", "sphere", "capsule", "cylinder", "hexPrism", "plane", "bean".
std::string_view MeshKindName(MeshKind kind);
// Accepts the names above, case-insensitively.
bool ParseMeshKind(std::string_view name, MeshKind& out);

}  // namespace wobble
