// Rules of the ragdoll body that numbers decide: the ground check's thresholds, the knock-out, the layer
// switch, landing, the centre-of-mass point, the walk request, the walk cycle, what the move, jump, dive and
// grab inputs leave after one step, and the local joint target.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "game_fixture.hpp"

#include "characters/locomotion.hpp"
#include "characters/skins.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level_manager.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joints.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {
namespace {

ConfigurableJoint& JointOf(const VelkController& v, int part) {
  return *v.Velk_Parts[part]->GetComponent<ConfigurableJoint>();
}

void ExpectDrive(const VelkController& v, int part, const JointDrive& drive) {
  EXPECT_EQ(JointOf(v, part).angularXDrive, drive) << kBodyPartNames[part];
  EXPECT_EQ(JointOf(v, part).angularYZDrive, drive) << kBodyPartNames[part];
}

// Knocked out: on the ragdoll layer, every joint but the torso's at the limp spring.
void ExpectLimp(const VelkController& v) {
  for (int p = 0; p < kBodyPartCount; ++p) {
    EXPECT_EQ(v.Velk_Parts[p]->layer(), Layers::kRagdoll) << kBodyPartNames[p];
    if (p != kBody) ExpectDrive(v, p, v.DriveOff);
  }
}

// Up again: back on the player's or the bot's layer, the root balancing and the limbs posed.
void ExpectStanding(const VelkController& v) {
  for (int p = 0; p < kBodyPartCount; ++p) {
    EXPECT_EQ(v.Velk_Parts[p]->layer(), v.useControls ? Layers::kPlayer : Layers::kBot) << kBodyPartNames[p];
    if (p != kBody) ExpectDrive(v, p, p == kRoot ? v.BalanceOn : v.PoseOn);
  }
}

class BodyRulesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SceneObject* ground = SceneObject::Create("Ground");
    ground->SetLayer(Layers::kGround);
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
  }
  static VelkController& Spawn(const char* key, const Vec3& at = Vec3(0)) {
    return *FromTemplate(key, at).GetComponent<VelkController>();
  }
};

TEST_F(BodyRulesTest, TheTemplateGivesThirteenPartsEachWithBodyAndJoint) {
  for (const char* key : {"Player", "Bot"}) {
    VelkController& v = Spawn(key, Vec3(key[0] == 'P' ? 0 : 5, 0, 0));
    ASSERT_EQ(v.Velk_Parts.size(), 13u);
    ASSERT_EQ(v.Velk_RBParts.size(), 13u);
    for (int i = 0; i < kBodyPartCount; ++i) {
      ASSERT_TRUE(v.Velk_Parts[i]) << key << " part " << i;
      EXPECT_TRUE(v.Velk_RBParts[i]);
      EXPECT_TRUE(v.Velk_Parts[i]->GetComponent<ConfigurableJoint>());
      EXPECT_TRUE(v.Velk_Parts[i]->CompareTag("CanBeGrabbed"));
      EXPECT_EQ(v.Velk_Parts[i]->layer(), v.useControls ? Layers::kPlayer : Layers::kBot);
    }
    EXPECT_TRUE(v.COMP && v.TempTrans && v.SoundSource);
    // The round's smoke puff hides the character by the COMP's grandparent.
    EXPECT_EQ(v.COMP->parent()->parent(), &v.transform());
    EXPECT_EQ(v.Velk_Parts[kBody]->transform().position(), v.StartPosition);
  }
}

