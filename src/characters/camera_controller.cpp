#include "characters/camera_controller.hpp"

#include <algorithm>
#include <cmath>

#include "core/level.hpp"
#include "core/round_state.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/graphic.hpp"

namespace wobble {
namespace {

constexpr float kSkin = 0.02f;  // left between a swept camera and what stopped it
constexpr int kMaxPushes = 8;
constexpr int kMaxLifts = 64;

// From the camera's position to the corners of its near plane.
float NearReach(const Camera* cam) {
  if (!cam) return 0;
  const float t = std::tan(Math::kDeg2Rad * cam->fieldOfView * 0.5f);
  const float a = cam->aspect();
  return cam->nearClipPlane * std::sqrt(1 + t * t * (1 + a * a));
}

}  // namespace

// ---- CameraRig

void CameraRig::Track(float dt, bool snap) {
  if (!Target) return;
  const Vec3 target = Target->renderPosition();  // as drawn between physics steps
  Vec3 p = transform().position();
  if (snap || FollowSharpness <= 0) {
    p = target;
  } else {
    const float t = 1.0f - std::exp(-FollowSharpness * std::max(dt, 0.0f));
    p.x = Math::Lerp(p.x, target.x, t);
    p.z = Math::Lerp(p.z, target.z, t);
    p.y = target.y;  // the centre of mass height is already averaged
  }
  transform().SetPosition(p);
}

CameraRig::Mount& CameraRig::MountFor(Transform& mount) {
  std::erase_if(mounts_, [](const Mount& m) { return !m.transform; });
  for (Mount& m : mounts_)
    if (m.transform.get() == &mount) return m;
  Mount m;
  m.transform = &mount;
  m.rest = mount.localPosition();
  m.distance = glm::length(m.rest);
  mounts_.push_back(m);
  return mounts_.back();
}

float CameraRig::ClearDistance(const Vec3& from, const Vec3& dir, float length, float radius) const {
  float clear = length;
  if (auto hit =
          Physics::SphereCast(from, radius, dir, length, BlockingMask, QueryTriggerInteraction::Ignore))
    clear = hit->distance - kSkin;
  // The sweep passes over what the sphere starts in (the pivot close to a wall); the ray still sees it.
  if (auto hit = Physics::Raycast(from, dir, length + radius, BlockingMask, QueryTriggerInteraction::Ignore))
    clear = std::min(clear, hit->distance - radius);
  return std::max(clear, 0.0f);
}

void CameraRig::KeepInSight(Transform& mount, float dt, float nearReach) {
  Mount& m = MountFor(mount);
  const float restLength = glm::length(m.rest);
  if (restLength < 1e-4f) return;
  const Vec3 pivot = transform().position();
  const Vec3 restWorld = mount.parent() ? mount.parent()->TransformPoint(m.rest) : m.rest;
  const Vec3 way = restWorld - pivot;
  const float worldLength = glm::length(way);
  if (worldLength < 1e-4f) return;
  const float localPerWorld = restLength / worldLength;

  const float clear = ClearDistance(pivot, way / worldLength, worldLength, nearReach + Clearance);
  const float wanted = std::min(restLength, clear * localPerWorld);
  // In at once, so a wall never covers the player; back out gently, unless the pivot is inside geometry
  // (the COMP's averaged height still rising after a respawn): the way out runs through that body.
  if (wanted < m.distance ||
      Physics::CheckSphere(pivot, kSkin, BlockingMask, QueryTriggerInteraction::Ignore))
    m.distance = wanted;
  else
    m.distance = Math::MoveTowards(m.distance, wanted, ReturnSpeed * localPerWorld * std::max(dt, 0.0f));
  mount.SetLocalPosition(m.rest * (m.distance / restLength));
}

bool CameraRig::Fits(const Vec3& p, float radius, bool needSight) const {
  if (Physics::CheckSphere(p, radius, BlockingMask, QueryTriggerInteraction::Ignore)) return false;
  if (!needSight) return true;
  const Vec3 way = transform().position() - p;
  const float length = glm::length(way);
  return length < 1e-4f || !Physics::Raycast(p, way, length, BlockingMask, QueryTriggerInteraction::Ignore);
}

Vec3 CameraRig::Outside(const Vec3& p, const Vec3& target, float minY, float nearReach) const {
  const float radius = nearReach + Clearance;
  const bool needSight = transform().position().y >= minY;
  if (Fits(p, radius, needSight)) return p;
  // The mount's way from the pivot is clear unless the pivot itself is close to a surface or the lowest
  // height lifted the mount; then out of what it touches, the nearest way, or up where down is too low.
  Vec3 q = target;
  for (int i = 0; i < kMaxPushes; ++i) {
    const Vec3 push = Physics::SpherePushOut(q, radius, BlockingMask, QueryTriggerInteraction::Ignore);
    if (push == Vec3(0)) return q;
    q += q.y + push.y >= minY ? push : Vec3(0, radius, 0);
  }
  // Squeezed where no sphere fits (under a closing gate): straight up until clear.
  for (int i = 0;
       i < kMaxLifts && Physics::CheckSphere(q, radius, BlockingMask, QueryTriggerInteraction::Ignore); ++i)
    q.y += radius;
  return q;
}

// ---- FollowCamera

float FollowCamera::NextPitch(float pitch, float v) {
  if (v == 0) return pitch;
  const float next = pitch - kOrbitDegreesPerUnit * v;
  return next > 0 && next < kMaxPitch ? next : pitch;
}

void FollowCamera::AddMounts(Transform& lookPoint) {
  for (auto [name, at] : {std::pair{"CamNear", Vec3(0, 1.1f, -8)}, std::pair{"CamMiddle", Vec3(0, 1.5f, -12)},
                          std::pair{"CamFar", Vec3(0, 2, -17)}}) {
    SceneObject* mount = SceneObject::Create(name, &lookPoint);
    mount->transform().SetLocalPosition(at);
    Cams.push_back(&mount->transform());
  }
}

Transform* FollowCamera::Moved() const {
  return cam ? &cam->transform() : &transform();
}

CameraRig* FollowCamera::Rig() const {
  return LookPoint ? LookPoint->gameObject()->GetComponent<CameraRig>() : nullptr;
}

bool FollowCamera::SetUpRig(const Level& level) {
  if (Cams.empty()) {
    Logger::Info("the follow camera has no mount points: it stays where it is");
    return false;
  }
  int index = level._CamNumber;
  if (index < 0 || index >= static_cast<int>(Cams.size())) {
    const int clamped = std::clamp(index, 0, static_cast<int>(Cams.size()) - 1);
    Logger::Info("level \"" + level.gameObject()->name() + "\" asks for camera mount " +
                 std::to_string(index) + " of " + std::to_string(Cams.size()) + ": using mount " +
                 std::to_string(clamped));
    index = clamped;
  }
  TargetPoint = Cams[index];
  if (!TargetPoint) {
    Logger::Info("camera mount " + std::to_string(index) +
                 " is missing: the follow camera stays where it is");
    return false;
  }
  if (LookPoint) {
    const Vec3 e = LookPoint->localEulerAngles();
    LookPoint->SetLocalEulerAngles({level.CameraAngle, e.y, e.z});
    currentSwipeValue2 = LookPoint->localEulerAngles().x;
  }
  if (CameraRig* rig = Rig()) rig->Track(0, true);
  return true;
}

void FollowCamera::Orbit() {
  if (!LookPoint) return;
  const float h = Input::GetAxis(aimHorzAxis);
  if (h != 0) {
    currentSwipeValue += kOrbitDegreesPerUnit * h;
    LookPoint->SetLocalEulerAngles({LookPoint->localEulerAngles().x, currentSwipeValue, 0});
  }
  const float v = Input::GetAxis(aimVerAxis);
  const float pitch = NextPitch(currentSwipeValue2, v);
  if (pitch != currentSwipeValue2) {
    currentSwipeValue2 = pitch;
    LookPoint->SetLocalEulerAngles({currentSwipeValue2, LookPoint->localEulerAngles().y, 0});
  }
}

void FollowCamera::PlaceHeadArrow() {
  const RoundState* round = RoundState::Current();
  Transform* arrow = round ? round->HeadArrow() : nullptr;
  if (!arrow || !cam || !LookPoint) return;
  const Vec3 s = cam->WorldToScreenPoint(LookPoint->position() + Vec3(0, kHeadArrowHeight, 0));
  arrow->SetPosition({s.x, s.y, 0});
}

void FollowCamera::FollowStep(const Level& level, bool exactY) {
  const float dt = Time::deltaTime();
  CameraRig* rig = Rig();
  if (rig) rig->Track(dt);
  Orbit();
  if (!TargetPoint) return;
  const float reach = NearReach(cam.get());
  if (rig) rig->KeepInSight(*TargetPoint, dt, reach);

  Transform* moved = Moved();
  const float minY = level.CameraFallMinY;
  const Vec3 mount = TargetPoint->position();
  const Vec3 target(mount.x, Math::Clamp(mount.y, minY, kMaxCameraY), mount.z);
  Vec3 p = moved->position();
  const bool following = p.y >= minY;
  if (following) {
    p = Math::Lerp(p, target, Math::Clamp01(smoothness));
    if (exactY) p.y = target.y;
  } else {
    // Below the lowest height (the player fell off): lifted to the pivot's height, kept at the minimum.
    p.y = Math::Clamp(LookPoint ? LookPoint->position().y : p.y, minY, kMaxCameraY);
  }
  // Last, so that neither the easing nor the lowest height leaves the camera in geometry.
  if (rig) p = rig->Outside(p, target, minY, reach);
  moved->SetPositionAndRotation(p, TargetPoint->rotation());
  if (following) PlaceHeadArrow();
}

// ---- CameraController

void CameraController::Awake() {
  if (!cam) cam = GetComponent<Camera>();
  if (!cam) cam = Camera::main();
  if (cam && !_AudioListner) _AudioListner = cam->GetComponent<AudioListener>();
}

void CameraController::StartNow() {
  // The round starts this while the camera object is still inactive, before it has woken.
  if (!cam) Awake();
  const RoundState* round = RoundState::Current();
  if (!round || !round->CurrentLevel()) {
    Logger::Info("the follow camera was started without a current level");
    return;
  }
  SetUpRig(*round->CurrentLevel());
}

void CameraController::LateUpdate() {
  const RoundState* round = RoundState::Current();
  if (!round || !round->CurrentLevel()) return;
  if (round->Complete() || round->Over()) {
    if (_AudioListner && !_AudioListner->enabled()) _AudioListner->SetEnabled(true);
    return;
  }
  FollowStep(*round->CurrentLevel(), true);
}

WOBBLE_REGISTER_COMPONENT(CameraRig, WOBBLE_FIELD(Target), WOBBLE_FIELD(FollowSharpness),
                          WOBBLE_FIELD(Clearance), WOBBLE_FIELD(ReturnSpeed), WOBBLE_FIELD(BlockingMask))

WOBBLE_REGISTER_COMPONENT(CameraController, WOBBLE_FIELD(Cams), WOBBLE_FIELD(TargetPoint),
                          WOBBLE_FIELD(LookPoint), WOBBLE_FIELD(smoothness), WOBBLE_FIELD(cam),
                          WOBBLE_FIELD(currentSwipeValue), WOBBLE_FIELD(currentSwipeValue2),
                          WOBBLE_FIELD(aimHorzAxis), WOBBLE_FIELD(aimVerAxis), WOBBLE_FIELD(_AudioListner))

}  // namespace wobble
