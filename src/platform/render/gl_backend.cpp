/*
 * Draws a frame's data with GL: instanced meshes, shadow map, sky, particles and trails, into
 * either an offscreen scene target or a camera's own render target. The constructor builds the
 * programs, vertex arrays and buffers, and a failure there makes both draw entry points return at
 * once. DrawWorld uploads the instances, fills the shadow map, then draws opaque meshes, sky,
 * transparent meshes, particles and trails; Present afterwards resolves that image and copies it
 * to the window. The passes share one instance buffer and the GL state, so each puts back what the
 * next one relies on.
 */
#include "platform/render/gl_backend.hpp"

#include "platform/render/gl_api.hpp"

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_shaders.hpp"
#include "platform/render/gl_util.hpp"
#include "platform/render/material.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_target.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

using namespace gl_shaders;

// The backend constructed last, until it is destroyed. ReleaseTexture goes through it because a
// texture may be let go by code that holds no backend.
GlBackend* gCurrent = nullptr;

// Indexes both kUniformNames and each Program's location table, so a new entry needs its name at
// the same position in that array.
enum Uniform {
  kViewProj,
  kLightViewProj,
  kNormalOffset,
  kTexture,
  kShadowMap,
  kTowardLight,
  kLightColor,
  kAmbient,
  kCameraPos,
  kSkyColor,
  kShadowStrength,
  kShadowParams,
  kLit,
  kInvViewProj,
  kHorizon,
  kTop,
  kView,
  kProj,
  kDepth,
  kSoft,
  kTargetSize,
  kFog,
  kUniformCount
};
constexpr const char* kUniformNames[kUniformCount] = {
    "uViewProj",   "uLightViewProj", "uNormalOffset", "uTexture",  "uShadowMap",      "uTowardLight",
    "uLightColor", "uAmbient",       "uCameraPos",    "uSkyColor", "uShadowStrength", "uShadowParams",
    "uLit",        "uInvViewProj",   "uHorizon",      "uTop",      "uView",           "uProj",
    "uDepth",      "uSoft",          "uTargetSize",   "uFog"};

// Attribute slots shared by the mesh programs.
constexpr unsigned kPosition = 0, kNormal = 1, kUv = 2, kModel = 3, kColor = 7, kParams = 8;

void Vec3Uniform(int location, const Vec3& v) {
  glUniform3f(location, v.x, v.y, v.z);
}

}  // namespace

GlBackend* GlBackend::Current() {
  return gCurrent;
}

// A texture name means something only in the context that made it; in another context the same
// number may belong to a different texture. With no current backend, or one of another context,
// nothing is deleted.
void GlBackend::ReleaseTexture(unsigned name, uint64_t contextId) {
  if (gCurrent && gCurrent->contextId_ == contextId) {
    const GLuint n = name;
    glDeleteTextures(1, &n);
  }
}

const char* GlBackend::shaderHeader() const {
  return gl::ShaderPrelude(gles_);
}

unsigned GlBackend::MakeProgram(const char* name, const char* vertex, const char* fragment) {
  const std::string header = shaderHeader();
  return gl::MakeProgram("renderer", name, header + vertex, header + fragment);
}

