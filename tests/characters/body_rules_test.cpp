// Rules of the ragdoll body that numbers decide: the ground check's thresholds, the knock-out, the layer
// switch, landing, the centre-of-mass point, the walk request and the move easing.
#include <gtest/gtest.h>

#include <vector>

#include "characters/body_fixture.hpp"
#include "characters/velk_controller.hpp"

#include "characters/locomotion.hpp"
#include "core/layers.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigid_body.hpp"

namespace wobble {
namespace {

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

}  // namespace
}  // namespace wobble
