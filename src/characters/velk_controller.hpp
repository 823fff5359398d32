#pragma once
// The body of every character, player and bots alike: an active ragdoll of thirteen rigid bodies whose joint
// drives hold it upright and posed, pushed along by its root, with a walk cycle, jump, dive and arm reach.
// The player reads named axes; bots read EnemyInput and the trigger counters their steering writes.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "characters/body_parts.hpp"
#include "platform/math/math.hpp"
#include "platform/physics/joints.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class AudioSource;
class Camera;
class Collider;
class RigidBody;

class VelkController : public Component {
 public:
  // ---- state other components read and write
  bool _IsDead = false;       // out of the round; freezes both routines
  bool _IsQualified = false;  // crossed the finish
  int _EnemyJumpTrigger = 0;  // bot jump request, consumed by the next physics step
  int _EnemyGrabTrigger = 0;  // bot grab request: both hands reach while non-zero
  bool _isMovingJumpAllowed = true;
  int AirCounter = 0;
  float stableTimer = 0;
  Vec3 StartPosition{0};
  Vec3 ReverceForceVector{0, 0, -1};
  bool IsAditionalReverceMovement = false;
  bool _GotHit = false;  // knocked by an obstacle or a throw: freezes both routines (hit window)
  uint64_t sweeperPushStep = UINT64_MAX;  // the physics step of the last sweeper push (one per step)

  // ---- parts and configuration (the character template sets these)
  Ref<Transform> TempTrans;
  Ref<SceneObject> Root, Body, Head, UpperRightArm, LowerRightArm, UpperLeftArm, LowerLeftArm, UpperRightLeg,
      LowerRightLeg, UpperLeftLeg, LowerLeftLeg, RightFoot, LeftFoot;
  Ref<Transform> COMP;  // centre-of-mass point, followed by level logic, bots and the camera
  bool useControls = true;
  Vec2 EnemyInput{0, 0};  // bot move input: x sideways, y forward, in the character object's frame
  std::string forwardBackward = "Vertical";
  std::string leftRight = "Horizontal";
  std::string jump = "Jump";
  std::string reachLeft = "Grab";
  std::string reachRight = "Grab";
  std::string dive = "Dive";
  std::string punchLeft = "q";
  std::string punchRight = "e";
  std::string thisPlayerLayer = "Player_1";
  bool forwardIsCameraDirection = true;
  float moveSpeed = 10;
  float turnSpeed = 6;
  float jumpForce = 18;
  bool autoGetUpWhenPossible = true;
  bool useStepPrediction = true;
  float balanceHeight = 2.5f;
  float balanceStrength = 5000;
  float coreStrength = 1500;
  float limbStrength = 500;
  float StepDuration = 0.2f;
  float StepHeight = 1.7f;
  float FeetMountForce = 25;
  float reachSensitivity = 25;
  float armReachStiffness = 2000;
  bool canBeKnockoutByImpact = true;
  float requiredForceToBeKO = 20;
  Ref<AudioSource> SoundSource;

  // ---- run-time state
  float timer = 0, timer2 = 0;
  float Step_R_timer = 0, Step_L_timer = 0;
  float MouseYAxisArms = 0;
  bool balanced = true;
  bool IsFalling = false;
  bool jumpAxisUsed = false, diveAxisUsed = false;
  bool WalkForward = false, WalkBackward = false, StepRight = false, StepLeft = false;
  bool Alert_Leg_Right = false, Alert_Leg_Left = false;
  bool ResetPose = false;
  bool isRagdoll = false;
  bool isKeyDown = false, moveAxisUsed = false;
  bool reachLeftAxisUsed = false, reachRightAxisUsed = false;
  bool jumping = false, isJumping = false;
  bool diving = false, isDiveing = false, hasDived = false;
  bool inAir = false;
  Ref<Camera> cam;
  Vec3 Direction{0};
  Vec3 CenterOfMassPoint{0};
  std::vector<Ref<SceneObject>> Velk_Parts;  // the thirteen parts in index order
  std::vector<Ref<RigidBody>> Velk_RBParts;
  JointDrive BalanceOn, PoseOn, CoreStiffness, ReachStiffness, DriveOff;
  Quat RootTarget = Math::Identity(), BodyTarget = Math::Identity();
  Quat UpperRightArmTarget = Math::Identity(), LowerRightArmTarget = Math::Identity();
  Quat UpperLeftArmTarget = Math::Identity(), LowerLeftArmTarget = Math::Identity();
  Quat UpperRightLegTarget = Math::Identity(), LowerRightLegTarget = Math::Identity();
  Quat UpperLeftLegTarget = Math::Identity(), LowerLeftLegTarget = Math::Identity();
  std::deque<float> YPosess;  // the last at most 50 centre-of-mass heights (player only)

  // ---- operations
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  void ActivateRagdoll();  // knock-out: goes limp
  // A foot touched a Ground surface in this physics step (the feet contacts report it).
  void FootOnGround(Collider& surface, const Vec3& point);
  // Whether a foot touched Ground in the latest physics steps.
  bool FootResting() const;
  // The horizontal velocity of what the character stands on (the ground ray's surface, else the one a foot
  // touches); zero on a still floor and on a floor that carries its riders itself.
  Vec3 SurfaceVelocity() const;
  // How fast, in radians per second about world up, what the character stands on turns (as for
  // SurfaceVelocity: zero on a still floor and on one that turns its riders itself).
  float SurfaceYawRate() const;
  void PlayerLanded();
  void SetLayerRecursively(SceneObject* object, int layer);

  // Sets the joint's target so that its body reaches targetLocalRotation, given the local rotation it had
  // when the joint was set up.
  static void SetTargetRotationLocal(ConfigurableJoint& joint, const Quat& targetLocalRotation,
                                     const Quat& startLocalRotation);

 private:
  void PlayerSetup();
  void DeactivateRagdoll();
  void CenterOfMass();
  void ShiftCenterOfMassForDrawing(const Vec3& physicsSum, float mass);
  void GroundCheck();
  void ResetPlayerPose();
  // Whether the routines run this step: the round is on and this character is neither out nor hit.
  bool RoundGatePasses() const;
  void ApplyDrive(int part, const JointDrive& drive);
  void ApplyBodyDrives(const JointDrive& root, const JointDrive& limbs);
  ConfigurableJoint* JointOf(int part) const;
  RigidBody* RootBody() const;
  void PlayEffect(const char* clip, float volume);
  void VibrateMedium() const;
  float CameraYaw() const;

  // Locomotion (locomotion.cpp).
  void PlayerMovement();
  void EnemyMovement();
  void StepPrediction();
  void ClearWalkCycle();
  void PlayerRotation();
  void EnemyRotation();
  void Walking();
  void LegPhase(bool right);

  // Jump, dive and reach (jump_dive_reach.cpp).
  void PlayerGetUpJumping();
  void EnemyGetUpJumping();
  void PlayerGetDive();
  void PlayerReach();
  void EnemyReach();
  void ReachSide(bool left, bool active, float aimInput);
  void JumpArmPose();
  void JumpTimerAndGravity();
  void PitchRootFromTempTrans();

  std::vector<Ref<ConfigurableJoint>> joints_;
  struct Surface {
    Ref<Collider> collider;
    Vec3 point{0};
    uint64_t step = 0;  // the physics step that saw it (feet only)
  };
  Surface rayGround_, footGround_;
  // What the character stands on, unless nothing or a floor that carries its riders itself.
  const Surface* SurfaceUnder() const;
  // Standing on a turning body, the held heading turns with it.
  void TurnWithSurface();
};

}  // namespace wobble
