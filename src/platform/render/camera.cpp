/*
 * Turns a camera's transform and lens settings into view and projection matrices, and converts
 * points between world, viewport and screen. The point conversions work from the transform and the
 * tangent of the half angle instead of multiplying the matrices, so the two paths agree only while
 * both use the same clamped lens helpers. Enabling a camera enters it in RenderRegistry's camera
 * list and disabling removes it; main() searches that list afresh on each call.
 */
#include "platform/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/render_frame.hpp"
#include "platform/render/render_target.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {
namespace {

// Half the view's height at one metre in front of the camera.
float TanHalf(const Camera& c) {
  // At 180 degrees the tangent runs off to infinity, and at 0 it is zero, which
  // WorldToViewportPoint divides by. 60 degrees gives tan(30) = 0.577.
  const float fov = Math::Clamp(c.fieldOfView, 1.0f, 179.0f);
  return std::tan(fov * 0.5f * Math::kDeg2Rad);
}

float NearOf(const Camera& c) {
  return std::max(c.nearClipPlane, 1e-4f);
}

float FarOf(const Camera& c) {
  return std::max(c.farClipPlane, NearOf(c) * 1.001f + 1e-3f);
}

}  // namespace

Camera* Camera::main() {
  const auto& cameras = RenderRegistry::Cameras();
  Camera* first = nullptr;
  for (Camera* c : cameras) {
    if (c->targetTexture) continue;
    if (c->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

int Camera::pixelWidth() const {
  return targetTexture ? targetTexture->width() : Screen::width();
}

int Camera::pixelHeight() const {
  return targetTexture ? targetTexture->height() : Screen::height();
}

float Camera::aspect() const {
  const int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  const Mat4 rigid = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  // Our cameras look along +z with +x on the right; GL's eye looks along -z. Mirroring z does both.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(rigid);
}

Mat4 Camera::projectionMatrix() const {
  return glm::perspective(2.0f * std::atan(TanHalf(*this)), aspect(), NearOf(*this), FarOf(*this));
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Transform& t = transform();
  const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  const float tanHalf = TanHalf(*this);
  const float z = local.z;
  // Avoids dividing by zero in the camera's own plane. A point behind keeps its negative depth,
  // which mirrors x and y, so callers must check the returned z before using them.
  const float depth = std::abs(z) > 1e-7f ? z : 1e-7f;
  const float nx = local.x / (depth * tanHalf * aspect());
  const float ny = local.y / (depth * tanHalf);
  return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Transform& t = transform();
  const float w = static_cast<float>(std::max(1, pixelWidth())),
              h = static_cast<float>(std::max(1, pixelHeight()));
  const float tanHalf = TanHalf(*this);
  // Maps pixels to -1..1 and then to the offset at one metre: x = 600 of 800 pixels gives 0.5
  // before the lens scaling.
  const float x = (2.0f * screen.x / w - 1.0f) * tanHalf * aspect();
  const float y = (2.0f * screen.y / h - 1.0f) * tanHalf;
  return t.position() + t.rotation() * (Vec3(x, y, 1.0f) * screen.z);
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  // NearOf is above zero, so the near point differs from the camera position and the direction has
  // a length to normalise.
  const Vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, NearOf(*this)});
  return {nearPoint, Math::Normalized(nearPoint - transform().position())};
}

void Camera::OnEnable() {
  RenderRegistry::EnsureSystems();
  RenderRegistry::Add(RenderRegistry::Cameras(), this);
}

void Camera::OnDisable() {
  RenderRegistry::Remove(RenderRegistry::Cameras(), this);
}

WOBBLE_REGISTER_COMPONENT(Camera, WOBBLE_FIELD(fieldOfView), WOBBLE_FIELD(nearClipPlane),
                          WOBBLE_FIELD(farClipPlane), WOBBLE_FIELD(clearFlags), WOBBLE_FIELD(backgroundColor),
                          WOBBLE_FIELD(skyTopColor), WOBBLE_FIELD(fogDensity));

}  // namespace wobble