// Needs its GL context to be current. Making the programs stops at the first failure, but the
// buffers are still created, and ok_ then keeps DrawWorld and DrawView from using them.
GlBackend::GlBackend(bool gles, uint64_t contextId) : gles_(gles), contextId_(contextId) {
  auto make = [&](Program& p, const char* name, const char* vs, const char* fs) {
    p.id = MakeProgram(name, vs, fs);
    if (!p.id) return false;
    // A uniform that a program lacks gets location -1, which GL ignores when it is set, so one
    // name table serves all five programs.
    for (int i = 0; i < kUniformCount; ++i) p.u[i] = glGetUniformLocation(p.id, kUniformNames[i]);
    return true;
  };
  ok_ = make(lit_, "lit", kLitVertex, kLitFragment) &&
        make(shadow_, "shadow", kShadowVertex, kShadowFragment) &&
        make(sky_, "sky", kSkyVertex, kSkyFragment) &&
        make(particle_, "particle", kParticleVertex, kParticleFragment) &&
        make(trail_, "trail", kTrailVertex, kTrailFragment);

  glGenBuffers(1, &instanceVbo_);
  // Each mesh kind has two neighbouring slots, fine then coarse: k = 5 is kind 2 in coarse detail.
  // A kind without a coarse form leaves its odd slot empty, and MeshFor and the destructor look
  // for that.
  for (int k = 0; k < kMeshKindCount * 2; ++k) {
    const auto kind = static_cast<MeshKind>(k / 2);
    if (k % 2 == 1 && !HasCoarseDetail(kind)) continue;
    const MeshData& data = GetMesh(kind, static_cast<MeshDetail>(k % 2));
    MeshBuffers& m = meshes_[k];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glGenBuffers(1, &m.ibo);
    // The index buffer binding is stored in the vertex array, so it has to be bound while m.vao
    // is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<int>(data.indices.size());
    // An attribute pointer remembers the array buffer bound when it is set. Slots 3 to 8 must
    // therefore be pointed with the instance buffer bound, not the mesh's vertices.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (unsigned a = kModel; a <= kParams; ++a) {
      glEnableVertexAttribArray(a);
      // These slots advance once per instance instead of once per vertex: four for the model
      // matrix's columns, then colour and params.
      glVertexAttribDivisor(a, 1);
    }
    SetInstanceAttributes(0);
  }

  // Corners in triangle strip order; DrawParticles draws these four once per particle.
  const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glGenBuffers(1, &particleQuadVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &particleVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  for (unsigned a = 1; a <= 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
    // Three groups of four floats at bytes 0, 16 and 32, so the first 48 bytes of ParticleInstance
    // must stay tightly packed in the order the particle program expects.
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(static_cast<size_t>(16 * (a - 1))));
  }

  glGenVertexArrays(1, &trailVao_);
  glBindVertexArray(trailVao_);
  glGenBuffers(1, &trailVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<void*>(offsetof(TrailVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex),
                        reinterpret_cast<void*>(offsetof(TrailVertex, color)));

  // The sky is drawn without any vertex attributes, but core profile GL still wants a vertex array
  // bound for a draw.
  glGenVertexArrays(1, &emptyVao_);
  glBindVertexArray(0);

  // Stands in wherever a batch has no usable texture, so the lit program can sample one without a
  // special case.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter needs mipmaps, and without them this single-level texture would
  // count as incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // GL holds an error until it is read, so one check here covers all the object creation above.
  if (glGetError() != GL_NO_ERROR) {
    Logger::Info("renderer: GL objects could not be made");
    ok_ = false;
  }
  gCurrent = this;
}

GlBackend::~GlBackend() {
  // Only clears its own registration: a backend constructed later stays current when this one
  // goes.
  if (gCurrent == this) gCurrent = nullptr;
  FreeTargets();
  FreeShadowMap();
  for (Program* p : {&lit_, &shadow_, &sky_, &particle_, &trail_})
    if (p->id) glDeleteProgram(p->id);
  for (auto& m : meshes_) {
    // Slots skipped for want of a coarse mesh own nothing.
    if (!m.vao) continue;
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  const GLuint buffers[] = {instanceVbo_, particleQuadVbo_, particleVbo_, trailVbo_};
  glDeleteBuffers(4, buffers);
  const GLuint arrays[] = {particleVao_, trailVao_, emptyVao_};
  glDeleteVertexArrays(3, arrays);
  glDeleteTextures(1, &whiteTexture_);
}

// Falls back to the fine mesh when coarse detail is asked of a kind that has none.
const GlBackend::MeshBuffers& GlBackend::MeshFor(const Batch& b) const {
  const int k = static_cast<int>(b.mesh) * 2;
  return b.detail == MeshDetail::kCoarse && meshes_[k + 1].vao ? meshes_[k + 1] : meshes_[k];
}

// Points the instance slots at the first instance of a batch, since ES 3.0 has no draw call that
// takes a base instance. The mesh's vertex array and instanceVbo_ must both be bound. The model
// matrix is read from the start of InstanceData, one 16-byte column per slot.
void GlBackend::SetInstanceAttributes(size_t byteOffset) {
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  for (unsigned i = 0; i < 4; ++i)
    glVertexAttribPointer(kModel + i, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(byteOffset + 16 * i));
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(byteOffset + offsetof(InstanceData, color)));
  glVertexAttribPointer(kParams, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(byteOffset + offsetof(InstanceData, params)));
}

// Uploads a texture on first use and keeps its name on the texture itself. While that name and
// context id stand, the pixels are not read again; a different context id causes a new upload. An
// upload leaves the texture bound on the active unit, so callers should have unit 0 selected.
unsigned GlBackend::TextureFor(Texture* texture) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return whiteTexture_;
  if (texture->glName && texture->glContextId == contextId_) return texture->glName;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->pixels().data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  texture->glName = name;
  texture->glContextId = contextId_;
  return name;
}

