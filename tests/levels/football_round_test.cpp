// The football round on its own template: goals counted once per entry, the ball back on its spot 3 s
// later (at once when it falls off the pitch), the kick by running into the ball, full time decided once
// by the goals with the roster the side rule leaves, and whole matches played headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "bots/enemy_controller.hpp"
#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "devtools/headless_round.hpp"
#include "levels/football.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/graphic.hpp"
#include "round/game_controller.hpp"
#include "round/ui_controller.hpp"

namespace wobble {
namespace {

std::vector<int> Positions(const LevelManager& lm) {
  std::vector<int> out;
  for (const auto& info : lm.AllPlayersInfo) out.push_back(info->_Position);
  return out;
}

std::vector<int> Counting(int from, int count, int step) {
  std::vector<int> out(count);
  for (int i = 0; i < count; ++i) out[i] = from + i * step;
  return out;
}

Vec3 Flat(Vec3 v) {
  v.y = 0;
  return v;
}

class FootballRoundTest : public GameTest {
 protected:
  FootballRoundTest() { randomSeed = 606; }

  FootBallLevel& Load(bool tournament = false) {
    GameController& gc = LoadLevel("Fall_Ball", [tournament](LevelManager& lm) {
      lm.IsTournmentMode = tournament;
      lm.SectionNumber = 1;
    });
    round = &gc;
    FootBallLevel* level = FootBallLevel::Instance();
    if (!level || level->_FootBalls.size() < 2 || level->_GoalNets.size() != 2) {
      ADD_FAILURE() << "the template has no match of two balls and two nets";
      throw std::runtime_error("no match");
    }
    return *level;
  }

  void Play() {
    round->StartCounting();
    Frames(150);
    ASSERT_TRUE(round->IsGameStarted);
  }

  static RigidBody& Body(FootBall& ball) { return *ball.GetComponent<RigidBody>(); }
  // Into the middle of a net's trigger volume, at rest: it enters at the next physics step.
  static void IntoNet(FootBall& ball, const FootBallLevel& level, int net) {
    ball.transform().SetPosition(level._GoalNets[net]->position());
    Body(ball).SetVelocity(Vec3(0));
  }
  static std::string GoalsText() { return UIController::Instance()->TeamResultCountText->text; }

