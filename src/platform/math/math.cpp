/*
 * Builds and compares rotations, interpolates values and measures vectors on top of glm. The
 * functions keep no state; SmoothDamp's velocity belongs to the caller, who passes the same
 * variable back at each step. Angles come in and go out in degrees and turn into radians only
 * around the trigonometry. Rotation builders pass their directions through Normalized and test for
 * an exact zero vector, so a degenerate direction ends as the identity instead of NaN. Clamped
 * interpolations share Clamp01, and the angle helpers rest on Repeat.
 */
#include "platform/math/math.hpp"

#include <algorithm>
#include <cmath>

namespace wobble::Math {

// The rightmost factor acts on a vector first. EulerAngles inverts exactly this order, so the two
// must change together.
Quat Euler(const Vec3& d) {
  const Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
// fmod keeps the sign of its input: -30 stays -30 and becomes 330. A tiny negative such as -1e-9
// rounds to exactly 360 when 360 is added, which the last test turns into 0.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vec3 EulerAngles(const Quat& qIn) {
  // Invert q = qy * qx * qz through its rotation matrix: m = Ry Rx Rz.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row]. Row 1 col 2 is -sin(x).
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Below about 89.2 degrees of pitch, both arguments of each atan2 carry the same positive factor
  // cos(x), which cancels out.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vec3(Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  const Vec3 n = Normalized(axis);
  if (n == Vec3(0)) return Identity();
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = Normalized(forward);
  if (f == Vec3(0)) return Identity();
  Vec3 u = up;
  // With up parallel to forward the cross product vanishes and could not be normalised. World y
  // steps in, or z when forward itself is close to y.
  if (glm::length(glm::cross(u, f)) < 1e-6f) u = std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
  const Vec3 r = glm::normalize(glm::cross(u, f));
  // f and r are perpendicular unit vectors, so u2 already has length 1.
  const Vec3 u2 = glm::cross(f, r);
  glm::mat3 m(r, u2, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  const Vec3 a = Normalized(from), b = Normalized(to);
  if (a == Vec3(0) || b == Vec3(0)) return Identity();
  const float d = glm::dot(a, b);
  if (d > 0.999999f) return Identity();
  // Opposite vectors have no unique axis, so a half turn about some perpendicular one is used;
  // crossing with x fails when a lies along x, hence the second try with y.
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(Vec3(1, 0, 0), a);
    if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3(0, 1, 0), a);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  const Vec3 c = glm::cross(a, b);
  // (1 + cos, sin * axis) is parallel to the half-angle quaternion, so normalising replaces the
  // trigonometry. From x to y: d = 0, c = (0, 0, 1), giving 90 degrees about z.
  return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value; the cap at 1 keeps acos in its
  // domain.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float Angle(const Vec3& from, const Vec3& to) {
  const float den = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (den < 1e-15f) return 0;
  return std::acos(std::clamp(glm::dot(from, to) / den, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  const float a = Angle(from, to);
  // From x to y is +90 about +z and -90 about -z. A zero product, as with opposite vectors, counts
  // as positive.
  return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0) return to;
  // With 90 degrees to go and maxDegrees 30, t is 1/3. The early return above avoids dividing by
  // zero.
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * Clamp01(t);
}
Color Lerp(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  Quat bb = b;
  // Negating b keeps its rotation but puts it on the near side of a, so the path is the short one.
  if (glm::dot(a, b) < 0) bb = -b;
  return glm::normalize(glm::slerp(a, bb, t));
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  Quat bb = glm::dot(a, b) < 0 ? -b : b;
  return Normalized(
      Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
float InverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

float DeltaAngle(float current, float target) {
  // From 350 to 10, Repeat(-340, 360) gives 20; from 10 to 350 it gives 340, which becomes -20.
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float LerpAngle(float a, float b, float t) {
  // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 d = target - current;
  const float len = glm::length(d);
  // The zero test matters when maxDelta is negative, where the first test fails and the division
  // would give NaN.
  if (len <= maxDelta || len == 0) return target;
  return current + d / len * maxDelta;
}

float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
int Clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}

float Repeat(float t, float length) {
  // floor makes negatives wrap upwards: Repeat(-1, 3) is -1 + 3 = 2. Clamp absorbs rounding at the
  // ends; length must be positive.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // With length 3, t = 4 folds back to 3 - |4 - 3| = 2.
  return length - std::abs(t - length);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) for a critically damped spring: at x = 1 it gives 1 / 2.715, about 0.368.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // One comparison catches overshoot both ways: rising to 10, an out of 10.2 gives true == true;
  // falling to 0, an out of -0.1 gives false == false. The value then lands on target with zero
  // velocity.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt) {
  return Vec3(SmoothDamp(current.x, target.x, velocity.x, smoothTime, dt),
              SmoothDamp(current.y, target.y, velocity.y, smoothTime, dt),
              SmoothDamp(current.z, target.z, velocity.z, smoothTime, dt));
}

Vec3 Normalized(const Vec3& v) {
  const float len = glm::length(v);
  // A NaN length also fails this test and gives zero.
  return len > 1e-5f ? v / len : Vec3(0);
}

float Magnitude(const Vec3& v) {
  return glm::length(v);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  const float len = glm::length(v);
  return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
  const float n2 = glm::dot(normal, normal);
  if (n2 < 1e-12f) return v;
  // Dividing by the squared length lets normal have any length: (1, 2, 0) against (0, 2, 0) leaves
  // (1, 0, 0).
  return v - normal * (glm::dot(v, normal) / n2);
}

Quat Normalized(const Quat& q) {
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(len > 1e-6f) || !std::isfinite(len)) return Identity();
  return Quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

bool IsFinite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool IsFinite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace wobble::Math
