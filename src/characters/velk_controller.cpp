/*
 * Keeps a jointed character standing, walking or limp by changing the drives and target rotations
 * of its joints. PlayerSetup caches the bodies, joints and rest pose that everything else relies
 * on. Update then handles movement, reach and the ground check each frame, while FixedUpdate
 * turns, poses and launches the body each physics step. The two meet in shared flags: the ground
 * check sets balanced and inAir, a contact reported through PlayerLanded clears inAir, and
 * ResetPose asks the next physics step to restore the pose. useControls chooses between player
 * input and bot input in both.
 */
#include "characters/velk_controller.hpp"

#include <cstring>

#include "characters/contact_hooks.hpp"
#include "core/layers.hpp"
#include "core/round_state.hpp"
#include "platform/audio/audio.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

namespace {
constexpr float kGetUpDelay = 0.5f;     // seconds grounded before an unbalanced body stands again
constexpr int kFallFrames = 16;         // frame steps high above ground before a fall goes limp
constexpr uint64_t kFootRestSteps = 6;  // physics steps (0.12 s) a foot's last touch of the ground holds
constexpr float kFallHeight = 5;        // what counts as high above ground
constexpr size_t kHeightSamples = 50;   // the player's centre-of-mass height average
// Spring of a limp joint: weak but not zero, so a ragdoll is still drawn faintly towards its
// targets.
constexpr float kLimpSpring = 25;

// Limits layer changes to objects that already sit on a character layer.
bool IsCharacterLayer(int layer) {
  return layer == Layers::kBot || layer == Layers::kPlayer || layer == Layers::kRagdoll;
}
}  // namespace

// ---------------------------------------------------------------- set-up

void VelkController::Awake() {
  PlayerSetup();
}

void VelkController::Start() {
  cam = Camera::main();
}

// Has to run before the pose is first changed, because the joint targets found here become the
// rest pose.
void VelkController::PlayerSetup() {
  cam = Camera::main();
  BalanceOn = {balanceStrength, 0};
  PoseOn = {limbStrength, 0};
  CoreStiffness = {coreStrength, 0};
  ReachStiffness = {armReachStiffness, 0};
  DriveOff = {kLimpSpring, 0};

  // The order must match the part constants used as indices. The loops from kUpperRightLeg to
  // kLeftFoot also need the six leg and foot parts to be last and in a row.
  Velk_Parts = {Root,         Body,         Head,          UpperRightArm, LowerRightArm,
                UpperLeftArm, LowerLeftArm, UpperRightLeg, LowerRightLeg, UpperLeftLeg,
                LowerLeftLeg, RightFoot,    LeftFoot};
  Velk_RBParts.clear();
  joints_.clear();
  // A missing part still adds null entries, which keeps the three lists aligned by index.
  for (const auto& part : Velk_Parts) {
    Velk_RBParts.emplace_back(part ? part->GetComponent<RigidBody>() : nullptr);
    joints_.emplace_back(part ? part->GetComponent<ConfigurableJoint>() : nullptr);
  }
  for (int i = 0; i < kBodyPartCount; ++i)
    if (!Velk_Parts[i] || !Velk_RBParts[i] || !joints_[i]) {
      Logger::Warning("character \"" + gameObject()->name() + "\": body part " + std::to_string(i) +
                      " lacks its object, rigid body or joint");
      // Only the first incomplete part is reported; set-up goes on, and later code checks for
      // null.
      break;
    }

  auto target = [this](int part) {
    ConfigurableJoint* j = JointOf(part);
    return j ? j->targetRotation : Math::Identity();
  };
  BodyTarget = target(kBody);
  UpperRightArmTarget = target(kUpperRightArm);
  LowerRightArmTarget = target(kLowerRightArm);
  UpperLeftArmTarget = target(kUpperLeftArm);
  LowerLeftArmTarget = target(kLowerLeftArm);
  UpperRightLegTarget = target(kUpperRightLeg);
  LowerRightLegTarget = target(kLowerRightLeg);
  UpperLeftLegTarget = target(kUpperLeftLeg);
  LowerLeftLegTarget = target(kLowerLeftLeg);
  if (Body) StartPosition = Body->transform().position();
  // Unlike the targets above, this is the root's actual local rotation, which
  // SetTargetRotationLocal needs as its start.
  if (Root) RootTarget = Root->transform().localRotation();

  // A character's own parts never push each other apart.
  std::vector<Collider*> colliders;
  for (const auto& part : Velk_Parts)
    if (part)
      for (Collider* c : part->GetComponents<Collider>())
        if (!c->isTrigger) colliders.push_back(c);
  Physics::IgnoreCollisionsAmong(colliders);
}