// Knocked out on the ground: the body lies limp, and balance comes back only once more than 0.5 s of ground
// contact has passed after the hit window.
TEST_F(BodyRulesTest, GetsUpOnlyAfterStrictlyMoreThanHalfASecondOnTheGround) {
  VelkController& v = Spawn("Player");
  Frames(30);
  ASSERT_TRUE(v.balanced);
  v.ActivateRagdoll();
  v._GotHit = true;  // the hit window holds the routines, as a knock by an obstacle does
  Seconds(2);
  ExpectLimp(v);
  EXPECT_LT(v.Head->transform().position().y, 0.8f) << "the limp body lies on the floor";
  EXPECT_EQ(v.stableTimer, 0);
  v._GotHit = false;
  Frames(4, 0.125f);  // exactly 0.5 s of frame time
  EXPECT_FLOAT_EQ(v.stableTimer, 0.5f);
  EXPECT_FALSE(v.balanced);
  EXPECT_TRUE(v.isRagdoll);
  ExpectLimp(v);
  Frames(1, 0.125f);
  EXPECT_TRUE(v.balanced);
  EXPECT_FALSE(v.isRagdoll);
  EXPECT_EQ(v.stableTimer, 0);
  ExpectStanding(v);
  Seconds(2);
  EXPECT_GT(v.Head->transform().position().y, 1.7f) << "the body stands again";
}

TEST_F(BodyRulesTest, GroundContactWhileReachingNeverRestoresBalance) {
  VelkController& v = Spawn("Player");
  Frames(30);
  Input::SetAxisOverride("Grab", 1);
  Frames(1);
  ASSERT_TRUE(v.reachLeftAxisUsed && v.reachRightAxisUsed);
  v.ActivateRagdoll();
  Frames(180);
  EXPECT_FALSE(v.balanced);
  EXPECT_EQ(v.stableTimer, 0);
  // The reaching arms kept their stiffness through the knock-out; the rest went limp.
  const auto* arm = v.Velk_Parts[kUpperLeftArm]->GetComponent<ConfigurableJoint>();
  const auto* leg = v.Velk_Parts[kUpperLeftLeg]->GetComponent<ConfigurableJoint>();
  EXPECT_EQ(arm->angularXDrive, v.ReachStiffness);
  EXPECT_EQ(leg->angularXDrive, v.DriveOff);
  Input::ClearAxisOverride("Grab");
  Frames(60);
  EXPECT_TRUE(v.balanced);
}

// High above the ground the body goes limp after 16 frame steps, not at 15.
TEST_F(BodyRulesTest, FallsLimpAtTheSixteenthFrameHighAboveGround) {
  VelkController& v = Spawn("Player", Vec3(0, 40, 0));
  Frames(15);
  EXPECT_FALSE(v.balanced);
  EXPECT_TRUE(v.inAir);
  EXPECT_EQ(v.AirCounter, 15);
  EXPECT_FALSE(v.IsFalling);
  EXPECT_FALSE(v.isRagdoll);
  Frames(1);
  EXPECT_TRUE(v.IsFalling);
  EXPECT_TRUE(v.isRagdoll);
  EXPECT_EQ(v.Velk_Parts[kHead]->layer(), Layers::kRagdoll);
}

TEST_F(BodyRulesTest, LowAboveGroundTheAirCounterStaysAtZero) {
  VelkController& v = Spawn("Player", Vec3(0, 3.5f, 0));
  Frames(10);
  EXPECT_FALSE(v.balanced);
  EXPECT_EQ(v.AirCounter, 0);
  EXPECT_FALSE(v.isRagdoll);
}

TEST_F(BodyRulesTest, TheLayerSwitchLeavesOtherLayersSubtreesAlone) {
  VelkController& v = Spawn("Bot");
  SceneObject* trigger = SceneObject::Create("Trigger", &v.Body->transform());
  trigger->SetLayer(Layers::kIgnoreRaycast);
  SceneObject* inside = SceneObject::Create("Inside", &trigger->transform());
  inside->SetLayer(Layers::kBot);
  v.SetLayerRecursively(v.gameObject(), Layers::kRagdoll);
  EXPECT_EQ(v.gameObject()->layer(), Layers::kRagdoll);
  for (const auto& part : v.Velk_Parts) EXPECT_EQ(part->layer(), Layers::kRagdoll);
  EXPECT_EQ(trigger->layer(), Layers::kIgnoreRaycast);
  EXPECT_EQ(inside->layer(), Layers::kBot);
}

