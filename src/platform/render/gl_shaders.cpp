/*
 * Holds the GLSL for the world's draw passes as raw strings, in vertex and fragment pairs whose
 * outputs and inputs must match by name and type. The lit and shadow pairs read the instance
 * matrix from the same attribute locations, 3 to 6, so one mesh layout can feed both. The shadow
 * pair writes only depth, which the lit fragment stage then compares against; soft particles
 * likewise read scene depth, so both depths must exist before those draws.
 */
#include "platform/render/gl_shaders.hpp"

namespace wobble::gl_shaders {

// The model matrix's columns carry the axis scales, so dividing the normal by their squares and
// multiplying by the matrix leaves one net division by scale. With scale (2, 1, 1), normal (1, 1,
// 0) becomes (0.25, 1, 0), then (0.5, 1, 0) before normalising. The 1e-8 floor avoids dividing by
// zero on a flattened axis. Only the shadow lookup position is pushed along the normal, not the
// drawn one.
const char* const kLitVertex = R"(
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

const char* const kLitFragment = R"(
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

// Must place vertices exactly as kLitVertex does, with the same matrix layout and light transform,
// or the stored depths would not line up with the later lookup.
const char* const kShadowVertex = R"(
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

// Empty because depth is written by the fixed pipeline; no colour output is declared.
const char* const kShadowFragment = R"(
void main() {}
)";

// Three vertices without attributes form one triangle, (-1, -1), (3, -1), (-1, 3), that covers the
// whole screen. Depth lands exactly on the far plane, so a strict less-than test against a buffer
// cleared to 1 would reject it.
const char* const kSkyVertex = R"(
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

// The branch on d.y keeps pow away from a negative base. Below the horizon the colour darkens to
// 88 percent, reached at d.y = -1/3. The two sun powers give a tight disc and a wide glow.
const char* const kSkyFragment = R"(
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

// The corner is added after the view transform, so the quad faces the camera. Corners at -1 and 1
// times half the size give a quad iPositionSize.w wide. vCorner stays unrotated, so the shading
// turns with the particle.
const char* const kParticleVertex = R"(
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

// Soft fading turns stored depth back into eye distance with the perspective formula: z = -1 gives
// near and z = 1 gives far. A particle 0.1 in front of a surface with fade distance 0.4 keeps a
// quarter of its alpha, and one behind it gets none. uSoft.w must not be zero while fading is on.
const char* const kParticleFragment = R"(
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

// Positions arrive in world space, so there is no model matrix.
const char* const kTrailVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kTrailFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

}  // namespace wobble::gl_shaders