// Null before set-up and for a part without a joint, so callers must test the result. Only the
// upper bound is checked: part must not be negative.
ConfigurableJoint* VelkController::JointOf(int part) const {
  return part < static_cast<int>(joints_.size()) ? joints_[part].get() : nullptr;
}

RigidBody* VelkController::RootBody() const {
  return Velk_RBParts.empty() ? nullptr : Velk_RBParts[kRoot].get();
}

void VelkController::ApplyDrive(int part, const JointDrive& drive) {
  if (ConfigurableJoint* j = JointOf(part)) {
    j->SetAngularXDrive(drive);
    j->SetAngularYZDrive(drive);
  }
}

// ---------------------------------------------------------------- the two routines

bool VelkController::RoundGatePasses() const {
  // A scene without a RoundState isn't held back; only a round that exists and isn't running is.
  if (const RoundState* round = RoundState::Current(); round && !round->Running()) return false;
  return !_IsDead && !_GotHit;
}

// The centre of mass is updated ahead of the gate, so it follows the body even when the character
// is dead or the round is stopped. A player steers in the air too, a bot only on the ground.
void VelkController::Update() {
  CenterOfMass();
  if (!RoundGatePasses()) return;
  if (useControls)
    PlayerMovement();
  else if (!inAir)
    EnemyMovement();
  if (useControls)
    PlayerReach();
  else
    EnemyReach();
  if (balanced && useStepPrediction) {
    StepPrediction();
    CenterOfMass();
  }
  // With step prediction on, StepPrediction does this clearing itself.
  if (!useStepPrediction && !WalkForward && !WalkBackward) ClearWalkCycle();
  GroundCheck();
  CenterOfMass();
}

// The order matters. The reset comes before jump and dive, so a pending one can't undo the arm
// pose they set in this step. PlayerRotation comes before PlayerGetDive, so the dive's pitch has
// the last word on the root.
void VelkController::FixedUpdate() {
  if (!RoundGatePasses()) return;
  Walking();
  if (useControls) {
    PlayerRotation();
    TurnWithSurface();
    ResetPlayerPose();
    PlayerGetUpJumping();
    PlayerGetDive();
  } else {
    EnemyRotation();
    TurnWithSurface();
    ResetPlayerPose();
    EnemyGetUpJumping();
  }
}

// ---------------------------------------------------------------- centre of mass, ground, balance

void VelkController::CenterOfMass() {
  // Mean position weighted by mass: 3 units of mass at height 1 and 1 unit at height 2 give 1.25.
  Vec3 sum(0);
  float mass = 0;
  for (const auto& rb : Velk_RBParts)
    if (rb) {
      sum += rb->mass * rb->transform().position();
      mass += rb->mass;
    }
  // Without any mass the last point stays, which also avoids dividing by zero.
  if (mass <= 0) return;
  CenterOfMassPoint = sum / mass;
  if (!COMP) return;
  if (!useControls) {
    COMP->SetPosition(CenterOfMassPoint);
  } else {
    // The player's height is averaged to smooth out the bobbing. Update calls this up to three
    // times a frame and each call adds a sample, so the 50 samples can span as few as 17 frames.
    if (YPosess.size() > kHeightSamples - 1) YPosess.pop_front();
    YPosess.push_back(CenterOfMassPoint.y);
    float total = 0;
    for (float y : YPosess) total += y;
    COMP->SetPosition(
        Vec3(CenterOfMassPoint.x, total / static_cast<float>(YPosess.size()), CenterOfMassPoint.z));
  }
  if (useControls) ShiftCenterOfMassForDrawing(sum, mass);  // what the camera follows
}

