#pragma once
// Vector maths in the conventions the game's numbers assume: y up, courses along +z, Euler angles in degrees
// applied about z, then x, then y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace wobble {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

namespace Math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
constexpr float kEpsilon = 1e-6f;

inline Quat Identity() {
  return Quat(1, 0, 0, 0);
}  // glm takes w first

// q = qy * qx * qz, angles in degrees.
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) {
  return Euler(Vec3(x, y, z));
}
// Each angle in [0, 360).
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Maps +z onto forward and keeps +y as close to up as it can; a zero forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// The shortest rotation taking from onto to.
Quat FromToRotation(const Vec3& from, const Vec3& to);
float Angle(const Quat& a, const Quat& b);      // degrees
float Angle(const Vec3& from, const Vec3& to);  // degrees, unsigned
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

// Interpolations clamp t to [0, 1]; rotations take the shorter way.
float Lerp(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Color Lerp(const Color& a, const Color& b, float t);
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat Lerp(const Quat& a, const Quat& b, float t);  // normalised linear
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float LerpAngle(float a, float b, float t);
float DeltaAngle(float current, float target);  // in (-180, 180]
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Repeat(float t, float length);
float PingPong(float t, float length);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime);

// Zero in gives zero out, never NaN.
Vec3 Normalized(const Vec3& v);
float Magnitude(const Vec3& v);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
// Normalised; one of near-zero length gives the identity.
Quat Normalized(const Quat& q);
bool IsFinite(const Vec3& v);
bool IsFinite(const Quat& q);

}  // namespace Math
}  // namespace wobble