  GameController* round = nullptr;
};

TEST_F(FootballRoundTest, TheTemplateFollowsTheMatchRules) {
  FootBallLevel& level = Load();
  const Level& l = *round->_CurrentLevel;
  EXPECT_EQ(l._Type, MovementType::FootBall);
  EXPECT_TRUE(l._CanResetPlayers);
  ASSERT_EQ(l.LevelEnemySpawnPoints.size(), 20u);
  EXPECT_EQ(level._GoalNets[0]->gameObject()->tag(), "BlueGoal");
  EXPECT_EQ(level._GoalNets[1]->gameObject()->tag(), "RedGoal");
  // The player and the blue bots start on the blue net's half, the red bots on the other.
  const float blueNetZ = level._GoalNets[0]->position().z;
  for (int i = 0; i < 20; ++i) {
    const float z = l.LevelEnemySpawnPoints[i]->position().z;
    EXPECT_EQ(z * blueNetZ > 0, i < 10) << "spawn " << i;
  }
  for (const auto& ball : level._FootBalls) {
    ASSERT_TRUE(ball && ball->BallResetPoint);
    EXPECT_EQ(ball->gameObject()->tag(), "FootBall");
  }
  EXPECT_EQ(GoalsText(), "0-0");
  EXPECT_EQ(UIController::Instance()->_ClockText->text, "03:00");
}

TEST_F(FootballRoundTest, AGoalCountsOnceAndTheBallIsBackOnItsSpotThreeSecondsLater) {
  FootBallLevel& level = Load();
  FootBall& ball = *level._FootBalls[0];
  const Vec3 spot = ball.BallResetPoint->position();
  // Rolled in across the red side's goal line: blue scores.
  const Vec3 net = level._GoalNets[1]->position();
  ball.transform().SetPosition(Vec3(net.x, spot.y, net.z - 5));
  Body(ball).SetVelocity(Vec3(0, 0, 10));
  ASSERT_TRUE(StepUntil([&] { return level.Team1Goals > 0; }, 120));
  int framesSinceGoal = 0;
  EXPECT_EQ(level.Team1Goals, 1);
  EXPECT_EQ(level.Team2Goals, 0);
  EXPECT_TRUE(ball._IsInNet);
  EXPECT_EQ(GoalsText(), "1-0");

  // Out and in again while it waits: no second goal.
  ball.transform().SetPosition(Vec3(net.x, spot.y, net.z - 8));
  Frames(20);
  IntoNet(ball, level, 1);
  Frames(20);
  framesSinceGoal += 40;
  EXPECT_EQ(level.Team1Goals, 1);

  while (ball._IsInNet && framesSinceGoal < 400) {
    Frames(1);
    ++framesSinceGoal;
  }
  EXPECT_NEAR(framesSinceGoal / 60.0f, FootBall::kResetDelay, 2 / 60.0f);
  EXPECT_LT(Math::Magnitude(ball.transform().position() - spot), 0.05f);
  EXPECT_LT(Math::Magnitude(Flat(Body(ball).velocity())), 0.01f) << "its horizontal speed is cleared";

  // Back in play it counts again, for the other side in the other net.
  IntoNet(ball, level, 0);
  Frames(2);
  EXPECT_EQ(level.Team2Goals, 1);
  EXPECT_EQ(GoalsText(), "1-1");
}

TEST_F(FootballRoundTest, TwoBallsEnteringNetsInTheSameStepBothCount) {
  FootBallLevel& level = Load();
  IntoNet(*level._FootBalls[0], level, 1);
  IntoNet(*level._FootBalls[1], level, 1);
  Frames(1);
  EXPECT_EQ(level.Team1Goals, 2);
  EXPECT_EQ(GoalsText(), "2-0");
}

TEST_F(FootballRoundTest, ABallOffThePitchIsPutBackAtOnceWithoutAGoal) {
  FootBallLevel& level = Load();
  FootBall& ball = *level._FootBalls[1];
  const Vec3 spot = ball.BallResetPoint->position();
  // Kicked over the boards: it falls beside the pitch.
  ball.transform().SetPosition(Vec3(45, 3, 10));
  Body(ball).SetVelocity(Vec3(4, 0, 0));
  float lowest = 3;
  ASSERT_TRUE(StepUntil(
      [&] {
        lowest = std::min(lowest, ball.transform().position().y);
        return Math::Magnitude(Flat(ball.transform().position() - spot)) < 0.05f;
      },
      240));
  EXPECT_LT(lowest, -5) << "it fell to the death collider first";
  EXPECT_EQ(level.Team1Goals + level.Team2Goals, 0);
  EXPECT_FALSE(ball._IsInNet);
}

TEST_F(FootballRoundTest, RunningIntoTheBallKicksItAlongTheBodyAndEndsABotsCharge) {
  Load();
  FootBallLevel& level = *FootBallLevel::Instance();
  SceneObject& botObject = FromTemplate("Bot", Vec3(0, 0.1f, -8));
  auto* bot = botObject.GetComponent<VelkController>();
  auto* steering = botObject.GetComponent<EnemyController>();
  ASSERT_TRUE(bot && steering && bot->Body);
  Seconds(1);  // standing
  steering->IsFootBallAligned = true;
  const Vec3 forward = bot->Body->transform().forward();
  const Vec3 at = bot->Body->transform().position();
  FootBall& ball = *level._FootBalls[0];
  // Rolling gently into the body from in front.
  ball.transform().SetPosition(at + Flat(forward) * 2.2f + Vec3(0, 0.2f, 0));
  Body(ball).SetVelocity(-Flat(forward) * 3.0f);
  float along = 0, up = 0;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    along = std::max(along, glm::dot(Body(ball).velocity(), Math::Normalized(Flat(forward))));
    up = std::max(up, Body(ball).velocity().y);
  }
  EXPECT_GT(along, 10) << "a velocity change of 15 along the part's forward";
  EXPECT_GT(up, 4) << "and half of that upward";
  EXPECT_FALSE(steering->IsFootBallAligned) << "the kick ends the charge";
}

struct FullTimeCase {
  const char* name;
  int blue, red;
  bool tournament;
  bool wins;
};

class FullTimeTest : public FootballRoundTest, public ::testing::WithParamInterface<FullTimeCase> {};

TEST_P(FullTimeTest, DecidedOnceByTheGoalsWithTheRosterOfTheSideRule) {
  const FullTimeCase& c = GetParam();
  FootBallLevel& level = Load(c.tournament);
  Play();
  LevelManager& lm = *LevelManager::Instance();
  const auto before = lm.AllPlayersInfo;
  ASSERT_EQ(before.size(), 20u);
  level.Team1Goals = c.blue;
  level.Team2Goals = c.red;
  level._PlayTime = 0.1f;
  Seconds(0.5f);
  EXPECT_TRUE(level.resultConcluded());
  EXPECT_EQ(UIController::Instance()->_ClockText->text, "00:00");
  if (c.wins) {
    EXPECT_TRUE(round->IsGameComplete);
    // The player and the nine blue bots go on, in roster order.
    ASSERT_EQ(lm.AllPlayersInfo.size(), 10u);
    EXPECT_TRUE(std::equal(lm.AllPlayersInfo.begin(), lm.AllPlayersInfo.end(), before.begin()));
    EXPECT_EQ(Positions(lm), Counting(1, 10, 1));
  } else {
    EXPECT_FALSE(round->IsGameComplete);
    EXPECT_TRUE(c.tournament ? round->IsAllreadyWaiting : round->IsGameOver);
    ASSERT_EQ(lm.AllPlayersInfo.size(), 20u);
    EXPECT_EQ(Positions(lm), Counting(20, 20, -1)) << "counted down from 20, the player last";
  }

  // Whatever the round does next (a loss may wait on the skip offer while the round still runs), the end
  // does not run again and a late goal changes nothing.
  const std::vector<int> decided = Positions(lm);
  const int section = lm.SectionNumber;
  IntoNet(*level._FootBalls[0], level, 1);
  Seconds(2);
  EXPECT_EQ(Positions(lm), decided);
  EXPECT_EQ(lm.SectionNumber, section);
  EXPECT_EQ(level.Team1Goals, c.blue);
}

INSTANTIATE_TEST_SUITE_P(Goals, FullTimeTest,
                         ::testing::Values(FullTimeCase{"DrawGoesToBlue", 2, 2, false, true},
                                           FullTimeCase{"RedAheadLoses", 2, 3, false, false},
                                           FullTimeCase{"TournamentLossWaitsOnTheSkipOffer", 1, 3, true,
                                                        false},
                                           FullTimeCase{"TournamentWinMovesOn", 3, 0, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FootballClockTest, MinutesAndSecondsRoundedToTheNearest) {
  struct {
    float left;
    const char* shown;
  } cases[] = {{180, "03:00"},   {90.4f, "01:30"}, {59.6f, "00:60"},
               {61.2f, "01:01"}, {0, "00:00"},     {-0.3f, "00:00"}};
  for (const auto& c : cases) EXPECT_EQ(FootBallLevel::ClockText(c.left), c.shown) << c.left;
}

// ---------------------------------------------------------------- whole matches

// Seeds that play a loss (the player stands while red attacks at difficulty 100) and a win (blue attacks
// at 0).
struct MatchCase {
  unsigned seed;
  float difficulty;
  bool standStill;
};

class PlayedMatchTest : public GameTest, public ::testing::WithParamInterface<MatchCase> {
 protected:
  PlayedMatchTest() { randomSeed = GetParam().seed; }
};

TEST_P(PlayedMatchTest, EndsByItsClockWithTheGoalsDecidingAndNoBallLost) {
  const MatchCase& c = GetParam();
  HeadlessRound match(app, {.level = "Fall_Ball", .standStill = c.standStill, .difficulty = c.difficulty});
  // Half way through, the HUD shows the clock and the score as they stand.
  bool sampled = false;
  while (match.Step()) {
    const FootBallLevel* level = FootBallLevel::Instance();
    const GameController* gc = LoadedRound();
    if (sampled || !level || !gc || !gc->Running() || level->_PlayTime > 90) continue;
    sampled = true;
    const UIController* ui = UIController::Instance();
    EXPECT_TRUE(ui->TeamHolder->activeInHierarchy());
    EXPECT_EQ(ui->_ClockText->text, FootBallLevel::ClockText(level->_PlayTime));
    EXPECT_EQ(ui->TeamResultCountText->text,
              std::to_string(level->Team1Goals) + "-" + std::to_string(level->Team2Goals));
  }
  EXPECT_TRUE(sampled);
  const RoundReport r = match.Report();
  ASSERT_TRUE(r.endedByRule) << "given up after " << r.gameSeconds << " s";
  EXPECT_NEAR(r.gameSeconds, 180, 2 / 60.0f) << "the clock, to the frame";
  ASSERT_EQ(r.goals.size(), 2u);
  EXPECT_EQ(r.result == "win", r.goals[0] >= r.goals[1]);
  EXPECT_EQ(r.ballsLost, 0);
  EXPECT_EQ(r.nonFiniteBodies, 0);
  std::vector<int> positions = r.positions;
  ASSERT_EQ(positions.size(), r.result == "win" ? 10u : 20u);
  EXPECT_EQ(positions.front(), r.playerPosition);
  EXPECT_EQ(r.playerPosition, r.result == "win" ? 1 : 20);
  std::sort(positions.begin(), positions.end());
  EXPECT_EQ(positions, Counting(1, static_cast<int>(positions.size()), 1));
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayedMatchTest,
                         ::testing::Values(MatchCase{3, 100, true}, MatchCase{4, 0, false}),
                         [](const auto& info) {
                           return "Seed" + std::to_string(info.param.seed) + "Difficulty" +
                                  std::to_string(int(info.param.difficulty));
                         });

}  // namespace
}  // namespace wobble