// The camera follows the player's centre as drawn: the parts' interpolated poses, not their physics ones.
void VelkController::ShiftCenterOfMassForDrawing(const Vec3& physicsSum, float mass) {
  // Relies on the caller for a COMP that exists and a mass above 0.
  Vec3 drawn(0);
  for (const auto& rb : Velk_RBParts)
    if (rb) drawn += rb->mass * rb->transform().renderPosition();
  COMP->SetRenderShift((drawn - physicsSum) / mass);
}

void VelkController::FootOnGround(Collider& surface, const Vec3& point) {
  footGround_ = {&surface, point, Time::fixedStepCount()};
}

// A touch at step 100 still counts at step 106 but no longer at 107.
bool VelkController::FootResting() const {
  // A quick walk lifts both feet off the ground for a few physics steps now and then.
  return footGround_.collider && Time::fixedStepCount() - footGround_.step <= kFootRestSteps;
}

// The surface hit by the ray under the hips wins over one remembered from a foot. A floor that
// reports carrying this rider itself yields null, so its motion isn't added a second time. The
// result points into the controller's own fields, which the next ground check overwrites.
const VelkController::Surface* VelkController::SurfaceUnder() const {
  const Surface* under = rayGround_.collider ? &rayGround_ : FootResting() ? &footGround_ : nullptr;
  if (!under) return nullptr;
  if (const auto* floor = under->collider->gameObject()->GetComponentInParent<FootSurface>();
      floor && floor->CarriesRider(*this))
    return nullptr;
  return under;
}

Vec3 VelkController::SurfaceVelocity() const {
  const Surface* under = SurfaceUnder();
  if (!under) return Vec3(0);
  // The spot under the root now: the ground check that found the surface ran a frame ago.
  Vec3 at = under->point;
  // On a turning floor the speed depends on the spot, so the ray's point is moved under the root
  // and keeps its height. A foot's contact point is used as recorded.
  if (under == &rayGround_ && Root)
    at = Vec3(Root->transform().position().x, at.y, Root->transform().position().z);
  const Vec3 v = under->collider->GetPointVelocity(at);
  // The vertical part is dropped, as the root keeps its own vertical speed.
  return Vec3(v.x, 0, v.z);
}

float VelkController::SurfaceYawRate() const {
  const Surface* under = SurfaceUnder();
  if (!under) return 0;
  // A turn w about up moves a point one unit further along x by w x (1, 0, 0) = (0, 0, -w.y) more.
  const Vec3& at = under->point;
  // For a floor turning at 0.5 radians per second, the second point's z velocity is 0.5 lower, so
  // the difference is 0.5.
  return under->collider->GetPointVelocity(at).z - under->collider->GetPointVelocity(at + Vec3(1, 0, 0)).z;
}

void VelkController::TurnWithSurface() {
  const float rate = SurfaceYawRate();
  // In the air or limp, the body doesn't stand on the surface and isn't turned with it.
  if (rate == 0 || inAir || isRagdoll) return;
  ConfigurableJoint* j = JointOf(kRoot);
  if (!j) return;
  // The root's target is the inverse of the heading it holds: turning the heading by a turns it by -a.
  j->SetTargetRotation(j->targetRotation * glm::angleAxis(-rate * Time::deltaTime(), Vec3(0, 1, 0)));
}

// Decides whether the body stands, is airborne or goes limp. Losing the ground sets inAir, but
// finding it again doesn't clear it: that is left to PlayerLanded.
void VelkController::GroundCheck() {
  if (!Root) return;
  const int ground = LayerMask::GetMask("Ground");
  const Vec3 origin = Root->transform().position();
  const Vec3 down(0, -1, 0);
  RaycastHit below;
  const bool rayHit = Physics::Raycast(origin, down, below, balanceHeight, ground);
  rayGround_ = rayHit ? Surface{below.collider, below.point, 0} : Surface{};
  // A foot resting on the ground holds the body up over a gap under the hips.
  const bool hit = rayHit || FootResting();
  // Getting up waits until the landing has been registered, the push is over and neither arm is
  // reaching.
  if (hit && !inAir && !isJumping && !reachLeftAxisUsed && !reachRightAxisUsed) {
    if (!balanced) {
      stableTimer += Time::deltaTime();
      if (stableTimer > kGetUpDelay && autoGetUpWhenPossible) {
        AirCounter = 0;
        stableTimer = 0;
        balanced = true;
      }
    }
  } else if (!hit) {
    balanced = false;
    inAir = true;
  }
  // Where a limp body gets its strength back once the timer above has made it balanced.
  if (balanced && isRagdoll) DeactivateRagdoll();
  if (!balanced && !isRagdoll) {
    if (auto far = Physics::Raycast(origin, down, Physics::kInfinity, ground)) {
      if (far->distance <= kFallHeight) {
        // Coming within 5 units of the ground restarts the count, so a long drop must last 16
        // frames in a row, about 0.27 s at 60 frames per second. With no ground below at all, the
        // count stands still.
        AirCounter = 0;
      } else if (++AirCounter >= kFallFrames) {
        IsFalling = true;
        ActivateRagdoll();
      }
    }
  }
}

