// The arenas as rounds: the block round sends its kinds in turn without repeats along its path and
// freezes them when the round ends, the jump box follows the difficulty, and the showdown's platforms
// shake and drop in their pattern's order.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "levels/block_party.hpp"
#include "levels/jump_rounds.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/path_follower.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

class ArenaRoundsTest : public GameTest {
 protected:
  ArenaRoundsTest() { randomSeed = 4242; }

  GameController& Play(const char* key, float difficulty = 100) {
    GameController& gc =
        LoadLevel(key, [difficulty](LevelManager& lm) { lm.DificultyPercentage = difficulty; });
    gc.StartCounting();
    EXPECT_TRUE(StepUntil([&gc] { return gc.IsGameStarted; }, 400));
    return gc;
  }
  static SceneObject* GroundBelow(const Vec3& p) {
    auto hit = Physics::Raycast(p + Vec3(0, 1, 0), Vec3(0, -1, 0), 3, 1 << Layers::kGround);
    return hit ? hit->gameObject.get() : nullptr;
  }
};

TEST_F(ArenaRoundsTest, BlockKindsNeverRepeatAndTheFirstIsNeverKindZero) {
  SceneObject* o = SceneObject::Create("Party");
  auto* party = o->AddComponent<BlockParty>();
  party->_Blocks.resize(3);
  std::vector<int> drawn;
  for (int i = 0; i < 300; ++i) drawn.push_back(party->NextBlockIndex());
  EXPECT_NE(drawn.front(), 0);
  int seen[3] = {0, 0, 0};
  for (size_t i = 0; i < drawn.size(); ++i) {
    ASSERT_GE(drawn[i], 0);
    ASSERT_LT(drawn[i], 3);
    seen[drawn[i]] += 1;
    if (i > 0) {
      ASSERT_NE(drawn[i], drawn[i - 1]) << "draw " << i;
    }
  }
  for (int k = 0; k < 3; ++k) EXPECT_GT(seen[k], 60) << "kind " << k << " comes in its turn";
  // A single kind cannot differ from the last: it is sent every time rather than drawn for ever.
  party->_Blocks.resize(1);
  EXPECT_EQ(party->NextBlockIndex(), 0);
  EXPECT_EQ(party->NextBlockIndex(), 0);
}

TEST_F(ArenaRoundsTest, BlocksComeInTurnAlongThePathAndGoAtItsEnd) {
  GameController& gc = Play("Block_Party");
  // Nobody is out while the blocks are counted: the round keeps running.
  for (SceneObject* death : FindGameObjectsWithTag("DeathCollider")) death->SetActive(false);
  BlockParty* party = BlockParty::Instance();
  ASSERT_NE(party, nullptr);
  ASSERT_GE(party->_Blocks.size(), 2u);
  EXPECT_EQ(party->DelayBetweenBlocks, 8);
  // Follow the sends for a while: the kinds and the pauses between them.
  std::vector<int> kinds;
  std::vector<double> sentAt;
  size_t mostAlive = 0;
  const Transform* container = party->_BlocksContainer.get();
  ASSERT_NE(container, nullptr);
  while (sentAt.size() < 8 && Time::time() < 200) {
    const int before = party->sentCount();
    Frames(1);
    if (!gc.Running()) break;
    if (party->sentCount() != before) {
      kinds.push_back(party->lastIndex());
      sentAt.push_back(Time::time());
      const SceneObject* block = container->GetChild(container->childCount() - 1)->gameObject();
      ASSERT_NE(block->GetComponent<Block>(), nullptr);
      EXPECT_EQ(block->layer(), Layers::kPartyBlocks);
      EXPECT_FLOAT_EQ(block->transform().localScale().z, 0.7f);
      ASSERT_NE(block->GetComponent<PathFollower>(), nullptr);
      EXPECT_FLOAT_EQ(block->GetComponent<PathFollower>()->speed, 7);
    }
    mostAlive = std::max(mostAlive, container->childCount());
  }
  ASSERT_GE(kinds.size(), 3u) << "the round ended before three blocks came";
  EXPECT_NE(kinds.front(), 0);
  for (size_t i = 1; i < kinds.size(); ++i) {
    EXPECT_NE(kinds[i], kinds[i - 1]);
    EXPECT_GE(sentAt[i] - sentAt[i - 1], 5 - 1.5 / 60);
    EXPECT_LE(sentAt[i] - sentAt[i - 1], 8 + 1.5 / 60);
  }
  // A block takes (152 units at 7 a second) under 22 s to cross, and one comes at most every 5 s: never
  // more than five on the way.
  EXPECT_LE(mostAlive, 5u) << "blocks go at the last waypoint";
}

