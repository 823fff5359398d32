#include "platform/render/gl_backend.hpp"

#include "platform/render/gl_api.hpp"

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_util.hpp"
#include "platform/render/material.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_target.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

GlBackend* gCurrent = nullptr;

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

const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
out float vReceive;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // Normals by the inverse transpose of rotation x scale: divide by the squared axis scales.
  vec3 scale2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
  vec3 n = normalize(mat3(model) * (aNormal / max(scale2, vec3(1e-8))));
  vNormal = n;
  vWorld = world.xyz;
  vUv = aUv;
  vColor = iColor;
  vReceive = iParams.x;
  vShadow = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
)";

const char* kLitFragment = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadow;
in float vReceive;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uTowardLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uSkyColor;
uniform float uShadowStrength;
uniform vec4 uShadowParams;  // texel offset in map units, fade start, fade end, on
uniform float uLit;
uniform float uFog;  // density
layout(location = 0) out vec4 fragColor;

float ShadowAt(float distance) {
  if (uShadowParams.w < 0.5 || vReceive < 0.5) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // Four filtered taps: each already blends 2 x 2 texels, together a soft edge about three texels wide.
  float o = uShadowParams.x;
  float s = texture(uShadowMap, vec3(p.xy + vec2(-o, -o), p.z)) + texture(uShadowMap, vec3(p.xy + vec2(o, -o), p.z)) +
            texture(uShadowMap, vec3(p.xy + vec2(-o, o), p.z)) + texture(uShadowMap, vec3(p.xy + vec2(o, o), p.z));
  s *= 0.25;
  float fade = clamp((distance - uShadowParams.y) / max(uShadowParams.z - uShadowParams.y, 1e-3), 0.0, 1.0);
  return mix(s, 1.0, fade);
}

void main() {
  vec4 albedo = texture(uTexture, vUv) * vColor;
  if (uLit < 0.5) {
    fragColor = albedo;
    return;
  }
  vec3 n = normalize(vNormal);
  vec3 toEye = uCameraPos - vWorld;
  float distance = length(toEye);
  vec3 v = toEye / max(distance, 1e-5);
  float ndl = dot(n, uTowardLight);
  // Wrapped diffuse: the light reaches a little past the terminator, for a soft cartoon falloff.
  float diffuse = clamp((ndl + 0.25) / 1.25, 0.0, 1.0);
  float shadow = diffuse > 0.0 ? ShadowAt(distance) : 1.0;  // no taps where the light cannot reach
  float direct = diffuse * mix(1.0, shadow, uShadowStrength);
  vec3 ambient = uAmbient * (0.82 + 0.18 * n.y);
  vec3 h = normalize(uTowardLight + v);
  float specular = pow(max(dot(n, h), 0.0), 48.0) * 0.28 * shadow * step(0.0, ndl);
  float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.22 * (0.6 + 0.4 * n.y);
  vec3 c = albedo.rgb * (ambient + uLightColor * direct) + uLightColor * specular + uSkyColor * rim;
  // Roll off above 1 instead of clipping, so bright colours keep their hue.
  vec3 over = max(c - 0.8, 0.0);
  c = min(c, 0.8) + over / (1.0 + over * 2.5);
  float fd = distance * uFog;
  c = mix(c, uSkyColor, 1.0 - exp(-fd * fd));
  fragColor = vec4(c, albedo.a);
}
)";

const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

const char* kShadowFragment = R"(
void main() {}
)";

const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vDirection;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 farPoint = uInvViewProj * vec4(p, 1.0, 1.0);
  vec4 nearPoint = uInvViewProj * vec4(p, -1.0, 1.0);
  vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uHorizon;
uniform vec3 uTop;
uniform vec3 uTowardLight;
uniform vec3 uLightColor;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 d = normalize(vDirection);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.6)) : mix(uHorizon, uHorizon * 0.88, clamp(-d.y * 3.0, 0.0, 1.0));
  float sun = max(dot(d, uTowardLight), 0.0);
  c += uLightColor * (pow(sun, 300.0) * 0.6 + pow(sun, 12.0) * 0.12);
  fragColor = vec4(min(c, vec3(1.0)), 1.0);
}
)";