// ---------------------------------------------------------------- ragdoll on and off, pose, landing

// Every drive but the torso's; an arm that reaches keeps its reach drive.
void VelkController::ApplyBodyDrives(const JointDrive& root, const JointDrive& limbs) {
  ApplyDrive(kRoot, root);
  ApplyDrive(kHead, limbs);
  if (!reachRightAxisUsed) {
    ApplyDrive(kUpperRightArm, limbs);
    ApplyDrive(kLowerRightArm, limbs);
  }
  if (!reachLeftAxisUsed) {
    ApplyDrive(kUpperLeftArm, limbs);
    ApplyDrive(kLowerLeftArm, limbs);
  }
  for (int p = kUpperRightLeg; p <= kLeftFoot; ++p) ApplyDrive(p, limbs);
}

// Resetting stableTimer makes the body spend the full delay on the ground before it gets up.
void VelkController::ActivateRagdoll() {
  SetLayerRecursively(gameObject(), Layers::kRagdoll);
  balanced = false;
  isRagdoll = true;
  stableTimer = 0;
  ApplyBodyDrives(DriveOff, DriveOff);
}

// Also called from jump and dive to recover in mid-air. Zeroing AirCounter then gives the body
// another 16 high frames before it can go limp again.
void VelkController::DeactivateRagdoll() {
  SetLayerRecursively(gameObject(), useControls ? Layers::kPlayer : Layers::kBot);
  balanced = true;
  isRagdoll = false;
  AirCounter = 0;
  ApplyBodyDrives(BalanceOn, PoseOn);
  ResetPose = true;
}

void VelkController::ResetPlayerPose() {
  // During a jump's push the request stays pending, so the raised arms aren't pulled down early.
  // Leg targets aren't reset here, since LegPhase eases them back.
  if (!ResetPose || jumping) return;
  auto set = [this](int part, const Quat& q) {
    if (ConfigurableJoint* j = JointOf(part)) j->SetTargetRotation(q);
  };
  set(kBody, BodyTarget);
  set(kUpperRightArm, UpperRightArmTarget);
  set(kLowerRightArm, LowerRightArmTarget);
  set(kUpperLeftArm, UpperLeftArmTarget);
  set(kLowerLeftArm, LowerLeftArmTarget);
  ResetPose = false;
  // The arms are back at rest, so the next reach starts from a neutral aim.
  MouseYAxisArms = 0;
}

void VelkController::PlayerLanded() {
  // During a push the feet may still touch the floor they leave; counting that as a landing would
  // end the jump or dive at once.
  if (!inAir || isJumping || jumping || isDiveing || diving) return;
  inAir = false;
  hasDived = false;
  ResetPose = true;
  VibrateMedium();
  if (ConfigurableJoint* j = JointOf(kRoot)) {
    // For example (0.5, 0.5, 0.5, 0.5) becomes (0, 0.5, 0, 0.5), which is a plain 90 degree yaw
    // once normalised.
    const Quat q = j->targetRotation;
    Quat level;  // pitch and roll dropped, yaw kept; the joint normalises it
    level.x = 0;
    level.y = q.y;
    level.z = 0;
    level.w = q.w;
    j->SetTargetRotation(level);
  }
}

void VelkController::SetLayerRecursively(SceneObject* object, int layer) {
  if (!object) return;
  if (IsCharacterLayer(object->layer())) object->SetLayer(layer);
  // A child on another layer is skipped with everything below it, so attached objects keep their
  // own layers.
  for (const auto& child : object->children())
    if (IsCharacterLayer(child->layer())) SetLayerRecursively(child.get(), layer);
}

