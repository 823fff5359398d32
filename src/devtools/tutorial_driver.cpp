/*
 * Plays the tutorial by overriding input axes, one level step at a time. On each call Drive picks
 * a goal from the step index and the player's position, and Steer turns that goal into stick, jump
 * and grab values. Overrides persist between calls, so each pause or hand-over goes through
 * Release.
 */
#include "devtools/tutorial_driver.hpp"

#include <algorithm>
#include <cmath>

#include "characters/hand_contact.hpp"
#include "characters/velk_controller.hpp"
#include "levels/tutorial_level.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"

namespace wobble {
namespace {

bool Holding(const TutorialLevel& tl) {
  return (tl.leftHand && tl.leftHand->hasJoint) || (tl.rightHand && tl.rightHand->hasJoint);
}

}  // namespace

// The world direction is flattened and turned back by the camera's yaw, since the stick is read
// relative to the view.
void TutorialDriver::Steer(const TutorialLevel& tl, const Vec3& goal, float jump, float grab) {
  const Vec3 at = tl._PlayerCenterofMass->position();
  Vec3 d = goal - at;
  d.y = 0;
  const float len = glm::length(d);
  // Within 0.3 of the goal the stick centres, which also avoids dividing by zero when the goal is
  // the player's own position.
  d = len > 0.3f ? d / len : Vec3(0);
  const Camera* cam = Camera::main();
  const float yaw = cam ? cam->transform().localEulerAngles().y : 0.0f;
  const Vec3 stick = glm::inverse(Math::Euler(0, yaw, 0)) * d;
  Input::SetAxisOverride("Vertical", stick.z);
  Input::SetAxisOverride("Horizontal", stick.x);
  Input::SetAxisOverride("Jump", jump);
  Input::SetAxisOverride("Grab", grab);
  Input::SetAxisOverride("Mouse X", 0);
}

void TutorialDriver::Release() {
  for (const char* a : {"Vertical", "Horizontal", "Jump", "Grab", "Mouse X", "Mouse Y"})
    Input::SetAxisOverride(a, 0);
}

bool TutorialDriver::Drive(TutorialLevel& tl) {
  // False hands control back to the session, which then presses the reward buttons.
  if (tl.TutorialCompletedScreen && tl.TutorialCompletedScreen->activeSelf()) {
    Release();
    return false;
  }
  if (!tl._PlayerCenterofMass || tl.stepCompleteTransitioning()) {
    Release();
    return true;
  }
  // Between corrections the stick stays where it was.
  const int every = static_cast<int>(std::lround(Math::Lerp(12.0f, 1.0f, Math::Clamp01(skill_))));
  // Skill 0 corrects on every 12th call, 0.5 on every 7th (6.5 rounds up), 1 on every call. Step 1
  // is exempt because its swipe counts calls.
  if (frame_++ % std::max(every, 1) != 0 && tl._StepIndex != 1) return true;
  const Vec3 at = tl._PlayerCenterofMass->position();
  switch (tl._StepIndex) {
    case 0:
      if (tl._MoveTarget) Steer(tl, tl._MoveTarget->position());
      break;
    case 1:
      // The stick let go, then a swipe across the screen.
      Release();
      if (++swipeFrames_ > 10) Input::SetAxisOverride("Mouse X", 2);
      break;
    case 2:
      if (tl._GapEdge && tl._JumpTarget) {
        const float edge = tl._GapEdge->position().z;
        // Aiming 4 past the target keeps the stick pushed through the landing. With the edge at z
        // 10, jump is held between 7.5 and 11.
        Steer(tl, tl._JumpTarget->position() + Vec3(0, 0, 4),
              at.z > edge - 2.5f && at.z < edge + 1 ? 1.0f : 0.0f);
      }
      break;
    case 3:
      if (const VelkController* dummy =
              tl.EnemyObject ? tl.EnemyObject->GetComponent<VelkController>() : nullptr) {
        const Vec3 d = dummy->COMP ? dummy->COMP->position() : tl.EnemyObject->transform().position();
        const Vec3 behind = d - Vec3(1.8f, 0, 0);
        const bool inPlace = glm::distance(Vec3(at.x, 0, at.z), Vec3(behind.x, 0, behind.z)) < 0.8f;
        if (Holding(tl))
          Steer(tl, at);  // letting go throws
        else if (inPlace || (at.x > behind.x && std::abs(at.z - d.z) < 1))
          Steer(tl, d, 0, 1);
        else
          Steer(tl, behind);
      }
      break;
    // From x 1, z 20 the goal is x 0, z 22, so it recentres while still advancing.
    default:
      // Along the middle: the bridge is narrow.
      if (tl._FinalTarget)
        Steer(tl, std::abs(at.x) > 0.6f ? Vec3(0, 0, at.z + 2) : tl._FinalTarget->position() + Vec3(0, 0, 3));
      break;
  }
  return true;
}

}  // namespace wobble