const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPositionSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iMisc;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vCorner;
out vec4 vColor;
out float vShape;
out float vDepth;
void main() {
  float c = cos(iMisc.x), s = sin(iMisc.x);
  vec2 corner = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y);
  vec4 eye = uView * vec4(iPositionSize.xyz, 1.0);
  eye.xy += corner * iPositionSize.w * 0.5;
  vCorner = aCorner;
  vColor = iColor;
  vShape = iMisc.y;
  vDepth = -eye.z;
  gl_Position = uProj * eye;
}
)";

const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vShape;
in float vDepth;
uniform sampler2D uDepth;
uniform vec4 uSoft;  // on, near, far, fade distance
uniform vec2 uTargetSize;
layout(location = 0) out vec4 fragColor;
void main() {
  float a = vColor.a;
  vec3 c = vColor.rgb;
  if (vShape < 0.5) {
    float r = length(vCorner);
    if (r > 1.0) discard;
    a *= 1.0 - smoothstep(0.3, 1.0, r);
    c *= 1.0 - 0.15 * r;
  } else {
    c *= 0.8 + 0.2 * (vCorner.x * 0.5 + 0.5);  // a flat scrap catching the light along one edge
  }
  if (uSoft.x > 0.5) {
    float z = texture(uDepth, gl_FragCoord.xy / uTargetSize).r * 2.0 - 1.0;
    float sceneDepth = 2.0 * uSoft.y * uSoft.z / (uSoft.z + uSoft.y - z * (uSoft.z - uSoft.y));
    a *= clamp((sceneDepth - vDepth) / uSoft.w, 0.0, 1.0);
  }
  fragColor = vec4(c, a);
}
)";

const char* kTrailVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kTrailFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

void Vec3Uniform(int location, const Vec3& v) {
  glUniform3f(location, v.x, v.y, v.z);
}

}  // namespace

GlBackend* GlBackend::Current() {
  return gCurrent;
}

void GlBackend::ReleaseTexture(unsigned name, uint64_t contextId) {
  if (gCurrent && gCurrent->contextId_ == contextId) {
    const GLuint n = name;
    glDeleteTextures(1, &n);
  }
}

void GlBackend::ReleaseTarget(RenderTarget& target) {
  RenderTarget::Gl& g = target.gl;
  if (gCurrent && gCurrent->contextId_ == g.contextId && g.fbo) {
    glDeleteFramebuffers(1, &g.fbo);
    glDeleteTextures(1, &g.color);
    glDeleteRenderbuffers(1, &g.depth);
  }
  g = RenderTarget::Gl{};
}

const char* GlBackend::shaderHeader() const {
  return gl::ShaderPrelude(gles_);
}

unsigned GlBackend::MakeProgram(const char* name, const char* vertex, const char* fragment) {
  const std::string header = shaderHeader();
  return gl::MakeProgram("renderer", name, header + vertex, header + fragment);
}