// Converts a wanted local rotation into the joint's own frame, relative to the start rotation; a
// target equal to the start gives identity. With axis x and secondary axis y the frame is
// identity, so from an unrotated start an 80 degree pitch becomes its inverse, -80 degrees.
void VelkController::SetTargetRotationLocal(ConfigurableJoint& joint, const Quat& targetLocalRotation,
                                            const Quat& startLocalRotation) {
  if (joint.configuredInWorldSpace)
    Logger::Error(
        "SetTargetRotationLocal should not be used with joints that are configured in world space. For world "
        "space joints, use SetTargetRotation.");
  const Vec3 right = joint.axis;
  const Vec3 forward = Math::Normalized(glm::cross(joint.axis, joint.secondaryAxis));
  const Vec3 up = Math::Normalized(glm::cross(forward, right));
  const Quat w = Math::LookRotation(forward, up);
  joint.SetTargetRotation(glm::inverse(w) * (glm::inverse(targetLocalRotation) * startLocalRotation) * w);
}

// ---------------------------------------------------------------- effects

void VelkController::PlayEffect(const char* clip, float volume) {
  SoundManager* sm = SoundManager::Instance();
  if (!sm) return;
  // Any name other than "Jump" plays the grab sound.
  const ClipPtr& c = std::strcmp(clip, "Jump") == 0 ? sm->Jump : sm->Grab;
  sm->PlayFX(SoundSource.get(), c, volume);
}

void VelkController::VibrateMedium() const {
  // Bots share the code that calls this but must not shake the device.
  if (!useControls) return;
  if (HapticsManager* h = HapticsManager::instance()) h->DoHaptics_Medium();
}

float VelkController::CameraYaw() const {
  // Without a camera the yaw is 0, so input then follows the world axes.
  return cam ? cam->transform().localEulerAngles().y : 0.0f;
}

WOBBLE_REGISTER_COMPONENT(
    VelkController, WOBBLE_FIELD(_isMovingJumpAllowed), WOBBLE_FIELD(TempTrans), WOBBLE_FIELD(Root),
    WOBBLE_FIELD(Body), WOBBLE_FIELD(Head), WOBBLE_FIELD(UpperRightArm), WOBBLE_FIELD(LowerRightArm),
    WOBBLE_FIELD(UpperLeftArm), WOBBLE_FIELD(LowerLeftArm), WOBBLE_FIELD(UpperRightLeg),
    WOBBLE_FIELD(LowerRightLeg), WOBBLE_FIELD(UpperLeftLeg), WOBBLE_FIELD(LowerLeftLeg),
    WOBBLE_FIELD(RightFoot), WOBBLE_FIELD(LeftFoot), WOBBLE_FIELD(COMP), WOBBLE_FIELD(useControls),
    WOBBLE_FIELD(forwardBackward), WOBBLE_FIELD(leftRight), WOBBLE_FIELD(jump), WOBBLE_FIELD(reachLeft),
    WOBBLE_FIELD(reachRight), WOBBLE_FIELD(dive), WOBBLE_FIELD(punchLeft), WOBBLE_FIELD(punchRight),
    WOBBLE_FIELD(thisPlayerLayer), WOBBLE_FIELD(forwardIsCameraDirection), WOBBLE_FIELD(moveSpeed),
    WOBBLE_FIELD(turnSpeed), WOBBLE_FIELD(jumpForce), WOBBLE_FIELD(autoGetUpWhenPossible),
    WOBBLE_FIELD(useStepPrediction), WOBBLE_FIELD(balanceHeight), WOBBLE_FIELD(balanceStrength),
    WOBBLE_FIELD(coreStrength), WOBBLE_FIELD(limbStrength), WOBBLE_FIELD(StepDuration),
    WOBBLE_FIELD(StepHeight), WOBBLE_FIELD(FeetMountForce), WOBBLE_FIELD(reachSensitivity),
    WOBBLE_FIELD(armReachStiffness), WOBBLE_FIELD(canBeKnockoutByImpact), WOBBLE_FIELD(requiredForceToBeKO),
    WOBBLE_FIELD(SoundSource))

}  // namespace wobble
