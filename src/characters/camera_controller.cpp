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

// ---- CameraRig

void CameraRig::Track(float dt, bool snap) {
  if (!Target) return;
  const Vec3 target = Target->position();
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

void CameraRig::KeepInSight(Transform& mount, float dt) {
  Mount& m = MountFor(mount);
  const float restLength = glm::length(m.rest);
  if (restLength < 1e-4f) return;
  const Vec3 pivot = transform().position();
  const Vec3 restWorld = mount.parent() ? mount.parent()->TransformPoint(m.rest) : m.rest;
  const Vec3 way = restWorld - pivot;
  const float worldLength = glm::length(way);
  if (worldLength < 1e-4f) return;
  const float localPerWorld = restLength / worldLength;

  float wanted = restLength;
  if (auto hit = Physics::Raycast(pivot, way / worldLength, worldLength + Clearance, BlockingMask,
                                  QueryTriggerInteraction::Ignore)) {
    const float clear = std::max(hit->distance - Clearance, MinDistance);
    wanted = std::min(restLength, clear * localPerWorld);
  }
  // In at once, so a wall never covers the player; back out gently.
  if (wanted < m.distance)
    m.distance = wanted;
  else
    m.distance = Math::MoveTowards(m.distance, wanted, ReturnSpeed * localPerWorld * std::max(dt, 0.0f));
  mount.SetLocalPosition(m.rest * (m.distance / restLength));
}

// ---- FollowCamera

float FollowCamera::NextPitch(float pitch, float v) {
  if (v == 0) return pitch;
  const float next = pitch - kOrbitDegreesPerUnit * v;
  return next > 0 && next < kMaxPitch ? next : pitch;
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
  if (rig) rig->KeepInSight(*TargetPoint, dt);

  Transform* moved = Moved();
  const float minY = level.CameraFallMinY;
  Vec3 p = moved->position();
  if (p.y >= minY) {
    const Vec3 mount = TargetPoint->position();
    const float y = Math::Clamp(mount.y, minY, kMaxCameraY);
    p = Math::Lerp(p, Vec3(mount.x, y, mount.z), Math::Clamp01(smoothness));
    if (exactY) p.y = y;
    moved->SetPositionAndRotation(p, TargetPoint->rotation());
    PlaceHeadArrow();
  } else {
    // Below the lowest height (the player fell off): lifted to the pivot's height, kept at the minimum.
    p.y = Math::Clamp(LookPoint ? LookPoint->position().y : p.y, minY, kMaxCameraY);
    moved->SetPositionAndRotation(p, TargetPoint->rotation());
  }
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
                          WOBBLE_FIELD(Clearance), WOBBLE_FIELD(MinDistance), WOBBLE_FIELD(ReturnSpeed),
                          WOBBLE_FIELD(BlockingMask))

WOBBLE_REGISTER_COMPONENT(CameraController, WOBBLE_FIELD(Cams), WOBBLE_FIELD(TargetPoint),
                          WOBBLE_FIELD(LookPoint), WOBBLE_FIELD(smoothness), WOBBLE_FIELD(cam),
                          WOBBLE_FIELD(currentSwipeValue), WOBBLE_FIELD(currentSwipeValue2),
                          WOBBLE_FIELD(aimHorzAxis), WOBBLE_FIELD(aimVerAxis), WOBBLE_FIELD(_AudioListner))

}  // namespace wobble
