#pragma once
// Inside the renderer: the enabled render components, and what one frame draws, gathered on the CPU (also
// headless) and handed to the GL backend.
#include <vector>

#include "platform/math/math.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/renderer.hpp"

namespace wobble {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
class Texture;

namespace RenderRegistry {
// Kept in the order components were enabled.
std::vector<Camera*>& Cameras();
std::vector<Light*>& Lights();
std::vector<MeshRenderer*>& Renderers();
std::vector<ParticleSystem*>& ParticleSystems();
std::vector<TrailRenderer*>& Trails();

template <class T>
void Add(std::vector<T*>& list, T* item) {
  list.push_back(item);
}
template <class T>
void Remove(std::vector<T*>& list, T* item) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == item) {
      list.erase(list.begin() + static_cast<long>(i));
      return;
    }
  }
}
// Adds the render frame systems (once).
void EnsureSystems();
}  // namespace RenderRegistry

// One drawn mesh: the model matrix by columns, the colour, and (receives shadows, 0, 0, 0).
struct InstanceData {
  float model[16];
  float color[4];
  float params[4];
};

struct Batch {
  MeshKind mesh = MeshKind::kBox;
  MeshDetail detail = MeshDetail::kFine;
  Texture* texture = nullptr;
  bool transparent = false;
  int first = 0;  // into FrameData::instances or casters
  int count = 0;
};

struct ParticleInstance {
  float position[3];
  float size;
  float color[4];
  float rotation;  // radians
  float shape;     // 0 soft, 1 square
  float pad[2];
};

struct TrailVertex {
  float position[3];
  float color[4];
};

struct FrameData {
  bool hasCamera = false;
  Mat4 view{1}, projection{1}, viewProjection{1};
  Vec3 cameraPosition{0};
  float nearPlane = 0.3f, farPlane = 1000;
  bool sky = true;
  Color skyHorizon, skyTop;
  float fogDensity = 0;

  bool hasLight = false;
  Vec3 towardLight{0, 1, 0};
  Vec3 lightColor{1};
  Vec3 ambient{1};
  float shadowStrength = 0;

  bool shadows = false;
  Mat4 lightViewProjection{1};
  float shadowTexelWorld = 0;  // metres per shadow texel
  float shadowDistance = 0;

  std::vector<InstanceData> instances;  // opaque batches first, then see-through ones (sorted far to near)
  std::vector<Batch> batches;
  std::vector<InstanceData> casters;
  std::vector<Batch> casterBatches;
  std::vector<ParticleInstance> particles;  // far to near
  std::vector<TrailVertex> trailVertices;   // triangles
};

// Gathers the frame for a target of width x height pixels into frame (its vectors are reused) and fills
// the counts of stats that do not depend on GL.
void CollectFrame(int width, int height, FrameData& frame, RenderStats& stats);
// Gathers what a camera with a target texture sees, for its target's size and without shadows.
void CollectView(const Camera& camera, FrameData& frame, RenderStats& stats);

}  // namespace wobble