TEST_F(ArenaRoundsTest, BlocksFreezeWhereTheyAreOnceTheRoundIsDecided) {
  GameController& gc = Play("Block_Party");
  BlockParty* party = BlockParty::Instance();
  ASSERT_TRUE(StepUntil([party] { return party->sentCount() > 0; }, 120));
  Seconds(1.5f);
  gc.IsGameComplete = true;
  Frames(2);
  const Transform* block = party->_BlocksContainer->GetChild(0);
  const Vec3 at = block->position();
  EXPECT_TRUE(block->gameObject()->GetComponent<Block>()->stopped());
  const int sent = party->sentCount();
  Seconds(8);
  EXPECT_EQ(block->position(), at);
  EXPECT_EQ(party->sentCount(), sent) << "no more blocks once the round is decided";
}

struct JumpBoxCase {
  const char* level;
  float difficulty;
  float width;
};

class JumpBoxTest : public ArenaRoundsTest, public ::testing::WithParamInterface<JumpBoxCase> {};

TEST_P(JumpBoxTest, TheJumpBoxIsSizedByTheDifficulty) {
  const JumpBoxCase& c = GetParam();
  Play(c.level, c.difficulty);
  BoxCollider* box = JumpClub::Instance()       ? JumpClub::Instance()->_colider.get()
                     : JumpShowDown::Instance() ? JumpShowDown::Instance()->_colider.get()
                                                : nullptr;
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->size.x, c.width);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_FLOAT_EQ(box->size.y, 0.8f) << "only the size along the arm follows the difficulty";
}

INSTANTIATE_TEST_SUITE_P(Levels, JumpBoxTest,
                         ::testing::Values(JumpBoxCase{"JumpClub-Level", 0, 2},
                                           JumpBoxCase{"JumpClub-Level", 100, 8},
                                           JumpBoxCase{"JumpShowdown", 50, 5}));

TEST_F(ArenaRoundsTest, ShowdownPlatformsShakeAndDropInThePatternsOrder) {
  GameController& gc = Play("JumpShowdown");
  JumpShowDown* showdown = JumpShowDown::Instance();
  ASSERT_NE(showdown, nullptr);
  ASSERT_EQ(showdown->Platforms.size(), 6u);
  const double start = Time::time();
  ASSERT_TRUE(StepUntil([showdown] { return showdown->shaken().size() == 1; }, 400));
  EXPECT_NEAR(Time::time() - start, 5, 2.0 / 60)
      << "the first shake comes PlatformDropDelay after play starts";
  const int first = showdown->shaken()[0];
  RigidBody* body = showdown->Platforms[first]->GetComponent<RigidBody>();
  ASSERT_NE(body, nullptr);
  Seconds(1.9f);
  EXPECT_TRUE(body->isKinematic) << "it shakes for 2 s first";
  Seconds(0.2f);
  EXPECT_FALSE(body->isKinematic);
  Seconds(1);
  EXPECT_LT(showdown->Platforms[first]->transform().position().y, -1) << "it falls away";
  while (gc.Running() && showdown->shaken().size() < 5 && Time::time() < start + 60) Frames(1);
  ASSERT_GE(showdown->patternIndex(), 0);
  const std::vector<int>& pattern = showdown->pattrens[showdown->patternIndex()].pattren;
  const std::vector<int>& shaken = showdown->shaken();
  ASSERT_FALSE(shaken.empty());
  for (size_t i = 0; i < shaken.size(); ++i) EXPECT_EQ(shaken[i], pattern[i]) << "drop " << i;
  // The hub never drops: the last standing always have somewhere to be.
  EXPECT_NE(GroundBelow(Vec3(0, 0, 0)), nullptr);
}

