// The pooled effects: caps, the low-quality rule near the player, reuse after an effect switches itself off.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_fixture.hpp"

#include "characters/velk_controller.hpp"
#include "core/prefs_keys.hpp"
#include "levels/auto_destroy.hpp"
#include "levels/particles_manager.hpp"
#include "platform/render/particles.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

// Entries whose object has been destroyed read as null and are not counted, so the result can be
// smaller than the pool's size.
int ActiveIn(const std::vector<Ref<SceneObject>>& pool) {
  return static_cast<int>(
      std::count_if(pool.begin(), pool.end(), [](auto& o) { return o && o->activeSelf(); }));
}

class ParticlesTest : public GameTest {
 protected:
  // A fixed seed keeps the particles' random spread the same from run to run, so the distance
  // checks on them repeat.
  ParticlesTest() { randomSeed = 7; }

  // The preference is written before the component is added, so the manager starts up with this
  // quality. The default of 0.5 lies above the 0.25 limit, which keeps the near-player rule out of
  // tests that make no player.
  ParticlesManager& Manager(float graphics = 0.5f) {
    Pref::GraphicsQualityValue.Set(graphics);
    return *SceneObject::Create("ParticlesManager")->AddComponent<ParticlesManager>();
  }

  // A round controller whose player's COMP stands at the origin; neither moves.
  void PlayerAtOrigin() {
    SceneObject* player = SceneObject::Create("Player");
    auto* body = player->AddComponent<VelkController>();
    body->SetEnabled(false);
    body->COMP = &SceneObject::Create("COMP", &player->transform())->transform();
    IdleRound(false)._Player = body;  // the round itself is not under test
  }
};

struct PoolCase {
  const char* name;
  int index;
  // A pointer to member, so that one test body can read whichever list the case names through
  // pm.*c.pool.
  std::vector<Ref<SceneObject>> ParticlesManager::*pool;
  int most;  // effects it ever holds
};

class ParticlePoolCapTest : public ParticlesTest, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(ParticlePoolCapTest, ThePoolStopsOneBeyondItsCapWhileAllAreShowing) {
  const PoolCase& c = GetParam();
  ParticlesManager& pm = Manager();
  // Three requests more than the pool may hold: the hit case asks 12 times for 9 places, with no
  // frame in between, so none has had time to switch off.
  for (int i = 0; i < c.most + 3; ++i) pm.SpawnParticle(c.index, Vec3(i, 0, 0));
  const auto& pool = pm.*c.pool;
  EXPECT_EQ(static_cast<int>(pool.size()), c.most);
  EXPECT_EQ(ActiveIn(pool), c.most) << "one more while all are showing is not shown";
  for (auto& o : pool) EXPECT_EQ(o->transform().parent(), pm.ParticlesContainer.get());
}

