// Jump, get-up, dive and arm reach of a VelkController.
#include "characters/skins.hpp"
#include "characters/velk_controller.hpp"
#include "core/catalogue.hpp"
#include "core/level.hpp"
#include "core/round_state.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/time.hpp"

namespace wobble {

namespace {
// Also the time in which 4 * timer reaches 1, so the upward speed has faded out just as the push
// ends.
constexpr float kImpulsePhase = 0.25f;  // seconds of a jump's or a dive's push
// At the 0.02 s physics step this takes 100 units per second off the vertical speed each second.
constexpr float kExtraGravity = 2;      // vertical speed lost per physics step while airborne
constexpr float kDivePitch = 80;        // degrees the body leans forward in a dive
// Bound on MouseYAxisArms, the aim offset that both arms share.
constexpr float kAimLimit = 1.2f;

// Sets the components by name, so calls can pass x, y, z, w whatever order Quat's constructor
// takes. The values need not have unit length, since the joint normalises its target.
Quat Raw(float x, float y, float z, float w) {
  Quat q;
  q.x = x;
  q.y = y;
  q.z = z;
  q.w = w;
  return q;
}

// False without a round or a current level, so level-specific rules simply don't apply there.
bool CurrentLevelIs(MovementType type) {
  const RoundState* round = RoundState::Current();
  const Level* level = round ? round->CurrentLevel() : nullptr;
  return level && level->_Type == type;
}
}  // namespace

void VelkController::JumpArmPose() {
  if (ConfigurableJoint* j = JointOf(kUpperRightArm)) j->SetTargetRotation(Raw(0.3f, -1.8f, 0, 1));
  if (ConfigurableJoint* j = JointOf(kLowerRightArm)) j->SetTargetRotation(Raw(0.06f, 0, 0.3f, 1));
  if (ConfigurableJoint* j = JointOf(kUpperLeftArm)) j->SetTargetRotation(Raw(-0.3f, -1.8f, 0, 1));
  if (ConfigurableJoint* j = JointOf(kLowerLeftArm)) j->SetTargetRotation(Raw(-0.06f, 0, -0.3f, 1));
}

// Extra gravity while airborne, and the end of the jump's impulse phase.
void VelkController::JumpTimerAndGravity() {
  // Gravity comes before the timer, so the step that ends the push and sets inAir gets no extra
  // pull yet; the next step does.
  RigidBody* root = RootBody();
  if (inAir && root) root->SetVelocity(root->velocity() - Vec3(0, kExtraGravity, 0));
  if (isJumping) {
    timer += Time::deltaTime();
    if (timer > kImpulsePhase) {
      jumping = isJumping = false;
      timer = 0;
      inAir = true;
    }
  }
}

// Acts on the press, not the hold: jumpAxisUsed remembers whether the axis was down in the last
// step. A press jumps when the body is balanced or not in the air; an unbalanced body in the air
// gets its drives back instead.
void VelkController::PlayerGetUpJumping() {
  RigidBody* root = RootBody();
  if (!root) return;
  const float a = Input::GetAxis(jump);
  if (a > 0 && !jumpAxisUsed) {
    if (balanced || !inAir) {
      jumping = true;
      PlayEffect("Jump", 1);
      VibrateMedium();
      JumpArmPose();
    } else {
      DeactivateRagdoll();
    }
  }
  jumpAxisUsed = a > 0;
  if (jumping) {
    isJumping = true;
    // Only the vertical part of the body's own up counts, so a tilted body jumps lower. Upright
    // with jumpForce 10, j is 5: the rise starts at 15 and is 7.5 after 0.125 s.
    float j = (Root->transform().up() * jumpForce * 0.5f).y;
    if (PlayerSkinId() == SkinVariant::kHighJump) j *= 1.5f;
    const Vec3 v = root->velocity();
    root->SetVelocity(Vec3(v.x, Math::Lerp(3 * j, 0.0f, 4 * timer), v.z));
  }
  // Must follow the block above: isJumping is set there, so the first step pushes with timer 0 and
  // only then counts time.
  JumpTimerAndGravity();
}

// The bot's counterpart reads a trigger instead of an axis and clears it when read. Requests in
// two consecutive steps count as one held press, so the second is consumed without effect.
void VelkController::EnemyGetUpJumping() {
  RigidBody* root = RootBody();
  if (!root) return;
  if (_EnemyJumpTrigger >= 1) {
    _EnemyJumpTrigger = 0;
    if (!jumpAxisUsed) {
      if (balanced || !inAir) {
        jumping = true;
        PlayEffect("Jump", 1);
      } else {
        DeactivateRagdoll();
      }
    }
    jumpAxisUsed = true;
  } else {
    jumpAxisUsed = false;
  }
  if (jumping) {
    isJumping = true;
    const Vec3 J = Root->transform().up() * jumpForce * 0.5f;
    const Vec3 v = root->velocity();
    const float vertical = Math::Lerp(3 * J.y, 0.0f, 4 * timer);
    // By default the sideways push comes from the lean of the body, so an upright bot jumps
    // straight up. With _isMovingJumpAllowed its running speed is kept instead.
    Vec2 horizontal(J.x, J.z);
    if (_isMovingJumpAllowed) {
      horizontal = Vec2(v.x, v.z);
      if (CurrentLevelIs(MovementType::RollOut)) {
        const bool opposite = (ReverceForceVector.x > 0 && v.x < 0) || (ReverceForceVector.x < 0 && v.x > 0);
        // v is read back from the body, so the 10 % gain can build up from step to step while the
        // push lasts.
        if (opposite) horizontal.x = v.x * 1.1f;
      }
    }
    root->SetVelocity(Vec3(horizontal.x, vertical, horizontal.y));
  }
  JumpTimerAndGravity();
}

// The Root's target pitched forward as TempTrans holds it.
void VelkController::PitchRootFromTempTrans() {
  // RootTarget, the root's local rotation at set-up, is the start rotation against which the joint
  // measures its target.
  ConfigurableJoint* j = JointOf(kRoot);
  if (!j || !TempTrans) return;
  SetTargetRotationLocal(*j, Math::Euler(TempTrans->localEulerAngles()), RootTarget);
}

// The press sets hasDived and diving. diving drives the push for a quarter of a second, while
// hasDived holds the forward pitch until PlayerLanded clears it. A second press while unbalanced
// in the air ends the limp state instead.
void VelkController::PlayerGetDive() {
  RigidBody* root = RootBody();
  if (!root) return;
  const float a = Input::GetAxis(dive);
  if (a > 0 && !diveAxisUsed) {
    if (!balanced && inAir && hasDived) {
      DeactivateRagdoll();
    } else {
      hasDived = diving = true;
      // The dive pose is taken only when no other arm or jump input competes for the joints. The
      // push further down happens either way, along whatever direction TempTrans last held.
      if (Input::GetAxisRaw(reachLeft) == 0 && Input::GetAxisRaw(reachRight) == 0 &&
          Input::GetAxis(punchLeft) == 0 && Input::GetAxis(punchRight) == 0 && Input::GetAxis(jump) == 0 &&
          TempTrans) {
        TempTrans->SetRotation(Root->transform().rotation());
        TempTrans->Rotate(Vec3(kDivePitch, 0, 0));
        PitchRootFromTempTrans();
        JumpArmPose();
      }
    }
  }
  diveAxisUsed = a > 0;
  if (diving && TempTrans) {
    isDiveing = true;
    // For an upright body pitched 80 degrees, TempTrans's up is about 0.17 up and 0.98 forward.
    // With jumpForce 10, d is about 15.5 up and 19.7 forward.
    const Vec3 d = (TempTrans->up() + Vec3(0, 0.6f, 0)) * jumpForce * 2.0f;
    const Vec3 v = root->velocity();
    Vec2 horizontal(v.x, v.z);
    // A body that already moves keeps its horizontal speed. One at rest gets the dive's push once,
    // because the next step normally finds that speed above 0.1 and keeps it.
    if (!(std::abs(v.x) > 0.1f || std::abs(v.z) > 0.1f)) horizontal = Vec2(6 * d.x, 6 * d.z);
    // In the air the push has no lift: it cancels the fall but doesn't climb.
    const float q = inAir ? 0.0f : 2 * d.y;
    root->SetVelocity(Vec3(horizontal.x, Math::Lerp(q, 0.0f, 4 * timer2), horizontal.y));
  }
  if (isDiveing) {
    timer2 += Time::deltaTime();
    if (timer2 > kImpulsePhase) {
      diving = isDiveing = false;
      timer2 = 0;
      inAir = true;
    }
  }
  if (hasDived) {
    // Repeated each step because PlayerRotation, which ran earlier in the step, may have eased the
    // root's target away from the pitch.
    PitchRootFromTempTrans();
    // This adds to the pull in JumpTimerAndGravity, so an airborne dive loses 4 per step in all.
    if (inAir) root->SetVelocity(root->velocity() + Vec3(0, -kExtraGravity, 0));
  }
}

// Runs each frame for each arm. The used flag marks a reach in progress: drives are set once on
// its first frame, and other code leaves the arm's drives alone until it is cleared.
void VelkController::ReachSide(bool left, bool active, float aimInput) {
  bool& used = left ? reachLeftAxisUsed : reachRightAxisUsed;
  const int upper = left ? kUpperLeftArm : kUpperRightArm;
  const int lower = left ? kLowerLeftArm : kLowerRightArm;
  if (active) {
    if (!used) {
      ApplyDrive(upper, ReachStiffness);
      ApplyDrive(lower, ReachStiffness);
      ApplyDrive(kBody, CoreStiffness);
      used = true;
      // Bots reach with both arms at once, so tying the effect to the left arm plays it once.
      if (left) {
        PlayEffect("Grab", 0.6f);
        VibrateMedium();
      }
    }
    float& m = MouseYAxisArms;
    // A value past the limit is pulled back before new input is added, so the aim can overshoot
    // for one call: 1.15 plus 0.2 gives 1.35, and the next call sets 1.2.
    if (m > kAimLimit)
      m = kAimLimit;
    else if (m < -kAimLimit)
      m = -kAimLimit;
    else
      m += aimInput / reachSensitivity;
    if (ConfigurableJoint* j = JointOf(upper))
      j->SetTargetRotation(left ? Raw(-0.58f - m, -0.88f - m, -0.8f, 1)
                                : Raw(0.58f + m, -0.88f - m, 0.8f, 1));
    return;
  }
  if (!used) return;
  // A balanced body goes back to its pose drives; a limp one must have limp arms, or they would
  // stay stiff after the reach.
  if (balanced) {
    ApplyDrive(upper, PoseOn);
    ApplyDrive(lower, PoseOn);
    ApplyDrive(kBody, PoseOn);
  } else {
    ApplyDrive(upper, DriveOff);
    ApplyDrive(lower, DriveOff);
  }
  used = false;
  // Lets the next ResetPlayerPose bring the arm targets back and zero the aim.
  ResetPose = true;
}

void VelkController::PlayerReach() {
  const float aim = Input::GetAxis("Mouse Y");
  ReachSide(true, Input::GetAxisRaw(reachLeft) != 0, aim);
  ReachSide(false, Input::GetAxisRaw(reachRight) != 0, aim);
}

// One trigger raises both arms, and the forward part of the bot's movement input doubles as its
// aim.
void VelkController::EnemyReach() {
  ReachSide(true, _EnemyGrabTrigger != 0, EnemyInput.y);
  ReachSide(false, _EnemyGrabTrigger != 0, EnemyInput.y);
}

}  // namespace wobble