struct LandingCase {
  const char* name;
  bool jumping, isJumping, diving, isDiveing;
  bool lands;
};

class LandingTest : public BodyRulesTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(LandingTest, LandsOnlyOutsideTheImpulsePhases) {
  const LandingCase& c = GetParam();
  VelkController& v = Spawn("Player");
  Frames(2);
  auto* root = v.Root->GetComponent<ConfigurableJoint>();
  root->SetTargetRotation(Math::Euler(30, 50, 10));
  const Quat before = root->targetRotation;
  v.inAir = true;
  v.hasDived = true;
  v.jumping = c.jumping;
  v.isJumping = c.isJumping;
  v.diving = c.diving;
  v.isDiveing = c.isDiveing;
  v.PlayerLanded();
  EXPECT_EQ(!v.inAir, c.lands);
  EXPECT_EQ(!v.hasDived, c.lands);
  if (c.lands) {
    // Pitch and roll dropped component by component, yaw kept, nothing renormalised.
    EXPECT_EQ(root->targetRotation.x, 0);
    EXPECT_EQ(root->targetRotation.z, 0);
    EXPECT_EQ(root->targetRotation.y, before.y);
    EXPECT_EQ(root->targetRotation.w, before.w);
  } else {
    EXPECT_EQ(root->targetRotation, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Phases, LandingTest,
                         ::testing::Values(LandingCase{"free", false, false, false, false, true},
                                           LandingCase{"jumpImpulse", true, true, false, false, false},
                                           LandingCase{"jumpFlag", false, true, false, false, false},
                                           LandingCase{"diveImpulse", false, false, true, true, false},
                                           LandingCase{"diveFlag", false, false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every part put at one point makes that point the centre of mass, whatever the masses.
void PlaceBody(VelkController& v, const Vec3& at) {
  for (const auto& part : v.Velk_Parts) part->transform().SetPosition(at);
}

TEST_F(BodyRulesTest, ThePlayersCompHeightIsAMovingAverageABotsIsExact) {
  VelkController& player = Spawn("Player");
  VelkController& bot = Spawn("Bot", Vec3(5, 0, 0));
  Frames(20);
  // The frame step alone, on heights the test sets: a standing player's frame step samples its height
  // three times (at its start, after the step prediction and at its end).
  std::vector<float> heights;
  float y = 0;
  for (int frame = 0; frame < 30; ++frame) {
    y = 1.0f + 0.04f * static_cast<float>(frame);  // rising, low enough for the ground ray to hit
    PlaceBody(player, Vec3(2, y, 3));
    player.Update();
    heights.insert(heights.end(), 3, y);
  }
  ASSERT_TRUE(player.balanced);
  EXPECT_LE(player.YPosess.size(), 50u);
  EXPECT_EQ(player.YPosess.size(), 50u);
  float mean = 0;
  for (size_t i = heights.size() - 50; i < heights.size(); ++i) mean += heights[i];
  mean /= 50;
  EXPECT_NEAR(player.COMP->position().y, mean, 1e-4f);
  EXPECT_NEAR(player.COMP->position().x, 2, 1e-4f);
  EXPECT_NEAR(player.COMP->position().z, 3, 1e-4f);
  // Rising, the average lags behind the body.
  EXPECT_LT(player.COMP->position().y, y - 0.2f);

  PlaceBody(bot, Vec3(6, 1.5f, -2));
  bot.Update();
  EXPECT_TRUE(bot.YPosess.empty());
  EXPECT_NEAR(glm::length(bot.COMP->position() - Vec3(6, 1.5f, -2)), 0, 1e-4f);
}

struct WalkCase {
  const char* name;
  float lr, fb;
  bool balanced;
  WalkRequest before, after;
};

class WalkRequestTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkRequestTest, FollowsTheMoveInput) {
  const WalkCase& c = GetParam();
  WalkRequest r = c.before;
  UpdateWalkRequest(c.lr, c.fb, c.balanced, r);
  EXPECT_EQ(r.walkForward, c.after.walkForward);
  EXPECT_EQ(r.isKeyDown, c.after.isKeyDown);
  EXPECT_EQ(r.moveAxisUsed, c.after.moveAxisUsed);
}

constexpr WalkRequest kIdle{false, false, false};
constexpr WalkRequest kByInput{true, true, true};
constexpr WalkRequest kByPrediction{true, false, false};

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkRequestTest,
    ::testing::Values(WalkCase{"forwardBalancedStarts", 0, 1, true, kIdle, kByInput},
                      WalkCase{"forwardUnbalancedDoesNot", 0, 1, false, kIdle, kIdle},
                      WalkCase{"sidewaysUnbalancedStarts", -1, 0, false, kIdle, kByInput},
                      WalkCase{"releaseEndsInputRequest", 0, 0, true, kByInput, kIdle},
                      WalkCase{"releaseKeepsPredictedRequest", 0, 0, true, kByPrediction, kByPrediction},
                      WalkCase{"predictedRequestNotTakenOver", 0, 1, true, kByPrediction, kByPrediction},
                      WalkCase{"forwardUnbalancedKeepsInputRequest", 0, 1, false, kByInput, kByInput}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BodyMoveTest, WithoutInputTheHorizontalSpeedLosesEightyPercentAndTheVerticalStays) {
  const Vec3 v = EaseMoveVelocity(Vec3(10, -3, 5), Vec3(0), 10);
  EXPECT_NEAR(v.x, 2, 1e-5f);
  EXPECT_NEAR(v.y, -3, 1e-5f);
  EXPECT_NEAR(v.z, 1, 1e-5f);
  const Vec3 w = EaseMoveVelocity(Vec3(0, 4, 0), Vec3(0, 0, 1), 10);
  EXPECT_NEAR(w.z, 8, 1e-5f);
  EXPECT_NEAR(w.y, 4, 1e-5f);
}

// ---------------------------------------------------------------- one routine at a time

enum class Step { Frame, Physics };

// A character standing on the static floor whose routines the test then runs itself, one call at a time
// and with no physics in between, so that what a rule changes is all that changes. Frames one physics step
// long make the frame time the step length inside the routines too.
class BodyStepTest : public BodyRulesTest {
 protected:
  BodyStepTest() { frameSeconds = Time::kFixedDeltaTime; }
  VelkController& Standing(const char* key) {
    VelkController& v = Spawn(key);
    Frames(30);
    EXPECT_TRUE(v.balanced && !v.inAir) << key << " stands";
    return v;
  }
  static void Run(VelkController& v, Step step) {
    if (step == Step::Frame)
      v.Update();
    else
      v.FixedUpdate();
  }
};

void SetFeetZ(VelkController& v, float right, float left) {
  const float m = v.CenterOfMassPoint.z;
  for (auto [foot, dz] : {std::pair{v.RightFoot.get(), right}, std::pair{v.LeftFoot.get(), left}}) {
    Vec3 p = foot->transform().position();
    p.z = m + dz;
    foot->transform().SetPosition(p);
  }
}

struct WalkState {
  bool walkForward = false, walkBackward = false, stepRight = false, stepLeft = false;
  float rightTimer = 0, leftTimer = 0;
};

struct WalkCycleCase {
  const char* name;
  Step step;
  WalkState before{};
  float rightFoot = 0.1f, leftFoot = -0.1f;  // z of the feet from the centre of mass
  bool inAir = false;
  bool heldByInput = false;  // the walk request comes from move input
  WalkState after{};
  std::optional<bool> legsMove{};  // any leg joint's target changes
};

void PrintTo(const WalkCycleCase& c, std::ostream* os) {
  *os << c.name;
}

class WalkCycleTest : public BodyStepTest, public ::testing::WithParamInterface<WalkCycleCase> {};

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
  v.inAir = c.inAir;
  if (c.heldByInput) {
    v.isKeyDown = v.moveAxisUsed = true;
    v.EnemyInput = Vec2(0, 1);
  }
  SetFeetZ(v, c.rightFoot, c.leftFoot);
  std::vector<Quat> legs;
  for (int p = kUpperRightLeg; p <= kLowerLeftLeg; ++p) legs.push_back(JointOf(v, p).targetRotation);

  Run(v, c.step);
  EXPECT_EQ(v.WalkForward, c.after.walkForward);
  EXPECT_EQ(v.WalkBackward, c.after.walkBackward);
  EXPECT_EQ(v.StepRight, c.after.stepRight);
  EXPECT_EQ(v.StepLeft, c.after.stepLeft);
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

RigidBody& RootBodyOf(const VelkController& v) {
  return *v.Velk_RBParts[kRoot];
}

// Exactly upright and facing +z, so that pushes along the body's own axes are along the world's.
void Upright(VelkController& v) {
  v.Root->transform().SetRotation(Math::Identity());
}

enum class Arms { Unchecked, JumpPose, PoseTargets };

void ExpectArms(const VelkController& v, Arms arms) {
  if (arms == Arms::Unchecked) return;
  // The jump pose's targets are written component by component, unnormalised (Quat takes w first).
  const bool jump = arms == Arms::JumpPose;
  const std::pair<int, Quat> expected[] = {
      {kUpperRightArm, jump ? Quat(1, 0.3f, -1.8f, 0) : v.UpperRightArmTarget},
      {kLowerRightArm, jump ? Quat(1, 0.06f, 0, 0.3f) : v.LowerRightArmTarget},
      {kUpperLeftArm, jump ? Quat(1, -0.3f, -1.8f, 0) : v.UpperLeftArmTarget},
      {kLowerLeftArm, jump ? Quat(1, -0.06f, 0, -0.3f) : v.LowerLeftArmTarget}};
  for (const auto& [part, q] : expected)
    EXPECT_EQ(JointOf(v, part).targetRotation, q) << kBodyPartNames[part];
}

struct FlagIs {
  const char* name;
  bool VelkController::*flag;
  bool value;
};
#define FLAG(field, value)                \
  FlagIs {                                \
#field, &VelkController::field, value \
  }

struct DriveIs {
  int part;
  JointDrive VelkController::*profile;
};

std::vector<DriveIs> ArmsAndTorso(JointDrive VelkController::*arms, JointDrive VelkController::*torso) {
  return {{kUpperRightArm, arms},
          {kLowerRightArm, arms},
          {kUpperLeftArm, arms},
          {kLowerLeftArm, arms},
          {kBody, torso}};
}

void PlayerSkin(int id) {
  auto info = std::make_shared<PlayerInfo>();
  info->_SkinId = id;
  GameTest::IdleLevelManager(0).AllPlayersInfo = {info};
}

void Hold(const char* axis, float value = 1) {
  Input::SetAxisOverride(axis, value);
}

struct InputCase {
  const char* name;
  const char* character;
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
  const Quat rootTarget = JointOf(v, kRoot).targetRotation;
  Run(v, c.step);
  for (const FlagIs& f : c.flags) EXPECT_EQ(v.*f.flag, f.value) << f.name;
  for (const DriveIs& d : c.drives) ExpectDrive(v, d.part, v.*d.profile);
  ExpectArms(v, c.arms);
  if (c.rootVelocity) {
    const Vec3 got = RootBodyOf(v).velocity();
    EXPECT_NEAR(glm::length(got - *c.rootVelocity), 0, 1e-4f)
        << "root velocity " << got.x << ", " << got.y << ", " << got.z;
  }
  if (c.tempTrans) {
    EXPECT_LT(Math::Angle(v.TempTrans->rotation(), *c.tempTrans), 0.01f);
  }
  if (c.turned == true) {
    EXPECT_GT(Math::Angle(JointOf(v, kRoot).targetRotation, rootTarget), 1.0f);
  } else if (c.turned == false) {
    EXPECT_EQ(JointOf(v, kRoot).targetRotation, rootTarget);
  }
  if (c.jumpTrigger) {
    EXPECT_EQ(v._EnemyJumpTrigger, *c.jumpTrigger);
  }
}

void BotRunsAndAsksToJump(VelkController& v) {
  Upright(v);
  RootBodyOf(v).SetVelocity(Vec3(0, 0, 8));
  v._EnemyJumpTrigger = 1;
}

// The impulse phase of a jump pressed in an earlier step, still under way or over.
void JumpUnderWay(VelkController& v) {
  Hold("Jump");
  v.FixedUpdate();
  ASSERT_TRUE(v.jumping);
}
void JumpOver(VelkController& v) {
  JumpUnderWay(v);
  for (int i = 0; i < 20 && v.jumping; ++i) v.FixedUpdate();
  ASSERT_FALSE(v.jumping);
}

void DiveFacingForward(VelkController& v) {
  Upright(v);
  v.TempTrans->SetRotation(Math::Euler(80, 45, 0));  // as an earlier dive left it
  Hold("Dive");
}

void GrabThenLetGo(VelkController& v) {
  Hold("Grab");
  v.Update();
  ASSERT_TRUE(v.reachLeftAxisUsed && v.reachRightAxisUsed);
  Hold("Grab", 0);
}

// A jump's upward speed starts at 3 x jumpForce (18) x 0.5 for an upright body.
constexpr float kJumpSpeed = 27;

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
                        v.EnemyInput = Vec2(0, 1);
                      },
                  .step = Step::Frame,
                  .rootVelocity = Vec3(0.6f, -1, 8.8f)},
        InputCase{.name = "slowFallLookFallsAtTwoAtMost",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        PlayerSkin(SkinVariant::kSlowFall);
                        RootBodyOf(v).SetVelocity(Vec3(0, -8, 0));
                      },
                  .step = Step::Frame,
                  .rootVelocity = Vec3(0, -2, 0)},
        InputCase{.name = "slowFallLookRisesAtAThousandAtMost",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        PlayerSkin(SkinVariant::kSlowFall);
                        RootBodyOf(v).SetVelocity(Vec3(0, 1200, 0));
                      },
                  .step = Step::Frame,
                  .rootVelocity = Vec3(0, 1000, 0)},
        InputCase{.name = "slowFallLookMovingBodyRelativeFallsFreely",
                  .character = "Player",
                  .arrange =
                      [](VelkController& v) {
                        PlayerSkin(SkinVariant::kSlowFall);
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
                        PlayerSkin(SkinVariant::kHighJump);
                        RootBodyOf(v).SetVelocity(Vec3(0, -8, 0));
                      },
                  .step = Step::Frame,
                  .rootVelocity = Vec3(0, -8, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

#undef FLAG

using BodyJointTest = GameTest;

TEST_F(BodyJointTest, LocalTargetOfAPlainFrameIsTheInverseTargetTimesTheStart) {
  SceneObject* o = SceneObject::Create("part");
  auto* j = o->AddComponent<ConfigurableJoint>();
  const Quat start = Math::Euler(0, 20, 0), target = Math::Euler(80, 20, 0);
  VelkController::SetTargetRotationLocal(*j, target, start);
  EXPECT_LT(Math::Angle(j->targetRotation, glm::inverse(target) * start), 0.01f);
  EXPECT_FALSE(Logger::CapturedContains("SetTargetRotationLocal should not be used"));
  j->configuredInWorldSpace = true;
  VelkController::SetTargetRotationLocal(*j, Math::Identity(), start);
  EXPECT_TRUE(Logger::CapturedContains(
      "SetTargetRotationLocal should not be used with joints that are configured in world space."));
  EXPECT_LT(Math::Angle(j->targetRotation, start), 0.01f);  // set anyway
}

// A turn of the part about one of the joint's axes is a target about the matching axis of the joint's own
// frame: x for the axis, y for the secondary axis, z for their cross product.
TEST_F(BodyJointTest, ATurnAboutAJointAxisIsATargetAboutThatAxisOfTheJointFrame) {
  struct Case {
    Vec3 axis, secondary;
  } cases[] = {{{0, 1, 0}, {0, 0, 1}}, {{0, 0, -1}, {-1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}}};
  auto* j = SceneObject::Create("part")->AddComponent<ConfigurableJoint>();
  for (const Case& c : cases) {
    j->axis = c.axis;
    j->secondaryAxis = c.secondary;
    const Vec3 frame[3] = {c.axis, c.secondary, glm::cross(c.axis, c.secondary)};
    for (int k = 0; k < 3; ++k) {
      // From the start, the part turns by the inverse of the target: 30 degrees about frame[k].
      VelkController::SetTargetRotationLocal(*j, Math::AngleAxis(-30, frame[k]), Math::Identity());
      Vec3 jointAxis(0);
      jointAxis[k] = 1;
      EXPECT_LT(Math::Angle(j->targetRotation, Math::AngleAxis(30, jointAxis)), 0.01f)
          << "axis " << c.axis.x << c.axis.y << c.axis.z << ", turn about frame axis " << k;
    }
  }
}

struct LocalCase {
  const char* name;
  Vec3 parentEuler, startEuler, targetEuler;
  Vec3 axis, secondary;
};

class LocalTargetTest : public GameTest, public ::testing::WithParamInterface<LocalCase> {
 protected:
  LocalTargetTest() { frameSeconds = Time::kFixedDeltaTime; }
};

TEST_P(LocalTargetTest, TheJointsBodyReachesTheLocalRotation) {
  const LocalCase& p = GetParam();
  // A turned kinematic parent, and a part under it held by a joint to it.
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPosition(Vec3(0, 4, 0));
  parent->transform().SetRotation(Math::Euler(p.parentEuler));
  parent->AddComponent<BoxCollider>()->size = Vec3(0.5f);
  parent->AddComponent<RigidBody>()->isKinematic = true;
  SceneObject* part = SceneObject::Create("part", &parent->transform());
  part->transform().SetLocalPosition(Vec3(0, -1, 0));
  part->transform().SetLocalRotation(Math::Euler(p.startEuler));
  part->AddComponent<CapsuleCollider>()->radius = 0.15f;
  part->GetComponent<CapsuleCollider>()->height = 0.8f;
  part->AddComponent<RigidBody>()->mass = 2;
  auto* j = part->AddComponent<ConfigurableJoint>();
  j->connectedBody = parent->GetComponent<RigidBody>();
  j->anchor = Vec3(0, 0.4f, 0);
  j->axis = p.axis;
  j->secondaryAxis = p.secondary;
  j->angularXDrive = {500, 0};
  j->angularYZDrive = {500, 0};
  const Quat start = part->transform().localRotation();
  Frames(5);
  const Quat target = Math::Euler(p.targetEuler);
  VelkController::SetTargetRotationLocal(*j, target, start);
  Frames(150);
  EXPECT_LT(Math::Angle(part->transform().localRotation(), target), 1.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Rotations, LocalTargetTest,
    ::testing::Values(LocalCase{"plain", {0, 0, 0}, {0, 0, 0}, {40, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                      LocalCase{"turnedParent", {0, 0, 20}, {10, 0, 0}, {40, 20, 0}, {1, 0, 0}, {0, 1, 0}},
                      LocalCase{"axisY", {0, 90, 0}, {0, 30, 0}, {-30, 60, 10}, {0, 1, 0}, {0, 0, 1}},
                      LocalCase{"axisZ", {15, 0, -10}, {5, 5, 5}, {0, -90, 30}, {0, 0, 1}, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
