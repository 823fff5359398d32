#pragma once
// The follow camera. A rig does the framing: a pivot (LookPoint) that rides on the player's centre of mass,
// with mount points (Cams) at several distances as its children. The orbit stick turns the pivot, which
// swings the mounts around the player; every frame, after all updates, the camera copies the active mount's
// pose, never going below the level's lowest camera height, and puts the HUD's arrow over the player's head.
#include <string>
#include <utility>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class AudioListener;
class Camera;
class Level;

// The pivot of the rig. It follows Target (the player's COMP, whose height is already a moving average):
// x and z ease with FollowSharpness (0 follows exactly), y is copied. It also keeps the camera out of level
// geometry with the player in sight: walls behind, floors above and the edges of a gap the player fell into.
class CameraRig : public Component {
 public:
  Ref<Transform> Target;
  float FollowSharpness = 20;  // per second, for x and z
  float Clearance = 0.1f;      // kept between the camera's near plane and the geometry
  float ReturnSpeed = 6;       // mount distance regained per second once the way is clear
  int BlockingMask = 1 << 14;  // level geometry ("Ground": floors, walls, closed doors)

  // Moves the pivot towards the target (at once when snap is set). The camera calls this first in its
  // frame, so the order against other late updates does not matter.
  void Track(float dt, bool snap = false);
  // Slides the mount along its rest direction so that a sphere around the camera's near plane (nearReach
  // from the camera's centre to its corners) gets from the pivot to it untouched; the mount keeps its
  // rest position when nothing is in the way.
  void KeepInSight(Transform& mount, float dt, float nearReach);
  // The camera position p, or target (the mount, already at the lowest camera height) when geometry is
  // around p or between it and the pivot, pushed out of any collider it still touches and never below
  // minY. The player need not be in sight once the pivot is below minY: the camera no longer follows.
  Vec3 Outside(const Vec3& p, const Vec3& target, float minY, float nearReach) const;

 private:
  struct Mount {
    Ref<Transform> transform;
    Vec3 rest{0};
    float distance = 0;  // current distance from the pivot
  };
  Mount& MountFor(Transform& mount);
  float ClearDistance(const Vec3& from, const Vec3& dir, float length, float radius) const;
  bool Fits(const Vec3& p, float radius, bool needSight) const;
  std::vector<Mount> mounts_;
};

// What the round camera and its tutorial twin share: the rig fields, the start and the frame steps.
class FollowCamera : public Component {
 public:
  static constexpr float kOrbitDegreesPerUnit = 2;
  static constexpr float kMaxPitch = 45;
  static constexpr float kHeadArrowHeight = 2.5f;
  static constexpr float kMaxCameraY = 10000;

  std::vector<Ref<Transform>> Cams;
  Ref<Transform> TargetPoint;
  Ref<Transform> LookPoint;
  float smoothness = 10;  // used directly as t: 1 or more puts the camera on the mount every frame
  Ref<Camera> cam;
  float currentSwipeValue = 0;   // yaw of the pivot, degrees
  float currentSwipeValue2 = 0;  // pitch of the pivot, degrees, held inside (0, 45)
  std::string aimHorzAxis = "Horizontal2";
  std::string aimVerAxis = "Verticle2";

  // The pitch after a vertical orbit value v: the change is dropped when it would leave (0, 45).
  static float NextPitch(float pitch, float v);
  // The near, middle and far mounts under the pivot, a little above the line to it, so the player sits below
  // the screen's centre.
  void AddMounts(Transform& lookPoint);

 protected:
  // Picks the level's mount and sets the pivot's starting pitch. False (with one log line) without mounts.
  bool SetUpRig(const Level& level);
  // One frame after all updates: rig, orbit, follow and head arrow. exactY gives the camera the clamped
  // mount height every frame (the round camera); without it the eased height is kept (the tutorial's).
  void FollowStep(const Level& level, bool exactY);
  Transform* Moved() const;  // the camera's transform, or this object's when there is no camera
  CameraRig* Rig() const;

 private:
  void Orbit();
  void PlaceHeadArrow();
};

// On the round's follow camera; the round controller starts it once the level is in place.
class CameraController : public FollowCamera {
 public:
  Ref<AudioListener> _AudioListner;

  void Awake() override;
  // Takes the current level's mount and pitch.
  void StartNow();
  void LateUpdate() override;
};

}  // namespace wobble
