// Moving, turning, step prediction and the walk cycle of a VelkController.
#include "characters/locomotion.hpp"

#include "characters/skins.hpp"
#include "characters/velk_controller.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/time.hpp"

namespace wobble {

// moveAxisUsed tells a walk begun by input from one begun by StepPrediction. Forward input while
// unbalanced matches neither branch, so a running request carries on.
void UpdateWalkRequest(float lr, float fb, bool balanced, WalkRequest& r) {
  if (lr != 0 || (fb != 0 && balanced)) {
    if (!r.walkForward && !r.moveAxisUsed) r.walkForward = r.isKeyDown = r.moveAxisUsed = true;
  } else if (lr == 0 && fb == 0 && r.walkForward && r.moveAxisUsed) {
    r.walkForward = r.isKeyDown = r.moveAxisUsed = false;
  }
}

// With direction along x, moveSpeed 10 and a still floor, a body at rest reaches 8 after one call
// and 9.6 after two. The vertical speed survives only because callers pass a direction with y 0.
Vec3 EaseMoveVelocity(const Vec3& v, const Vec3& direction, float moveSpeed, const Vec3& surface) {
  return Math::Lerp(v, direction * moveSpeed + Vec3(surface.x, v.y, surface.z), 0.8f);
}

namespace {
// Copies the controller's flags into a WalkRequest and back, so that player and bot share one
// rule.
void ApplyRequest(float lr, float fb, bool balanced, bool& walkForward, bool& isKeyDown, bool& moveAxisUsed) {
  WalkRequest r{walkForward, isKeyDown, moveAxisUsed};
  UpdateWalkRequest(lr, fb, balanced, r);
  walkForward = r.walkForward;
  isKeyDown = r.isKeyDown;
  moveAxisUsed = r.moveAxisUsed;
}
}  // namespace

void VelkController::PlayerMovement() {
  RigidBody* root = RootBody();
  if (!root) return;
  const float lr = Input::GetAxisRaw(leftRight);
  const float fb = Input::GetAxisRaw(forwardBackward);
  const int skin = PlayerSkinId();
  Vec3 v = root->velocity();
  if (forwardIsCameraDirection) {
    const Quat yaw = Math::Euler(0, CameraYaw(), 0);
    Vec3 d;
    // In the air neither the skin's factor nor ReverceForceVector applies.
    if (inAir) {
      d = yaw * Vec3(lr, 0, fb);
    } else {
      const float k = skin == SkinVariant::kFastFeet ? 1.5f : 1.0f;
      d = yaw * Vec3(k * lr, 0, k * fb);
      if (IsAditionalReverceMovement) d += ReverceForceVector;
    }
    // Flattened before normalising, so the whole of moveSpeed goes into horizontal motion.
    d.y = 0;
    Direction = Math::Normalized(d);
    v = EaseMoveVelocity(v, Direction, moveSpeed, SurfaceVelocity());
    // Caps the fall at 2 units per second; the upper bound of 1000 is there only because Clamp
    // takes two. It is applied anew each frame, since the physics steps between keep pulling down.
    if (skin == SkinVariant::kSlowFall) v.y = Math::Clamp(v.y, -2.0f, 1000.0f);
    root->SetVelocity(v);
    ApplyRequest(lr, fb, balanced, WalkForward, isKeyDown, moveAxisUsed);
    return;
  }
  // Body-relative: sideways input turns the body; both move it along its own forward.
  if (fb != 0 || lr != 0) {
    const Vec3 f = Root->transform().forward();
    // The two axes add up: with both fully held and moveSpeed 10 the speed is 20.
    const float speed = (std::abs(fb) + std::abs(lr)) * moveSpeed;
    root->SetVelocity(Vec3(f.x * speed, v.y, f.z * speed));
  }
  if (fb != 0) {
    if (!WalkForward && !moveAxisUsed) {
      WalkForward = true;
      WalkBackward = false;
      isKeyDown = moveAxisUsed = true;
      // Only a limp body needs its leg drives switched here; they go limp again when the walk
      // ends.
      if (isRagdoll)
        for (int p = kUpperRightLeg; p <= kLeftFoot; ++p) ApplyDrive(p, PoseOn);
    }
  } else if (WalkForward || (WalkBackward && moveAxisUsed)) {
    WalkForward = WalkBackward = false;
    isKeyDown = moveAxisUsed = false;
    if (isRagdoll)
      for (int p = kUpperRightLeg; p <= kLeftFoot; ++p) ApplyDrive(p, DriveOff);
  }
}

// Update calls this only while the bot is on the ground. Input is relative to the controller's own
// transform, not a camera, and without input the velocity is left as it is.
void VelkController::EnemyMovement() {
  RigidBody* root = RootBody();
  if (!root) return;
  if (EnemyInput != Vec2(0)) {
    Vec3 d = transform().rotation() * Vec3(EnemyInput.x, 0, EnemyInput.y);
    if (IsAditionalReverceMovement) d += ReverceForceVector;
    d.y = 0;
    Direction = Math::Normalized(d);
    root->SetVelocity(EaseMoveVelocity(root->velocity(), Direction, moveSpeed, SurfaceVelocity()));
  }
  // Called without input too, as that is how a walk request ends.
  ApplyRequest(EnemyInput.x, EnemyInput.y, balanced, WalkForward, isKeyDown, moveAxisUsed);
}

// The alert flags have to go with the timers: while they are set, Walking can't choose a first
// step.
void VelkController::ClearWalkCycle() {
  Step_R_timer = Step_L_timer = 0;
  StepRight = StepLeft = Alert_Leg_Right = Alert_Leg_Left = false;
}

// Lets the body step to catch itself. If its centre of mass passes both feet along world z, a walk
// that way is requested. With feet at 1.0 and 1.2, a centre at 1.3 asks for forward, 0.9 for
// backward and 1.1 for neither.
void VelkController::StepPrediction() {
  if (!WalkForward && !WalkBackward) ClearWalkCycle();
  if (!COMP || !RightFoot || !LeftFoot) return;
  const float m = COMP->position().z;
  const float r = RightFoot->transform().position().z;
  const float l = LeftFoot->transform().position().z;
  if (m < r && m < l)
    WalkBackward = true;
  else if (!isKeyDown)
    WalkBackward = false;
  if (m > r && m > l)
    WalkForward = true;
  else if (!isKeyDown)
    WalkForward = false;
}

// Eases the root towards the input direction as seen from the camera. The joint wants the inverse
// of the heading, hence glm::inverse. With turnSpeed 6 and a 0.02 s step, each step covers 12 % of
// the remaining turn.
void VelkController::PlayerRotation() {
  const float lr = Input::GetAxisRaw(leftRight);
  const float fb = Input::GetAxisRaw(forwardBackward);
  if (lr == 0 && fb == 0) return;
  ConfigurableJoint* j = JointOf(kRoot);
  if (!j) return;
  // The 10 degree pitch tilts forward and backward input away from level; purely sideways input
  // stays level.
  const Vec3 d = Math::Euler(10, CameraYaw(), 0) * Vec3(lr, 0, fb);
  const Quat look = Math::LookRotation(d);
  // While dive is held the root's target belongs to PlayerGetDive.
  if (Input::GetAxisRaw(dive) == 0)
    j->SetTargetRotation(Math::Slerp(j->targetRotation, glm::inverse(look), Time::deltaTime() * turnSpeed));
}

// Same easing as the player's, but in the controller's own frame, without the tilt.
void VelkController::EnemyRotation() {
  if (EnemyInput == Vec2(0)) return;
  ConfigurableJoint* j = JointOf(kRoot);
  if (!j) return;
  const Vec3 d = transform().rotation() * Vec3(EnemyInput.x, 0, EnemyInput.y);
  const Quat look = Math::LookRotation(d);
  j->SetTargetRotation(Math::Slerp(j->targetRotation, glm::inverse(look), Time::deltaTime() * turnSpeed));
}

// Foot positions choose just the first step: the rear foot goes first. Both alert flags then stay
// set until ClearWalkCycle, and LegPhase hands the step from leg to leg. In the air the leg
// targets stay as they were.
void VelkController::Walking() {
  if (inAir || !RightFoot || !LeftFoot) return;
  auto r = [this] { return RightFoot->transform().position().z; };
  auto l = [this] { return LeftFoot->transform().position().z; };
  if (WalkForward) {
    if (r() < l() && !StepLeft && !Alert_Leg_Right) StepRight = Alert_Leg_Right = Alert_Leg_Left = true;
    if (l() < r() && !StepRight && !Alert_Leg_Left) StepLeft = Alert_Leg_Right = Alert_Leg_Left = true;
  }
  if (WalkBackward) {
    if (r() > l() && !StepLeft && !Alert_Leg_Right) StepRight = Alert_Leg_Right = Alert_Leg_Left = true;
    if (l() > r() && !StepRight && !Alert_Leg_Left) StepLeft = Alert_Leg_Right = Alert_Leg_Left = true;
  }
  // Right goes first, so a right step that ends here starts the left one in the same physics step;
  // the other way round it starts in the next.
  LegPhase(true);
  LegPhase(false);
}

// One leg's half of the walk cycle: eased back to its pose and pressed down while resting, swung by
// offsets that add up over the swing while stepping.
void VelkController::LegPhase(bool right) {
  const float step = Time::deltaTime();
  const float h = StepHeight;
  const int upper = right ? kUpperRightLeg : kUpperLeftLeg;
  const int lower = right ? kLowerRightLeg : kLowerLeftLeg;
  const int otherUpper = right ? kUpperLeftLeg : kUpperRightLeg;
  const int foot = right ? kRightFoot : kLeftFoot;
  bool& stepping = right ? StepRight : StepLeft;
  bool& otherStepping = right ? StepLeft : StepRight;
  float& swingTimer = right ? Step_R_timer : Step_L_timer;
  ConfigurableJoint* ju = JointOf(upper);
  ConfigurableJoint* jl = JointOf(lower);
  ConfigurableJoint* jo = JointOf(otherUpper);
  if (!ju || !jl || !jo) return;
  // Force times step length makes an impulse that acts like a steady force of FeetMountForce.
  const Vec3 press = Vec3(0, -1, 0) * FeetMountForce * step;
  if (!stepping) {
    ju->SetTargetRotation(Math::Lerp(ju->targetRotation, right ? UpperRightLegTarget : UpperLeftLegTarget,
                                     step * (right ? 8.0f : 7.0f)));
    jl->SetTargetRotation(Math::Lerp(jl->targetRotation, right ? LowerRightLegTarget : LowerLeftLegTarget,
                                     step * (right ? 17.0f : 18.0f)));
    // A resting leg presses both feet. With both legs resting each foot is pressed twice per step;
    // during a swing the swinging foot gets two presses and the other one.
    if (RigidBody* rf = Velk_RBParts[kRightFoot].get()) rf->AddForce(press, ForceMode::Impulse);
    if (RigidBody* lf = Velk_RBParts[kLeftFoot].get()) lf->AddForce(press, ForceMode::Impulse);
    return;
  }
  swingTimer += step;
  if (RigidBody* f = Velk_RBParts[foot].get()) f->AddForce(press, ForceMode::Impulse);
  if (WalkForward) {
    // Added per physics step and not scaled by time. With StepHeight 1 and a swing of ten steps,
    // the upper leg's x component gains 0.9 and the lower leg's loses 1.8, while the other upper
    // leg is pushed back.
    ju->SetTargetRotation(AddToX(ju->targetRotation, 0.09f * h));
    jl->SetTargetRotation(AddToX(jl->targetRotation, -0.09f * h * 2));
    jo->SetTargetRotation(AddToX(jo->targetRotation, -0.12f * h * 0.5f));
  }
  if (WalkBackward) {
    ju->SetTargetRotation(AddToX(ju->targetRotation, 0.0f * h));
    jl->SetTargetRotation(AddToX(jl->targetRotation, -0.07f * h * 2));
    jo->SetTargetRotation(AddToX(jo->targetRotation, 0.02f * h * 0.5f));
  }
  // Hands over to the other leg while a walk is still wanted; otherwise both legs rest.
  if (swingTimer > StepDuration) {
    stepping = false;
    swingTimer = 0;
    if (WalkForward || WalkBackward) otherStepping = true;
  }
}

}  // namespace wobble