// The club's arm knocks whom it meets off the floor: a player who only stands there is hit as it comes
// round and falls, and the push leaves every body with a finite speed.
TEST_F(ArenaRoundsTest, TheClubsArmKnocksAStandingPlayerOffTheFloor) {
  GameController& gc = Play("JumpClub-Level");
  VelkController* player = gc.Player();
  ASSERT_NE(player, nullptr);
  // Only the arm may reach him: a bot that bumps him off the edge first would hide what is tested.
  for (const auto& v : gc.AllPlayers)
    if (v && v.get() != player) v->gameObject()->SetActive(false);
  auto finite = [&gc] {
    for (const auto& v : gc.AllPlayers)
      for (const auto& part : v ? v->Velk_Parts : decltype(v->Velk_Parts){})
        if (RigidBody* rb = part ? part->GetComponent<RigidBody>() : nullptr)
          if (!std::isfinite(Math::Magnitude(rb->velocity()))) return false;
    return true;
  };
  bool allFinite = true;
  // Steps until done holds, watching the speeds on the way.
  auto watch = [this, &allFinite, &finite](const std::function<bool()>& done, int frames) {
    return StepUntil(
        [&] {
          allFinite = allFinite && finite();
          return done();
        },
        frames);
  };
  ASSERT_TRUE(watch([player] { return player->_GotHit; }, 60 * 90))
      << "the arm came round without touching the player";
  // The first touch may only carry him along the arm; it comes round again soon after.
  EXPECT_TRUE(watch([player] { return player->_IsDead; }, 60 * 15))
      << "the arm's hits put a standing player off the floor";
  EXPECT_TRUE(allFinite);
}

// A showdown put together by hand: two platforms, one drop every second.
class DropRoutineTest : public GameTest {
 protected:
  JumpShowDown& Make(std::vector<int> order) {
    gc = &IdleRound(true);
    SceneObject* o = SceneObject::Create("Showdown");
    o->SetActive(false);
    auto* s = o->AddComponent<JumpShowDown>();
    for (int i = 0; i < 2; ++i) {
      SceneObject* p = SceneObject::Create("Platform", &o->transform());
      p->transform().SetPosition(Vec3(10.0f * i, 0, 0));
      p->AddComponent<BoxCollider>();
      p->AddComponent<RigidBody>()->isKinematic = true;
      s->Platforms.emplace_back(p);
    }
    s->PlatformDropDelay = 1;
    s->pattrens = {DropPattern{std::move(order)}};
    o->SetActive(true);
    return *s;
  }
  GameController* gc = nullptr;
};

TEST_F(DropRoutineTest, ARoundEndingDuringAShakeStillDropsThatPlatformAndNoOther) {
  JumpShowDown& s = Make({1, 0, 1, 0, 1});
  s.StartDropping();
  Seconds(1.2f);
  ASSERT_EQ(s.shaken(), std::vector<int>{1});
  gc->IsGameOver = true;  // lost during the shake
  Seconds(1.6f);
  EXPECT_TRUE(s.Platforms[1]->GetComponent<RigidBody>()->isKinematic) << "still shaking";
  Seconds(0.4f);
  EXPECT_FALSE(s.Platforms[1]->GetComponent<RigidBody>()->isKinematic)
      << "the test was made before the shake";
  Seconds(6);
  EXPECT_EQ(s.shaken(), std::vector<int>{1});
  EXPECT_TRUE(s.Platforms[0]->GetComponent<RigidBody>()->isKinematic);
}

TEST_F(DropRoutineTest, APatternShorterThanFiveEndsWithItsLastEntryAndABadEntryIsSkipped) {
  JumpShowDown& s = Make({0, 7});
  s.StartDropping();
  Seconds(10);
  EXPECT_EQ(s.shaken(), std::vector<int>{0});
  EXPECT_FALSE(s.Platforms[0]->GetComponent<RigidBody>()->isKinematic);
  EXPECT_TRUE(s.Platforms[1]->GetComponent<RigidBody>()->isKinematic);
}

}  // namespace
}  // namespace wobble