// Renders the main view into the offscreen scene target, which stays bound for the UI to draw
// over. Returning early leaves stats.drawn untouched.
void GlBackend::DrawWorld(const FrameData& f, int width, int height, RenderStats& stats) {
  if (!ok_ || width <= 0 || height <= 0) return;
  const int samples = QualitySettings::antiAliasing();
  if (width != width_ || height != height_ || samples != askedSamples_) {
    // A size and sample count that failed is not tried again every frame; a change in any of the
    // three allows a new attempt.
    if (width == failedWidth_ && height == failedHeight_ && samples == failedSamples_) return;
    // Without multisampled targets, draw single-sampled rather than not at all.
    const bool made = MakeTargets(width, height, samples) || (samples > 0 && MakeTargets(width, height, 0));
    if (!made) {
      failedWidth_ = width;
      failedHeight_ = height;
      failedSamples_ = samples;
      return;
    }
    // Keeps the setting that was asked for, not the count obtained. If 4 was asked and only a
    // single-sampled target could be made, the next frame still compares 4 with 4 and does not
    // rebuild.
    askedSamples_ = samples;
  }
  stats.msaaSamples = samples_;
  stats.drawn = true;
  // The depth copy belongs to one frame, so soft particles must take a new one.
  depthCopied_ = false;

  UploadInstances(f);

  // glClear obeys the scissor test and the write masks, so state left over from other drawing
  // could otherwise limit the clears below.
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Comes before BindTarget because it binds its own framebuffer and viewport.
  if (f.hasCamera && f.shadows) DrawShadowPass(f, stats);

  BindTarget();
  // Without a camera the frame is still cleared, to black, so the UI has a clean image to draw on.
  const Color& bg = f.hasCamera ? f.skyHorizon : Color{0, 0, 0, 1};
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (f.hasCamera) {
    // Particles and trails blend over what is there and write no depth, so they come after the
    // scene has filled colour and depth.
    DrawScene(f, stats);
    DrawParticles(f, stats, QualitySettings::softParticles());
    DrawTrails(f, stats);
  }
  // A plain state for the UI: no depth, no culling, no blending; the frame's target bound.
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  glUseProgram(0);
  BindTarget();
}

void GlBackend::UploadInstances(const FrameData& f) {
  // Every instance of the frame in one upload: the colour pass's, then the shadow casters'.
  const size_t bytes = (f.instances.size() + f.casters.size()) * sizeof(InstanceData);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Grows to at least double, so a slowly rising count does not resize each frame: from 1000
  // bytes, a need of 1200 gives 2000 and a need of 3000 gives 3000.
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  // Asking for new storage with no data lets the driver leave the old contents to draws still in
  // flight instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  if (!f.instances.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(f.instances.size() * sizeof(InstanceData)),
                    f.instances.data());
  // Casters follow directly after the colour instances; DrawShadowPass computes the same starting
  // offset.
  if (!f.casters.empty())
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(f.instances.size() * sizeof(InstanceData)),
                    static_cast<GLsizeiptr>(f.casters.size() * sizeof(InstanceData)), f.casters.data());
}

void GlBackend::DrawScene(const FrameData& f, RenderStats& stats) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The view mirrors z, so outward faces wind clockwise on screen.
  glFrontFace(GL_CW);
  // Opaque meshes go first so the sky fills only the pixels they left, and transparent ones last
  // so they blend over both.
  DrawMeshes(f, false, stats);
  if (f.sky) DrawSky(f, stats);
  DrawMeshes(f, true, stats);
}

// Draws a camera with a target texture into that texture. It leaves framebuffer 0 bound, and any
// later pass has to bind its own target.
void GlBackend::DrawView(const FrameData& f, RenderTarget& target, RenderStats& stats) {
  if (!ok_ || !f.hasCamera) return;
  RenderTarget::Gl& g = target.gl;
  // GL objects made in another context are of no use here, so the target gets new ones. A target
  // that carries this context's id but has no framebuffer is skipped on the next line.
  if (g.contextId != contextId_ && !MakeViewTarget(target)) return;
  if (!g.fbo) return;
  // Replaces the whole contents of the shared instance buffer, which is why every view and the
  // main world upload their own before drawing.
  UploadInstances(f);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  glViewport(0, 0, target.width(), target.height());
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Premultiplied, as the UI reads it: a see-through background adds nothing under what it is laid on.
  const Color& bg = f.skyHorizon;
  glClearColor(bg.r * bg.a, bg.g * bg.a, bg.b * bg.a, bg.a);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawScene(f, stats);
  DrawParticles(f, stats, false);  // soft particles read the screen's depth
  DrawTrails(f, stats);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  g.drawn = true;
}

