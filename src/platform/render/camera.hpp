#pragma once
// The camera that draws the world: perspective, looking along its transform's forward (+z) with +x on the
// right of the screen. The audio listener lives on the same scene object as the main camera, so what the
// player hears follows what the player sees.
//
// Screen points are in pixels of the drawn image (Screen::width() x Screen::height()), origin at the
// bottom-left corner; z of a screen point is the distance in world units in front of the camera.
#include <cstdint>
#include <memory>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class RenderTarget;

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags : int {
  kSky = 0,         // a vertical gradient from backgroundColor at the horizon to skyTopColor overhead
  kSolidColor = 1,  // backgroundColor everywhere
};

class Camera : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  CameraClearFlags clearFlags = CameraClearFlags::kSky;
  Color backgroundColor{0.62f, 0.84f, 1.0f, 1};  // the clear colour
  Color skyTopColor{0.24f, 0.55f, 0.95f, 1};
  // Haze towards backgroundColor with distance: 1 - exp(-(d * fogDensity)^2); 0 for none.
  float fogDensity = 0.006f;
  // The layers (1 << layer) whose renderers, particles and trails it draws.
  uint32_t cullingMask = 0xFFFFFFFFu;
  // When set, the camera draws into this picture (without shadows) instead of the screen, and is never the
  // main camera; its aspect and pixels are the target's. A see-through background colour stays see-through.
  std::shared_ptr<RenderTarget> targetTexture;

  // The enabled camera tagged "MainCamera", else the first enabled camera, of those without a target
  // texture; null when there is none. Only this camera draws to the screen.
  static Camera* main();

  // Of the screen it draws to.
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // World to the GL eye space (z mirrored: the eye looks along -z there), and eye to clip space.
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;

  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // x and y in 0..1 across the screen, z as for screen points.
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  // From the near plane at the screen point (x, y in pixels), away from the camera.
  Ray ScreenPointToRay(const Vec2& screen) const;
  Ray ScreenPointToRay(const Vec3& screen) const { return ScreenPointToRay(Vec2(screen)); }
  // The world point at the screen point, screen.z units in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace wobble
