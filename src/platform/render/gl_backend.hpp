#pragma once
// Inside the renderer: the GL objects of one context and the passes that draw a gathered frame. Made by the
// window once its context is current; every call needs that context current.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_frame.hpp"

namespace wobble {

class RenderTarget;

class GlBackend {
 public:
  GlBackend(bool gles, uint64_t contextId);
  ~GlBackend();
  GlBackend(const GlBackend&) = delete;
  GlBackend& operator=(const GlBackend&) = delete;

  // False when a shader or a target could not be made (already logged).
  bool ok() const { return ok_; }
  bool gles() const { return gles_; }
  uint64_t contextId() const { return contextId_; }
  const char* shaderHeader() const;

  // The backend of the open window, or null.
  static GlBackend* Current();
  // Frees a texture made in the given context, if that context is still the current one.
  static void ReleaseTexture(unsigned name, uint64_t contextId);
  // Frees a render target's GL objects if its context is still the current one, and forgets them.
  static void ReleaseTarget(RenderTarget& target);

  // Fits the targets to width x height and the quality settings, draws the frame and leaves the frame's
  // target bound for the UI.
  void DrawWorld(const FrameData& frame, int width, int height, RenderStats& stats);
  void BindTarget();
  // Draws a camera's gathered view into its render target (made or fitted here), without shadows; leaves
  // no target bound. Before DrawWorld, so the frame's UI can read it.
  void DrawView(const FrameData& frame, RenderTarget& target, RenderStats& stats);
  int targetSamples() const { return samples_; }
  // Resolves the frame into a single-sampled image, reads it (RGBA rows, bottom row first, width x height)
  // when pixels is given, and copies it to the window.
  void Present(std::vector<uint8_t>* pixels, int* width, int* height);

  // Compiles and links a program from the two sources (headers added); 0, with one log line, on failure.
  unsigned MakeProgram(const char* name, const char* vertex, const char* fragment);

 private:
  struct MeshBuffers {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  struct Program {
    unsigned id = 0;
    std::array<int, 24> u{};  // uniform locations, by the enum in the .cpp
  };

  bool MakeTargets(int width, int height, int samples);
  void FreeTargets();
  bool MakeShadowMap(int size);
  void FreeShadowMap();
  void SetInstanceAttributes(size_t byteOffset);
  void UploadInstances(const FrameData& f);
  bool MakeViewTarget(RenderTarget& target);
  // The colour pass of a gathered frame into the bound target (depth, culling, the mirrored winding).
  void DrawScene(const FrameData& f, RenderStats& stats);
  unsigned TextureFor(Texture* texture);
  void DrawShadowPass(const FrameData& f, RenderStats& stats);
  void DrawMeshes(const FrameData& f, bool transparent, RenderStats& stats);
  void DrawSky(const FrameData& f, RenderStats& stats);
  void DrawParticles(const FrameData& f, RenderStats& stats, bool soft);
  void DrawTrails(const FrameData& f, RenderStats& stats);

  bool ok_ = false;
  bool gles_ = false;
  uint64_t contextId_ = 0;

  Program lit_, shadow_, sky_, particle_, trail_;
  std::array<MeshBuffers, kMeshKindCount * 2> meshes_{};  // by kind x 2 + detail
  const MeshBuffers& MeshFor(const Batch& b) const;
  unsigned instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  unsigned particleVao_ = 0, particleQuadVbo_ = 0, particleVbo_ = 0;
  unsigned trailVao_ = 0, trailVbo_ = 0;
  unsigned emptyVao_ = 0;
  unsigned whiteTexture_ = 0;

  // The frame's target (multisampled when asked), its single-sampled resolve, a depth copy for soft
  // particles, and the shadow map.
  int width_ = 0, height_ = 0, samples_ = -1, askedSamples_ = -1;
  int failedWidth_ = 0, failedHeight_ = 0, failedSamples_ = -1;  // not tried again until something changes
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  unsigned resolveFbo_ = 0, resolveColor_ = 0;
  unsigned depthCopyFbo_ = 0, depthCopyTexture_ = 0;
  int shadowSize_ = 0;
  unsigned shadowFbo_ = 0, shadowTexture_ = 0;
  bool depthCopied_ = false;
};

}  // namespace wobble