void GlBackend::DrawShadowPass(const FrameData& f, RenderStats& stats) {
  const int size = QualitySettings::shadowMapSize();
  // The map is rebuilt only when the quality setting's size changes; if that fails, the pass is
  // skipped.
  if (size != shadowSize_ && !MakeShadowMap(size)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Checked after the clear, so that a frame without casters does not keep the shadows of the one
  // before.
  if (f.casterBatches.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // planes and open shapes cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the light, more on slopes, so that surfaces do not shadow
  // themselves through rounding.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(shadow_.id);
  glUniformMatrix4fv(shadow_.u[kLightViewProj], 1, GL_FALSE, glm::value_ptr(f.lightViewProjection));
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Batch indices count from the first caster: with 100 colour instances, a batch whose first is 5
  // starts at instance 105 of the buffer.
  const size_t base = f.instances.size() * sizeof(InstanceData);
  for (const Batch& b : f.casterBatches) {
    const MeshBuffers& m = MeshFor(b);
    glBindVertexArray(m.vao);
    SetInstanceAttributes(base + static_cast<size_t>(b.first) * sizeof(InstanceData));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, b.count);
    stats.drawCallsWorld++;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws either the opaque or the transparent batches, in the order the frame lists them. DrawScene
// calls it once for each kind.
void GlBackend::DrawMeshes(const FrameData& f, bool transparent, RenderStats& stats) {
  bool any = false;
  // Looks for a matching batch first, so that a pass with nothing to draw skips the program and
  // uniform setup.
  for (const Batch& b : f.batches) any = any || b.transparent == transparent;
  if (!any) return;
  glUseProgram(lit_.id);
  const auto& u = lit_.u;
  glUniformMatrix4fv(u[kViewProj], 1, GL_FALSE, glm::value_ptr(f.viewProjection));
  glUniformMatrix4fv(u[kLightViewProj], 1, GL_FALSE, glm::value_ptr(f.lightViewProjection));
  // One and a half shadow texels in world units, so the offset follows the map's resolution; zero
  // when the frame has no shadows.
  glUniform1f(u[kNormalOffset], f.shadows ? f.shadowTexelWorld * 1.5f : 0.0f);
  Vec3Uniform(u[kTowardLight], f.towardLight);
  Vec3Uniform(u[kLightColor], f.lightColor);
  Vec3Uniform(u[kAmbient], f.ambient);
  Vec3Uniform(u[kCameraPos], f.cameraPosition);
  Vec3Uniform(u[kSkyColor], Vec3(f.skyHorizon.r, f.skyHorizon.g, f.skyHorizon.b));
  glUniform1f(u[kShadowStrength], f.shadowStrength);
  const bool shadowOn = f.shadows && shadowSize_ > 0;
  // With a 2048 map and a shadow distance of 50 this is (0.00044, 40, 50, 1). The size test avoids
  // dividing by zero before any map exists, and the last value switches shadows on.
  glUniform4f(u[kShadowParams], shadowSize_ > 0 ? 0.9f / static_cast<float>(shadowSize_) : 0.0f,
              f.shadowDistance * 0.8f, f.shadowDistance, shadowOn ? 1.0f : 0.0f);
  glUniform1f(u[kLit], f.hasLight ? 1.0f : 0.0f);
  glUniform1f(u[kFog], f.fogDensity);
  glUniform1i(u[kTexture], 0);
  glUniform1i(u[kShadowMap], 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  // Back to unit 0, because the texture binds in the loop below act on the active unit and would
  // otherwise replace the shadow map.
  glActiveTexture(GL_TEXTURE0);
  if (transparent) {
    glEnable(GL_BLEND);
    // Alpha uses a factor of one so that it adds up as coverage. Alpha 0.5 over an empty
    // background stores 0.5, where the colour's factor would store 0.25; views with a see-through
    // background depend on this.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still tested against depth but do not write it, so they cannot hide
    // blended things drawn after them.
    glDepthMask(GL_FALSE);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (const Batch& b : f.batches) {
    if (b.transparent != transparent) continue;
    const MeshBuffers& m = MeshFor(b);
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
    glBindVertexArray(m.vao);
    // Batches share one buffer, so the pointers are moved for each draw, even when two batches use
    // the same mesh.
    SetInstanceAttributes(static_cast<size_t>(b.first) * sizeof(InstanceData));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, b.count);
    stats.drawCallsWorld++;
  }
  if (transparent) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
}

// Covers the background with a single triangle of three vertices and no vertex data. The inverse
// view-projection lets the program turn screen positions back into world directions.
void GlBackend::DrawSky(const FrameData& f, RenderStats& stats) {
  glUseProgram(sky_.id);
  const Mat4 inverse = glm::inverse(f.viewProjection);
  glUniformMatrix4fv(sky_.u[kInvViewProj], 1, GL_FALSE, glm::value_ptr(inverse));
  Vec3Uniform(sky_.u[kHorizon], Vec3(f.skyHorizon.r, f.skyHorizon.g, f.skyHorizon.b));
  Vec3Uniform(sky_.u[kTop], Vec3(f.skyTop.r, f.skyTop.g, f.skyTop.b));
  Vec3Uniform(sky_.u[kTowardLight], f.towardLight);
  Vec3Uniform(sky_.u[kLightColor], f.hasLight ? f.lightColor : Vec3(0));
  // Only where nothing was drawn: the far plane, at depth 1. Its triangle winds the other way round from
  // what the mirrored view calls a front face.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  stats.drawCallsWorld++;
  // Restores the state DrawScene set up, which the transparent meshes drawn next depend on.
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

// Draws every particle as an instance of one quad in a single call. Soft drawing needs both the
// caller's wish and a depth copy framebuffer; otherwise the particles are drawn plain.
void GlBackend::DrawParticles(const FrameData& f, RenderStats& stats, bool softAsked) {
  if (f.particles.empty()) return;
  const bool soft = softAsked && depthCopyFbo_;
  if (soft && !depthCopied_) {
    // The scene's depth cannot be sampled while it is also the depth buffer being drawn with, so
    // it is copied to a texture. GL accepts only GL_NEAREST for a depth blit.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthCopyFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    depthCopied_ = true;
    // The blit changed the framebuffer bindings, so the scene target has to be bound again before
    // drawing.
    BindTarget();
  }
  glUseProgram(particle_.id);
  const auto& u = particle_.u;
  glUniformMatrix4fv(u[kView], 1, GL_FALSE, glm::value_ptr(f.view));
  glUniformMatrix4fv(u[kProj], 1, GL_FALSE, glm::value_ptr(f.projection));
  glUniform4f(u[kSoft], soft ? 1.0f : 0.0f, f.nearPlane, f.farPlane, 0.4f);
  glUniform2f(u[kTargetSize], static_cast<float>(width_), static_cast<float>(height_));
  glUniform1i(u[kDepth], 2);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, depthCopyTexture_);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  // Refilling the same buffer keeps the attribute pointers recorded in particleVao_ valid, so they
  // need no setting here.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.particles.size() * sizeof(ParticleInstance)),
               f.particles.data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  // The quads have no back to hide, so they are drawn whichever way they wind.
  glDisable(GL_CULL_FACE);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(f.particles.size()));
  stats.drawCallsWorld++;
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Trail vertices arrive as a ready list of triangles, three vertices each and placed in the world,
// so one call draws all trails with no instancing.
void GlBackend::DrawTrails(const FrameData& f, RenderStats& stats) {
  if (f.trailVertices.empty()) return;
  glUseProgram(trail_.id);
  glUniformMatrix4fv(trail_.u[kViewProj], 1, GL_FALSE, glm::value_ptr(f.viewProjection));
  glBindVertexArray(trailVao_);
  glBindBuffer(GL_ARRAY_BUFFER, trailVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.trailVertices.size() * sizeof(TrailVertex)),
               f.trailVertices.data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(f.trailVertices.size()));
  stats.drawCallsWorld++;
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Shows the finished image in the window and, when asked, also copies it to memory. The sizes are
// written even when there is no scene target; pixels is then left as it was.
void GlBackend::Present(std::vector<uint8_t>* pixels, int* width, int* height) {
  if (width) *width = width_;
  if (height) *height = height_;
  if (!sceneFbo_) return;
  unsigned image = sceneFbo_;
  // A multisampled image cannot be read with glReadPixels, so it is first resolved into a
  // single-sampled framebuffer, and both the read and the window copy use that one.
  if (resolveFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    image = resolveFbo_;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, image);
  if (pixels) {
    // Four bytes per pixel, rows running from the bottom up as GL returns them. Width is widened
    // before multiplying so that the product is not computed in int.
    pixels->assign(static_cast<size_t>(width_) * height_ * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Source and destination rectangles are the same size, so the image reaches the window without
  // scaling.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace wobble