GlBackend::GlBackend(bool gles, uint64_t contextId) : gles_(gles), contextId_(contextId) {
  auto make = [&](Program& p, const char* name, const char* vs, const char* fs) {
    p.id = MakeProgram(name, vs, fs);
    if (!p.id) return false;
    for (int i = 0; i < kUniformCount; ++i) p.u[i] = glGetUniformLocation(p.id, kUniformNames[i]);
    return true;
  };
  ok_ = make(lit_, "lit", kLitVertex, kLitFragment) &&
        make(shadow_, "shadow", kShadowVertex, kShadowFragment) &&
        make(sky_, "sky", kSkyVertex, kSkyFragment) &&
        make(particle_, "particle", kParticleVertex, kParticleFragment) &&
        make(trail_, "trail", kTrailVertex, kTrailFragment);

  glGenBuffers(1, &instanceVbo_);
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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<int>(data.indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (unsigned a = kModel; a <= kParams; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    SetInstanceAttributes(0);
  }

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

  glGenVertexArrays(1, &emptyVao_);
  glBindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  if (glGetError() != GL_NO_ERROR) {
    Logger::Info("renderer: GL objects could not be made");
    ok_ = false;
  }
  gCurrent = this;
}

GlBackend::~GlBackend() {
  if (gCurrent == this) gCurrent = nullptr;
  FreeTargets();
  FreeShadowMap();
  for (Program* p : {&lit_, &shadow_, &sky_, &particle_, &trail_})
    if (p->id) glDeleteProgram(p->id);
  for (auto& m : meshes_) {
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

const GlBackend::MeshBuffers& GlBackend::MeshFor(const Batch& b) const {
  const int k = static_cast<int>(b.mesh) * 2;
  return b.detail == MeshDetail::kCoarse && meshes_[k + 1].vao ? meshes_[k + 1] : meshes_[k];
}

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

void GlBackend::FreeTargets() {
  const GLuint fbos[] = {sceneFbo_, resolveFbo_, depthCopyFbo_};
  glDeleteFramebuffers(3, fbos);
  const GLuint rbs[] = {sceneColor_, sceneDepth_, resolveColor_};
  glDeleteRenderbuffers(3, rbs);
  glDeleteTextures(1, &depthCopyTexture_);
  sceneFbo_ = resolveFbo_ = depthCopyFbo_ = sceneColor_ = sceneDepth_ = resolveColor_ = depthCopyTexture_ = 0;
  width_ = height_ = 0;
  samples_ = askedSamples_ = -1;
}

bool GlBackend::MakeTargets(int width, int height, int samples) {
  FreeTargets();
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  const int asked = std::min(samples, static_cast<int>(maxSamples));

  glGenFramebuffers(1, &sceneFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glGenRenderbuffers(1, &sceneColor_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, asked, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
  glGenRenderbuffers(1, &sceneDepth_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, asked, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  GLint got = 0;
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);

  if (got > 0) {
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glGenRenderbuffers(1, &resolveColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  glGenFramebuffers(1, &depthCopyFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, depthCopyFbo_);
  glGenTextures(1, &depthCopyTexture_);
  glBindTexture(GL_TEXTURE_2D, depthCopyTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthCopyTexture_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  if (!complete) {
    Logger::Info("renderer: a " + std::to_string(width) + " x " + std::to_string(height) + " target with " +
                 std::to_string(asked) + " samples could not be made");
    FreeTargets();
    return false;
  }
  width_ = width;
  height_ = height;
  samples_ = got;
  askedSamples_ = samples;
  return true;
}

void GlBackend::FreeShadowMap() {
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTexture_);
  shadowFbo_ = shadowTexture_ = 0;
  shadowSize_ = 0;
}

bool GlBackend::MakeShadowMap(int size) {
  FreeShadowMap();
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Logger::Info("renderer: a " + std::to_string(size) + " shadow map could not be made");
    FreeShadowMap();
    return false;
  }
  shadowSize_ = size;
  return true;
}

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

void GlBackend::BindTarget() {
  if (!sceneFbo_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glViewport(0, 0, width_, height_);
}

void GlBackend::DrawWorld(const FrameData& f, int width, int height, RenderStats& stats) {
  if (!ok_ || width <= 0 || height <= 0) return;
  const int samples = QualitySettings::antiAliasing();
  if (width != width_ || height != height_ || samples != askedSamples_) {
    if (width == failedWidth_ && height == failedHeight_ && samples == failedSamples_) return;
    // Without multisampled targets, draw single-sampled rather than not at all.
    const bool made = MakeTargets(width, height, samples) || (samples > 0 && MakeTargets(width, height, 0));
    if (!made) {
      failedWidth_ = width;
      failedHeight_ = height;
      failedSamples_ = samples;
      return;
    }
    askedSamples_ = samples;
  }
  stats.msaaSamples = samples_;
  stats.drawn = true;
  depthCopied_ = false;

  UploadInstances(f);

  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (f.hasCamera && f.shadows) DrawShadowPass(f, stats);

  BindTarget();
  const Color& bg = f.hasCamera ? f.skyHorizon : Color{0, 0, 0, 1};
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (f.hasCamera) {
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
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  if (!f.instances.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(f.instances.size() * sizeof(InstanceData)),
                    f.instances.data());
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
  DrawMeshes(f, false, stats);
  if (f.sky) DrawSky(f, stats);
  DrawMeshes(f, true, stats);
}

bool GlBackend::MakeViewTarget(RenderTarget& target) {
  ReleaseTarget(target);
  RenderTarget::Gl& g = target.gl;
  const int w = target.width(), h = target.height();
  glGenFramebuffers(1, &g.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
  glGenTextures(1, &g.color);
  glBindTexture(GL_TEXTURE_2D, g.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.color, 0);
  glGenRenderbuffers(1, &g.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
  g.contextId = contextId_;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Logger::Info("renderer: a " + std::to_string(w) + " x " + std::to_string(h) +
                 " render target could not be made");
    ReleaseTarget(target);
    g.contextId = contextId_;  // not tried again in this context
    return false;
  }
  return true;
}

void GlBackend::DrawView(const FrameData& f, RenderTarget& target, RenderStats& stats) {
  if (!ok_ || !f.hasCamera) return;
  RenderTarget::Gl& g = target.gl;
  if (g.contextId != contextId_ && !MakeViewTarget(target)) return;
  if (!g.fbo) return;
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
  if (size != shadowSize_ && !MakeShadowMap(size)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (f.casterBatches.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // planes and open shapes cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(shadow_.id);
  glUniformMatrix4fv(shadow_.u[kLightViewProj], 1, GL_FALSE, glm::value_ptr(f.lightViewProjection));
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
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

void GlBackend::DrawMeshes(const FrameData& f, bool transparent, RenderStats& stats) {
  bool any = false;
  for (const Batch& b : f.batches) any = any || b.transparent == transparent;
  if (!any) return;
  glUseProgram(lit_.id);
  const auto& u = lit_.u;
  glUniformMatrix4fv(u[kViewProj], 1, GL_FALSE, glm::value_ptr(f.viewProjection));
  glUniformMatrix4fv(u[kLightViewProj], 1, GL_FALSE, glm::value_ptr(f.lightViewProjection));
  glUniform1f(u[kNormalOffset], f.shadows ? f.shadowTexelWorld * 1.5f : 0.0f);
  Vec3Uniform(u[kTowardLight], f.towardLight);
  Vec3Uniform(u[kLightColor], f.lightColor);
  Vec3Uniform(u[kAmbient], f.ambient);
  Vec3Uniform(u[kCameraPos], f.cameraPosition);
  Vec3Uniform(u[kSkyColor], Vec3(f.skyHorizon.r, f.skyHorizon.g, f.skyHorizon.b));
  glUniform1f(u[kShadowStrength], f.shadowStrength);
  const bool shadowOn = f.shadows && shadowSize_ > 0;
  glUniform4f(u[kShadowParams], shadowSize_ > 0 ? 0.9f / static_cast<float>(shadowSize_) : 0.0f,
              f.shadowDistance * 0.8f, f.shadowDistance, shadowOn ? 1.0f : 0.0f);
  glUniform1f(u[kLit], f.hasLight ? 1.0f : 0.0f);
  glUniform1f(u[kFog], f.fogDensity);
  glUniform1i(u[kTexture], 0);
  glUniform1i(u[kShadowMap], 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glActiveTexture(GL_TEXTURE0);
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (const Batch& b : f.batches) {
    if (b.transparent != transparent) continue;
    const MeshBuffers& m = MeshFor(b);
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
    glBindVertexArray(m.vao);
    SetInstanceAttributes(static_cast<size_t>(b.first) * sizeof(InstanceData));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, b.count);
    stats.drawCallsWorld++;
  }
  if (transparent) {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
}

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
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void GlBackend::DrawParticles(const FrameData& f, RenderStats& stats, bool softAsked) {
  if (f.particles.empty()) return;
  const bool soft = softAsked && depthCopyFbo_;
  if (soft && !depthCopied_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthCopyFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    depthCopied_ = true;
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
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.particles.size() * sizeof(ParticleInstance)),
               f.particles.data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(f.particles.size()));
  stats.drawCallsWorld++;
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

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

void GlBackend::Present(std::vector<uint8_t>* pixels, int* width, int* height) {
  if (width) *width = width_;
  if (height) *height = height_;
  if (!sceneFbo_) return;
  unsigned image = sceneFbo_;
  if (resolveFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    image = resolveFbo_;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, image);
  if (pixels) {
    pixels->assign(static_cast<size_t>(width_) * height_ * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace wobble