INSTANTIATE_TEST_SUITE_P(
    Pools, ParticlePoolCapTest,
    ::testing::Values(PoolCase{"Hit", ParticlesManager::kHit, &ParticlesManager::HitParticlesList, 9},
                      PoolCase{"Jump", ParticlesManager::kJump, &ParticlesManager::JumpParticlesList, 5},
                      PoolCase{"WaterHit", ParticlesManager::kWaterHit,
                               &ParticlesManager::WaterHitParticlesList, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticlesTest, ATenthHitIsNotShownWhileNineAreActive) {
  ParticlesManager& pm = Manager();
  // These nine stand at z 0 to 8. The tenth is asked for at z 50, so an active effect taken over
  // for it would fail the check below.
  for (int i = 0; i < 9; ++i) pm.SpawnParticle(ParticlesManager::kHit, Vec3(0, 0, i));
  ASSERT_EQ(ActiveIn(pm.HitParticlesList), 9);
  pm.SpawnParticle(ParticlesManager::kHit, Vec3(0, 0, 50));
  EXPECT_EQ(pm.HitParticlesList.size(), 9u);
  for (auto& o : pm.HitParticlesList) EXPECT_LT(o->transform().position().z, 50) << "none moved to the tenth";
}

TEST_F(ParticlesTest, SpentEffectsSwitchOffAfterTwoSecondsAndAreReusedWhereShown) {
  ParticlesManager& pm = Manager();
  pm.SpawnParticle(ParticlesManager::kJump, Vec3(1, 0, 1));
  ASSERT_EQ(pm.JumpParticlesList.size(), 1u);
  // The raw pointer stays valid across the frames below because a spent effect is deactivated, not
  // destroyed. It also proves that the same object comes back.
  SceneObject* effect = pm.JumpParticlesList[0].get();
  ASSERT_NE(effect->GetComponent<ParticleAutoDis>(), nullptr);
  // At 60 frames a second 115 frames are 1.92 s, and the ten after them make 2.08 s, so the two
  // checks close in on the 2 s mark from both sides.
  Frames(115);
  EXPECT_TRUE(effect->activeSelf()) << "still showing before 2 s";
  Frames(10);
  EXPECT_FALSE(effect->activeSelf());
  const Vec3 there(20, 3, -4);
  pm.SpawnParticle(ParticlesManager::kJump, there);
  EXPECT_EQ(pm.JumpParticlesList.size(), 1u) << "the idle one is taken again";
  EXPECT_TRUE(effect->activeSelf());
  EXPECT_EQ(effect->transform().position(), there);
  // Its burst starts at the new place, not where it was last shown.
  const auto* ps = effect->GetComponent<ParticleSystem>();
  // Without particles the loop below would pass without checking anything.
  ASSERT_GT(ps->particleCount(), 0);
  // The two places are about 19.9 units apart, so a particle left at the old one misses this limit
  // by far.
  for (const auto& p : ps->particles()) EXPECT_LT(glm::distance(p.position, there), 1.0f);
}

TEST_F(ParticlesTest, UnknownIndexesShowNothing) {
  ParticlesManager& pm = Manager();
  for (int index : {0, 3, 5, -1}) pm.SpawnParticle(index, Vec3(0));
  EXPECT_TRUE(pm.HitParticlesList.empty() && pm.JumpParticlesList.empty() &&
              pm.WaterHitParticlesList.empty());
}

struct QualityCase {
  float graphics;
  float distance;  // from the player
  bool shown;
};

class ParticleQualityTest : public ParticlesTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(ParticleQualityTest, LowQualitySkipsEffectsNearThePlayer) {
  const QualityCase& c = GetParam();
  PlayerAtOrigin();
  ParticlesManager& pm = Manager(c.graphics);
  // The limit itself counts as low quality: 0.25 gives false, 0.5 gives true.
  EXPECT_EQ(pm.CanSpawnEffects, c.graphics > 0.25f);
  pm.SpawnParticle(ParticlesManager::kHit, Vec3(c.distance, 0, 0));
  EXPECT_EQ(ActiveIn(pm.HitParticlesList), c.shown ? 1 : 0);
}

// At 0.2 the effect is hidden 9 units away and shown at 11, so the cut-off lies between them. The
// last two cases show that distance stops mattering above the limit, even right on the player.
INSTANTIATE_TEST_SUITE_P(Settings, ParticleQualityTest,
                         ::testing::Values(QualityCase{0.2f, 9, false}, QualityCase{0.2f, 11, true},
                                           QualityCase{0.25f, 9, false}, QualityCase{0.5f, 9, true},
                                           QualityCase{1.0f, 0, true}));

TEST_F(ParticlesTest, FallEffectsRideHalfAUnitAboveTheirCharacterAndNeverShowOnLowQuality) {
  SceneObject* character = SceneObject::Create("Character");
  character->transform().SetPosition(Vec3(4, 10, 30));
  ParticlesManager& pm = Manager();
  pm.SpawnFallParticle(character->transform().parent());  // no parent: nothing
  pm.SpawnFallParticle(&character->transform());
  ASSERT_EQ(pm.FallParticlesList.size(), 1u);
  // The effect is a child of the character, so this reference must not be used once the character
  // is destroyed.
  Transform& fx = pm.FallParticlesList[0]->transform();
  EXPECT_EQ(fx.parent(), &character->transform());
  EXPECT_EQ(fx.localPosition(), Vec3(0, 0.5f, 0));
  // Together with the first one this makes six requests, of which three are kept.
  for (int i = 0; i < 5; ++i) pm.SpawnFallParticle(&character->transform());
  EXPECT_EQ(pm.FallParticlesList.size(), 3u);
  // The character goes, and its effects with it: the pool makes room again.
  Destroy(character);
  // The destruction is given a frame to take effect before the pool is used again.
  Frames(1);
  SceneObject* other = SceneObject::Create("Other");
  pm.SpawnFallParticle(&other->transform());
  // The three dead entries are dropped before the new one is added: the size goes from 3 to 1, not
  // to 4.
  EXPECT_EQ(pm.FallParticlesList.size(), 1u);

  // A second manager with empty pools of its own, started at low quality. This test has no player,
  // so nearness cannot be what holds the effect back.
  ParticlesManager& low = Manager(0.2f);
  low.SpawnFallParticle(&other->transform());
  EXPECT_TRUE(low.FallParticlesList.empty());
}

TEST_F(ParticlesTest, EveryEffectTemplateLoadsAsAPooledParticleEffect) {
  for (const char* key : {"HitParticle", "JumpDust", "FallParticle", "WaterSplash"}) {
    auto effect = Templates::LoadNow(key);
    ASSERT_TRUE(effect) << key;
    // The prototype belongs to the loaded template, so effect has to outlive this reference.
    const SceneObject& proto = effect->prototype();
    EXPECT_TRUE(proto.activeSelf()) << key << ": a new copy shows at once";
    const auto* ps = proto.GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr) << key;
    EXPECT_TRUE(ps->playOnAwake) << key;
    // Either a burst or a steady rate will do; with both at zero the effect would show nothing.
    EXPECT_GT(ps->burstCount + ps->rate, 0) << key;
    // Only an effect that has switched itself off is reused. Without this component a pool would
    // fill to its cap and then show nothing new.
    EXPECT_NE(proto.GetComponent<ParticleAutoDis>(), nullptr) << key;
  }
  ParticlesManager& pm = Manager();
  // No frame runs after the manager is made, so all four templates must be in place as soon as the
  // component has been added.
  EXPECT_TRUE(pm._HitParticle && pm._JumpParticle && pm._FallParticle && pm._WaterHitParticle)
      << "the default keys name the templates";
}

}  // namespace
}  // namespace wobble
