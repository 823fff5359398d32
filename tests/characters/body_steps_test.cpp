// One routine of the body at a time, from a set state: the walk cycle, and what the move, jump, dive and grab
// inputs leave after one frame or physics step.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "characters/body_fixture.hpp"
#include "characters/velk_controller.hpp"

#include "characters/skins.hpp"
#include "core/level_manager.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/time.hpp"

namespace wobble {
namespace {

// ---------------------------------------------------------------- one routine at a time

enum class Step { Frame, Physics };

// A character standing on the static floor whose routines the test then runs itself, one call at a time
// and with no physics in between, so that what a rule changes is all that changes. Frames one physics step
// long make the frame time the step length inside the routines too.
class BodyStepTest : public BodyRulesTest {
 protected:
  // The frame length is set in the constructor because googletest runs that before SetUp, so it
  // already holds for whatever the fixture sets up and for the frames in Standing.
  BodyStepTest() { frameSeconds = Time::kFixedDeltaTime; }
  // Thirty frames of ordinary simulation let the spawned body settle before a test takes over. The
  // check is an EXPECT because the ASSERT macros need a function that returns void, so a body that
  // fails to stand is reported and the test still goes on.
  VelkController& Standing(const char* key) {
    VelkController& v = Spawn(key);
    Frames(30);
    EXPECT_TRUE(v.balanced && !v.inAir) << key << " stands";
    return v;
  }
  // Calls the controller's routine directly, past the game loop, so the physics world does not
  // advance and velocities read afterwards are what the routine itself wrote.
  static void Run(VelkController& v, Step step) {
    if (step == Step::Frame)
      v.Update();
    else
      v.FixedUpdate();
  }
};

// Places the feet along world z relative to the stored CenterOfMassPoint, which is read once so
// that both feet use the same origin. With the point at z 0.02, a right offset of 0.1 puts that
// foot at 0.12. Height and x stay as they were.
void SetFeetZ(VelkController& v, float right, float left) {
  const float m = v.CenterOfMassPoint.z;
  for (auto [foot, dz] : {std::pair{v.RightFoot.get(), right}, std::pair{v.LeftFoot.get(), left}}) {
    Vec3 p = foot->transform().position();
    p.z = m + dz;
    foot->transform().SetPosition(p);
  }
}

// The defaults describe a body with no walk request, both feet at rest and both timers at 0, so an
// empty before or after in a case means just that.
struct WalkState {
  bool walkForward = false, walkBackward = false, stepRight = false, stepLeft = false;
  float rightTimer = 0, leftTimer = 0;
};

// Cases fill this with designated initialisers, which must follow the order of declaration, so
// moving a field breaks the table. The default stance has the right foot ahead and the left
// behind, with the centre of mass between them.
struct WalkCycleCase {
  const char* name;
  Step step;
  WalkState before{};
  float rightFoot = 0.1f, leftFoot = -0.1f;  // z of the feet from the centre of mass
  bool inAir = false;
  bool heldByInput = false;  // the walk request comes from move input
  WalkState after{};
  // Unset leaves the legs unchecked, true asks for a change in at least one leg joint, and false
  // asks that none of them changed.
  std::optional<bool> legsMove{};  // any leg joint's target changes
};

// googletest finds this by argument-dependent lookup and uses it to print the parameter; it has to
// stay in the namespace of the case type.
void PrintTo(const WalkCycleCase& c, std::ostream* os) {
  *os << c.name;
}

class WalkCycleTest : public BodyStepTest, public ::testing::WithParamInterface<WalkCycleCase> {};

// The state is written over a character that really stands, then exactly one routine runs. Fields
// the case does not name are overwritten with their defaults too, so nothing of the walk state is
// left over from the settling frames.
TEST_P(WalkCycleTest, OneStepLeavesTheWalkState) {
  const WalkCycleCase& c = GetParam();
  VelkController& v = Standing("Bot");
  v.WalkForward = c.before.walkForward;
  v.WalkBackward = c.before.walkBackward;
  v.StepRight = c.before.stepRight;
  v.StepLeft = c.before.stepLeft;
  v.Step_R_timer = c.before.rightTimer;
  v.Step_L_timer = c.before.leftTimer;
  // A swing under way has raised both alerts when it began.
  v.Alert_Leg_Right = v.Alert_Leg_Left = c.before.stepRight || c.before.stepLeft;
  // Set by hand although the body is still on the floor. The air cases rely on the physics routine
  // taking the flag as it finds it: a swing at 0.1 keeps its timer at 0.1 and the leg targets stay
  // put.
  v.inAir = c.inAir;
  if (c.heldByInput) {
    // Both flags mark the request as made by input, like kByInput in the walk request tests.
    // There, zero input ends such a request, so the bot's input must be non-zero as well for it to
    // count as held.
    v.isKeyDown = v.moveAxisUsed = true;
    v.EnemyInput = Vec2(0, 1);
  }
  // The stance decides the outcome. Walking forward swings the rear foot: the right one at -0.1
  // against 0.1, the left one with the defaults. Walking backward swings the front foot. In a
  // frame step, both feet at 0.5 ask for a backward walk, both at -0.5 for a forward one, and feet
  // on either side of the centre end a predicted request.
  SetFeetZ(v, c.rightFoot, c.leftFoot);
  std::vector<Quat> legs;
  // Relies on the leg parts having consecutive indices from kUpperRightLeg to kLowerLeftLeg; the
  // comparison below finds its entry as part minus kUpperRightLeg.
  for (int p = kUpperRightLeg; p <= kLowerLeftLeg; ++p) legs.push_back(JointOf(v, p).targetRotation);

  Run(v, c.step);
  EXPECT_EQ(v.WalkForward, c.after.walkForward);
  EXPECT_EQ(v.WalkBackward, c.after.walkBackward);
  EXPECT_EQ(v.StepRight, c.after.stepRight);
  EXPECT_EQ(v.StepLeft, c.after.stepLeft);
  // Exact comparison, which also pins the order within a step: right leg, then left. A right timer
  // of 0.2 grows to 0.22, past the step time, and the left swing it starts still gets its turn, so
  // the left timer reads 0.02. A left swing that ends the same way starts the right one after the
  // right leg's turn, so the right timer stays 0.
  EXPECT_EQ(v.Step_R_timer, c.after.rightTimer);
  EXPECT_EQ(v.Step_L_timer, c.after.leftTimer);
  if (c.legsMove) {
    bool moved = false;
    for (int p = kUpperRightLeg; p <= kLowerLeftLeg; ++p)
      moved = moved || JointOf(v, p).targetRotation != legs[p - kUpperRightLeg];
    EXPECT_EQ(moved, *c.legsMove);
  }
}

// 0.18 + one step of 0.02 is exactly the default step time of 0.2 in floats.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalkCycleTest,
    ::testing::Values(WalkCycleCase{.name = "swingReachingTheStepTimeGoesOn",
                                    .step = Step::Physics,
                                    .before = {.walkForward = true, .stepRight = true, .rightTimer = 0.18f},
                                    .after = {.walkForward = true, .stepRight = true, .rightTimer = 0.2f},
                                    .legsMove = true},
                      WalkCycleCase{.name = "swingPastTheStepTimeHandsOverInTheSameStep",
                                    .step = Step::Physics,
                                    .before = {.walkForward = true, .stepRight = true, .rightTimer = 0.2f},
                                    .after = {.walkForward = true, .stepLeft = true, .leftTimer = 0.02f},
                                    .legsMove = true},
                      WalkCycleCase{.name = "leftSwingPastTheStepTimeHandsBack",
                                    .step = Step::Physics,
                                    .before = {.walkBackward = true, .stepLeft = true, .leftTimer = 0.2f},
                                    .after = {.walkBackward = true, .stepRight = true}},
                      WalkCycleCase{.name = "swingEndingWithoutARequestRestsTheLegs",
                                    .step = Step::Physics,
                                    .before = {.stepRight = true, .rightTimer = 0.2f},
                                    .after = {}},
                      WalkCycleCase{.name = "walkingForwardTheRearRightFootSwings",
                                    .step = Step::Physics,
                                    .before = {.walkForward = true},
                                    .rightFoot = -0.1f,
                                    .leftFoot = 0.1f,
                                    .after = {.walkForward = true, .stepRight = true, .rightTimer = 0.02f}},
                      WalkCycleCase{.name = "walkingForwardTheRearLeftFootSwings",
                                    .step = Step::Physics,
                                    .before = {.walkForward = true},
                                    .after = {.walkForward = true, .stepLeft = true, .leftTimer = 0.02f}},
                      WalkCycleCase{.name = "walkingBackwardTheFrontRightFootSwings",
                                    .step = Step::Physics,
                                    .before = {.walkBackward = true},
                                    .after = {.walkBackward = true, .stepRight = true, .rightTimer = 0.02f}},
                      WalkCycleCase{.name = "inTheAirASwingStandsStill",
                                    .step = Step::Physics,
                                    .before = {.walkForward = true, .stepRight = true, .rightTimer = 0.1f},
                                    .inAir = true,
                                    .after = {.walkForward = true, .stepRight = true, .rightTimer = 0.1f},
                                    .legsMove = false},
                      WalkCycleCase{.name = "inTheAirNoSwingStarts",
                                    .step = Step::Physics,
                                    .before = {.walkForward = true},
                                    .rightFoot = -0.1f,
                                    .leftFoot = 0.1f,
                                    .inAir = true,
                                    .after = {.walkForward = true},
                                    .legsMove = false},
                      WalkCycleCase{.name = "centreOfMassBehindBothFeetAsksToWalkBackward",
                                    .step = Step::Frame,
                                    .rightFoot = 0.5f,
                                    .leftFoot = 0.5f,
                                    .after = {.walkBackward = true}},
                      WalkCycleCase{.name = "centreOfMassAheadOfBothFeetAsksToWalkForward",
                                    .step = Step::Frame,
                                    .rightFoot = -0.5f,
                                    .leftFoot = -0.5f,
                                    .after = {.walkForward = true}},
                      WalkCycleCase{.name = "betweenTheFeetAPredictedRequestEnds",
                                    .step = Step::Frame,
                                    .before = {.walkBackward = true},
                                    .after = {}},
                      WalkCycleCase{.name = "betweenTheFeetARequestHeldByInputStays",
                                    .step = Step::Frame,
                                    .before = {.walkForward = true},
                                    .heldByInput = true,
                                    .after = {.walkForward = true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The controller is const but the body it refers to is not, so tests can both read and set the
// velocity through this. The root part must have its rigid body.
RigidBody& RootBodyOf(const VelkController& v) {
  return *v.Velk_RBParts[kRoot];
}

// Exactly upright and facing +z, so that pushes along the body's own axes are along the world's.
void Upright(VelkController& v) {
  // A settled body may lean a little, and that would fail the velocity checks: at a jump speed of
  // 27, a lean of 0.1 degrees puts about 0.047 into the horizontal speed, while the tolerance is
  // 0.0001.
  v.Root->transform().SetRotation(Math::Identity());
}

// JumpPose stands for the fixed targets of a jump or dive, PoseTargets for the rest targets the
// controller itself holds. Unchecked is the default for cases that say nothing about the arms.
enum class Arms { Unchecked, JumpPose, PoseTargets };

void ExpectArms(const VelkController& v, Arms arms) {
  if (arms == Arms::Unchecked) return;
  // The jump pose's targets are written component by component, unnormalised (Quat takes w first).
  const bool jump = arms == Arms::JumpPose;
  // The comparison is exact and on raw components. Quat(1, 0.3, -1.8, 0) has a length of about
  // 2.08, so a normalised target would be the same rotation and still fail here. The left arm
  // mirrors the right by negating x and z.
  const std::pair<int, Quat> expected[] = {
      {kUpperRightArm, jump ? Quat(1, 0.3f, -1.8f, 0) : v.UpperRightArmTarget},
      {kLowerRightArm, jump ? Quat(1, 0.06f, 0, 0.3f) : v.LowerRightArmTarget},
      {kUpperLeftArm, jump ? Quat(1, -0.3f, -1.8f, 0) : v.UpperLeftArmTarget},
      {kLowerLeftArm, jump ? Quat(1, -0.06f, 0, -0.3f) : v.LowerLeftArmTarget}};
  for (const auto& [part, q] : expected)
    EXPECT_EQ(JointOf(v, part).targetRotation, q) << kBodyPartNames[part];
}

// A pointer to member lets the table name a field before any controller exists; the test applies
// it to the character it has just spawned. The name is kept for the failure message.
struct FlagIs {
  const char* name;
  bool VelkController::*flag;
  bool value;
};
// Takes the text and the member pointer from one word so that they cannot disagree: FLAG(jumping,
// true) gives the name "jumping", the address of VelkController::jumping and true. The field has
// to be a bool.
#define FLAG(field, value)                \
  FlagIs {                                \
#field, &VelkController::field, value \
  }

// The expected drive is named by the controller's own profile and read after the step, so the
// cases hold no stiffness numbers and follow the template when it is retuned.
struct DriveIs {
  int part;
  JointDrive VelkController::*profile;
};

// The arms share one profile while the torso has its own, because letting go when knocked out
// leaves them different: DriveOff for the arms and CoreStiffness for the torso.
std::vector<DriveIs> ArmsAndTorso(JointDrive VelkController::*arms, JointDrive VelkController::*torso) {
  return {{kUpperRightArm, arms},
          {kLowerRightArm, arms},
          {kUpperLeftArm, arms},
          {kLowerLeftArm, arms},
          {kBody, torso}};
}

// Replaces the whole player list with a single entry, so no earlier entry can supply the skin id.
void PlayerSkin(int id) {
  auto info = std::make_shared<PlayerInfo>();
  info->_SkinId = id;
  GameTest::IdleLevelManager(0).AllPlayersInfo = {info};
}

// Sets an override rather than a real key state. A value of 0 is an axis let go, not an override
// removed.
void Hold(const char* axis, float value = 1) {
  Input::SetAxisOverride(axis, value);
}

// Optional and empty fields check nothing, so a case states just what its rule is about. A flag
// that a case leaves out may have either value without failing it.
struct InputCase {
  const char* name;
  const char* character;
  // Runs after the character has settled and may itself run routines, so the step under test can
  // be the second or a later one of an action.
  std::function<void(VelkController&)> arrange;  // input and state before the step
  Step step;
  std::vector<FlagIs> flags{};
  std::vector<DriveIs> drives{};
  Arms arms = Arms::Unchecked;
  std::optional<Vec3> rootVelocity{};
  std::optional<Quat> tempTrans{};  // TempTrans's rotation after the step
  std::optional<bool> turned{};     // the Root joint's target changes
  std::optional<int> jumpTrigger{};
};

void PrintTo(const InputCase& c, std::ostream* os) {
  *os << c.name;
}

class BodyInputTest : public BodyStepTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(BodyInputTest, OneStepLeavesTheFlagsAndDrives) {
  const InputCase& c = GetParam();
  VelkController& v = Standing(c.character);
  c.arrange(v);
  // Taken after arrange, so a turn made while setting up does not count as one made by the step.
  const Quat rootTarget = JointOf(v, kRoot).targetRotation;
  Run(v, c.step);
  for (const FlagIs& f : c.flags) EXPECT_EQ(v.*f.flag, f.value) << f.name;
  for (const DriveIs& d : c.drives) ExpectDrive(v, d.part, v.*d.profile);
  ExpectArms(v, c.arms);
  if (c.rootVelocity) {
    // The length of the difference is checked, so one tolerance covers the three components
    // together.
    const Vec3 got = RootBodyOf(v).velocity();
    EXPECT_NEAR(glm::length(got - *c.rootVelocity), 0, 1e-4f)
        << "root velocity " << got.x << ", " << got.y << ", " << got.z;
  }
  if (c.tempTrans) {
    EXPECT_LT(Math::Angle(v.TempTrans->rotation(), *c.tempTrans), 0.01f);
  }
  // An unset optional equals neither true nor false, so both branches are skipped for cases that
  // do not mention turning. A turn must exceed one degree to count, while no turn means an
  // identical target.
  if (c.turned == true) {
    EXPECT_GT(Math::Angle(JointOf(v, kRoot).targetRotation, rootTarget), 1.0f);
  } else if (c.turned == false) {
    EXPECT_EQ(JointOf(v, kRoot).targetRotation, rootTarget);
  }
  if (c.jumpTrigger) {
    EXPECT_EQ(v._EnemyJumpTrigger, *c.jumpTrigger);
  }
}

// The forward speed of 8 tells the jump cases apart: a moving jump ends at (0, 27, 8), a straight
// one at (0, 27, 0), and a refused one stays at (0, 0, 8). In all three the trigger must be back
// at 0 afterwards.
void BotRunsAndAsksToJump(VelkController& v) {
  Upright(v);
  RootBodyOf(v).SetVelocity(Vec3(0, 0, 8));
  v._EnemyJumpTrigger = 1;
}

// The impulse phase of a jump pressed in an earlier step, still under way or over.
void JumpUnderWay(VelkController& v) {
  Hold("Jump");
  v.FixedUpdate();
  // A failed ASSERT in a helper returns from the helper alone; the test carries on and reports its
  // own failures after this one.
  ASSERT_TRUE(v.jumping);
}
void JumpOver(VelkController& v) {
  JumpUnderWay(v);
  // The limit keeps a jump that does not end from looping forever: 20 steps of 0.02 are 0.4
  // seconds. Jump stays held throughout, and the case built on this still expects jumping to be
  // false after one more step, so a held button must not start a second jump.
  for (int i = 0; i < 20 && v.jumping; ++i) v.FixedUpdate();
  ASSERT_FALSE(v.jumping);
}

void DiveFacingForward(VelkController& v) {
  Upright(v);
  // The yaw of 45 shows whether the dive wrote this rotation. A dive that pitches the upright body
  // leaves a yaw of 0, and one that only pushes leaves the 45 in place.
  v.TempTrans->SetRotation(Math::Euler(80, 45, 0));  // as an earlier dive left it
  Hold("Dive");
}

void GrabThenLetGo(VelkController& v) {
  Hold("Grab");
  // This frame raises the reach flags. Letting go takes effect in the next frame, which is the one
  // under test, because it needs flags that are still set.
  v.Update();
  ASSERT_TRUE(v.reachLeftAxisUsed && v.reachRightAxisUsed);
  Hold("Grab", 0);
}

// A jump's upward speed starts at 3 x jumpForce (18) x 0.5 for an upright body.
constexpr float kJumpSpeed = 27;

// googletest builds test names from the case names, so they must be unique and hold letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyInputTest,
    ::testing::Values(
        InputCase{.name = "botJumpKeepsItsRunningSpeed",
                  .character = "Bot",
                  .arrange = BotRunsAndAsksToJump,
                  .step = Step::Physics,
                  .flags = {FLAG(jumping, true), FLAG(isJumping, true), FLAG(jumpAxisUsed, true)},
                  .rootVelocity = Vec3(0, kJumpSpeed, 8),
                  .jumpTrigger = 0},
        InputCase{.name = "botJumpWithoutMovingJumpGoesStraightUp",
                  .character = "Bot",
                  .arrange =
                      [](VelkController& v) {
                        BotRunsAndAsksToJump(v);
                        // Everything else equals the previous case, so the lost forward speed is
                        // due to this flag alone.
                        v._isMovingJumpAllowed = false;
                      },
                  .step = Step::Physics,
                  .flags = {FLAG(jumping, true), FLAG(isJumping, true)},
                  .rootVelocity = Vec3(0, kJumpSpeed, 0),
                  .jumpTrigger = 0},
        InputCase{.name = "botTriggerWhileTheLastIsStillHeldIsUsedUp",
                  .character = "Bot",
                  .arrange =
                      [](VelkController& v) {
                        BotRunsAndAsksToJump(v);
                        // Stands for a jump input not yet released. The trigger is then used up
                        // without a jump, so it cannot fire later on its own.
                        v.jumpAxisUsed = true;
                      },
                  .step = Step::Physics,
                  .flags = {FLAG(jumping, false), FLAG(isJumping, false), FLAG(jumpAxisUsed, true)},
                  .rootVelocity = Vec3(0, 0, 8),
                  .jumpTrigger = 0},
        InputCase{.name = "diveFromStandingPitchesTheBodyAndRaisesTheArms",
                  .character = "Player",
                  .arrange = DiveFacingForward,
                  .step = Step::Physics,
                  .flags = {FLAG(diving, true), FLAG(isDiveing, true), FLAG(hasDived, true)},
                  .arms = Arms::JumpPose,
                  .tempTrans = Math::Euler(80, 0, 0)},
        InputCase{.name = "diveWithGrabHeldPushesWithoutPitchingAgain",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        DiveFacingForward(v);
                        // Held together with the dive: the push still happens, but the arms keep
                        // their pose targets and TempTrans keeps its yaw of 45.
                        Hold("Grab");
                      },
                  .step = Step::Physics,
                  .flags = {FLAG(diving, true), FLAG(isDiveing, true), FLAG(hasDived, true)},
                  .arms = Arms::PoseTargets,
                  .tempTrans = Math::Euler(80, 45, 0)},
        InputCase{.name = "diveWithAPunchHeldPushesWithoutPitchingAgain",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        DiveFacingForward(v);
                        // The arms and TempTrans must come out as in the grab case; isDiveing is
                        // left unchecked here.
                        Hold("q");
                      },
                  .step = Step::Physics,
                  .flags = {FLAG(diving, true), FLAG(hasDived, true)},
                  .arms = Arms::PoseTargets,
                  .tempTrans = Math::Euler(80, 45, 0)},
        InputCase{.name = "poseResetWaitsWhileTheJumpPushes",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        JumpUnderWay(v);
                        // Raised after the jump's first step, so the step under test is the first
                        // to meet both the reset request and a running push. The request must
                        // survive it, or the pose would not be restored once the push ends.
                        v.ResetPose = true;
                      },
                  .step = Step::Physics,
                  .flags = {FLAG(jumping, true), FLAG(ResetPose, true)},
                  .arms = Arms::JumpPose},
        InputCase{.name = "poseResetFollowsTheJump",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        JumpOver(v);
                        // With the push over, the same request is carried out and cleared in a
                        // single step, which takes the arms from the jump pose back to their own
                        // targets.
                        v.ResetPose = true;
                      },
                  .step = Step::Physics,
                  .flags = {FLAG(jumping, false), FLAG(ResetPose, false)},
                  .arms = Arms::PoseTargets},
        InputCase{.name = "grabStiffensTheArmsAndTheTorso",
                  .character = "Player",
                  .arrange = [](VelkController&) { Hold("Grab"); },
                  .step = Step::Frame,
                  .flags = {FLAG(reachLeftAxisUsed, true), FLAG(reachRightAxisUsed, true)},
                  .drives = ArmsAndTorso(&VelkController::ReachStiffness, &VelkController::CoreStiffness)},
        InputCase{
            .name = "lettingGoStandingPosesTheArmsAndTheTorso",
            .character = "Player",
            .arrange = GrabThenLetGo,
            .step = Step::Frame,
            .flags = {FLAG(reachLeftAxisUsed, false), FLAG(reachRightAxisUsed, false), FLAG(ResetPose, true)},
            .drives = ArmsAndTorso(&VelkController::PoseOn, &VelkController::PoseOn)},
        InputCase{
            .name = "lettingGoKnockedOutLeavesTheArmsLimpAndTheTorsoStiff",
            .character = "Player",
            .arrange =
                [](VelkController& v) {
                  GrabThenLetGo(v);
                  // Comes after the grab frame on purpose. The reach flags are still up at the
                  // knock-out, so this frame has to release arms that were reaching, and it must
                  // give them the limp drive instead of the standing pose.
                  v.ActivateRagdoll();
                },
            .step = Step::Frame,
            .flags = {FLAG(reachLeftAxisUsed, false), FLAG(reachRightAxisUsed, false), FLAG(ResetPose, true)},
            .drives = ArmsAndTorso(&VelkController::DriveOff, &VelkController::CoreStiffness)},
        InputCase{.name = "theStickTurnsTheBody",
                  .character = "Player",
                  .arrange = [](VelkController&) { Hold("Horizontal"); },
                  .step = Step::Physics,
                  .turned = true},
        InputCase{.name = "noTurnWhileDiveIsHeld",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        // The same stick input turns the body in the case before, so the unchanged
                        // target here is due to the held dive.
                        Hold("Horizontal");
                        Hold("Dive");
                        v.diveAxisUsed = true;  // held since before the last landing: no new dive
                      },
                  .step = Step::Physics,
                  .flags = {FLAG(diving, false), FLAG(hasDived, false)},
                  .turned = false},
        InputCase{.name = "botWithoutInputKeepsSliding",
                  .character = "Bot",
                  .arrange = [](VelkController& v) { RootBodyOf(v).SetVelocity(Vec3(3, -1, 4)); },
                  .step = Step::Frame,
                  .rootVelocity = Vec3(3, -1, 4)},
        InputCase{.name = "botInputEasesTowardsItsSpeed",
                  .character = "Bot",
                  .arrange =
                      [](VelkController& v) {
                        RootBodyOf(v).SetVelocity(Vec3(3, -1, 4));
                        // Each horizontal part moves 80 percent of the way to the wanted speed of
                        // 10 forward: x goes from 3 to 0.6, and z from 4 to 10 - 6 x 0.2 = 8.8.
                        // The vertical -1 is left alone. In the case before, a bot with no input
                        // is not slowed at all.
                        v.EnemyInput = Vec2(0, 1);
                      },
                  .step = Step::Frame,
                  .rootVelocity = Vec3(0.6f, -1, 8.8f)},
        InputCase{.name = "slowFallLookFallsAtTwoAtMost",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        PlayerSkin(SkinVariant::kSlowFall);
                        // Purely vertical, so the easing of the horizontal speed has nothing to
                        // change and the result shows the limit alone: -8 becomes -2.
                        RootBodyOf(v).SetVelocity(Vec3(0, -8, 0));
                      },
                  .step = Step::Frame,
                  .rootVelocity = Vec3(0, -2, 0)},
        InputCase{.name = "slowFallLookRisesAtAThousandAtMost",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        PlayerSkin(SkinVariant::kSlowFall);
                        // The look limits the vertical speed in both directions, and 1200 lies
                        // above the upper bound of 1000.
                        RootBodyOf(v).SetVelocity(Vec3(0, 1200, 0));
                      },
                  .step = Step::Frame,
                  .rootVelocity = Vec3(0, 1000, 0)},
        InputCase{.name = "slowFallLookMovingBodyRelativeFallsFreely",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        PlayerSkin(SkinVariant::kSlowFall);
                        // Movement relative to the body takes another path: the forward speed is
                        // 10 at once, where easing from rest would give 8, and the fall keeps its
                        // -8 despite the look.
                        v.forwardIsCameraDirection = false;
                        Upright(v);
                        Hold("Vertical");
                        RootBodyOf(v).SetVelocity(Vec3(0, -8, 0));
                      },
                  .step = Step::Frame,
                  .rootVelocity = Vec3(0, -8, 10)},
        InputCase{.name = "otherLooksFallFreely",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        // Same fall as in the first slow-fall case with another look, so the limit
                        // is shown to depend on the skin id.
                        PlayerSkin(SkinVariant::kHighJump);
                        RootBodyOf(v).SetVelocity(Vec3(0, -8, 0));
                      },
                  .step = Step::Frame,
                  .rootVelocity = Vec3(0, -8, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

#undef FLAG

}  // namespace
}  // namespace wobble
