// The autoplayer and the headless round report, on the test level with a seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game_fixture.hpp"

#include "bots/enemy_controller.hpp"
#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/headless_round.hpp"
#include "levels/door_dash_level.hpp"
#include "levels/square_tile.hpp"
#include "levels/tip_toe_level.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "round/game_controller.hpp"
#include "round/ui_controller.hpp"

namespace wobble {
namespace {

// Shared helpers for driving a HeadlessRound by hand. A test builds the round with its options,
// calls Loaded or StandAside once, advances time with Seconds, and may run to the end with Finish
// before reading the report through Parsed. Loaded calls Begin, so a test that uses it must not
// call Begin itself.
class AutoplayTest : public GameTest {
 protected:
  // Steps the round until the level copy is in and the controller ready.
  static GameController& Loaded(HeadlessRound& round) {
    // At the 60 steps a second that Seconds counts with, 3000 steps give the level 50 seconds of
    // game time to load. Running out throws instead of asserting, because a fatal gtest assertion
    // can't be used in a function that returns a reference.
    round.Begin();
    for (int i = 0; i < 3000 && !LoadedRound(); ++i) round.Step();
    GameController* gc = LoadedRound();
    if (!gc) throw std::runtime_error("the level did not load");
    return *gc;
  }
  // Where the player's body is stood for a test's own piece of course, well behind the level.
  static Vec3 Aside() { return {0, 1.2f, -100}; }
  // Plays into the round, then stands the player's body still at Aside(): the autoplayer steers by what it
  // sees there and the body never moves.
  VelkController& StandAside(HeadlessRound& round) {
    // The round must have been made with autoplay on: nothing here starts the count-in, so four
    // seconds only reach running play if the autoplayer presses the button.
    GameController& gc = Loaded(round);
    Seconds(round, 4.0f);
    EXPECT_TRUE(gc.Running());
    VelkController& body = *gc._Player;
    // The controller is disabled before the body is moved, so it can't walk on from the new place.
    // A body that never moves also makes every attempt to get past something fail, which the door
    // test relies on.
    body.SetEnabled(false);
    body.Velk_Parts.clear();
    body.COMP->SetPosition(Aside());
    return body;
  }
  static void Seconds(HeadlessRound& round, float s) {
    // Adding 0.5 before the cut to int rounds to the nearest step, so a product just under a whole
    // number doesn't lose one: 1.5 s gives 90 steps. The result of Step is ignored, so a round
    // that ends early isn't noticed here.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) round.Step();
  }
  static void Finish(HeadlessRound& round) {
    // Steps until Step returns false, for at most 24000 steps or 400 seconds of game time. The
    // limit keeps a round that never ends from hanging the test run; the check below then fails
    // instead.
    for (int i = 0; i < 60 * 400 && round.Step(); ++i) {
    }
    EXPECT_TRUE(round.finished());
  }

  static nlohmann::json Parsed(const RoundReport& r) {
    // The report has to stay on a single line as well as parse, so the raw text is checked before
    // it is handed to the parser.
    const std::string line = r.Json();
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line";
    return nlohmann::json::parse(line);
  }

  // Passes when the places are exactly 1 to n in any order: sorted, entry i must be i + 1, so a
  // duplicate, a gap or a 0 for an unplaced character fails. The size is asserted first because
  // the loop indexes up to n. That assertion leaves only this helper, not the test that called it.
  static void ExpectPermutation(const nlohmann::json& positions, size_t n) {
    std::vector<int> p = positions.get<std::vector<int>>();
    ASSERT_EQ(p.size(), n);
    std::sort(p.begin(), p.end());
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(p[i], static_cast<int>(i) + 1);
  }
};

// ---------------------------------------------------------------- the report

struct EndCase {
  const char* name;
  // Called about a second into play to bring about the ending; it has to satisfy one of the
  // round's own end rules, since the test expects ended_by_rule to be true.
  std::function<void(GameController&)> end;
  const char* result;
  int botsQualified;
  // Counted from 1, and also expected when the player loses: with ten seats taken by bots the
  // player is placed 11th.
  int playerPosition;
};

class HeadlessReportTest : public AutoplayTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(HeadlessReportTest, ForcedEndGivesTheReportFields) {
  const EndCase& c = GetParam();
  HeadlessRound round(app, {.level = "Test-Level", .autoplay = false});
  GameController& gc = Loaded(round);
  // With autoplay off nobody presses the play button, so the test starts the count-in itself.
  gc.StartCounting();
  // Together with the second stepped below this makes 3.5 s since the count-in began. Play starts
  // 2.2 s into it, which leaves the 1.3 s expected as game_seconds.
  Seconds(round, 2.5f);
  ASSERT_TRUE(gc.IsGameStarted);
  Seconds(round, 1.0f);
  c.end(gc);
  Finish(round);
  const nlohmann::json j = Parsed(round.Report());
  EXPECT_EQ(j["level"], "Test-Level");
  EXPECT_EQ(j["result"], c.result);
  EXPECT_EQ(j["ended_by_rule"], true);
  EXPECT_NEAR(j["game_seconds"].get<double>(), 1.3, 0.1)
      << "from the start of play (2.2 s into the count-in)";
  EXPECT_EQ(j["bots_qualified"], c.botsQualified);
  EXPECT_EQ(j["bots_eliminated"], 0);
  EXPECT_EQ(j["nonfinite_bodies"], 0);
  EXPECT_EQ(j["seats"], 10);
  EXPECT_EQ(j["player_position"], c.playerPosition);
  // All 20 characters get a distinct place, including those that hadn't finished when the round
  // ended.
  ExpectPermutation(j["positions"], 20);
  EXPECT_EQ(j["positions"][0], c.playerPosition) << "the player's record comes first";
  EXPECT_EQ(j["names"].size(), 20u);
  EXPECT_GT(j["realtime_factor"].get<double>(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HeadlessReportTest,
    ::testing::Values(EndCase{"PlayerCrossesFirst",
                              [](GameController& gc) {
                                gc._Player->COMP->SetPosition(Vec3(0, 1, 61));
                                gc._Player->Velk_Parts.clear();  // nothing pulls the point back
                              },
                              "win", 0, 1},
                      EndCase{"TenBotsTakeTheSeats",
                              [](GameController& gc) {
                                auto bots = GameTest::Bots(gc);
                                // Ten is the number of seats the report gives for this level, so
                                // the last of these calls fills the round and leaves the player
                                // without one.
                                for (int i = 0; i < 10; ++i)
                                  bots[i]->GetComponent<EnemyController>()->QualifyBot();
                              },
                              "lose", 10, 11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoplayTest, ARoundWithoutAnEndIsGivenUpAndReportedAsSuch) {
  HeadlessRound round(app, {.level = "Test-Level", .autoplay = false, .giveUpSeconds = 5});
  GameController& gc = Loaded(round);
  gc.StartCounting();
  // Without this a bot or the player could finish and end the round by rule before the five
  // seconds are up.
  for (auto& v : gc.AllPlayers) v->SetEnabled(false);  // nobody moves
  Finish(round);
  const nlohmann::json j = Parsed(round.Report());
  EXPECT_EQ(j["result"], "lose");
  EXPECT_EQ(j["ended_by_rule"], false);
  // The tolerance of 0.05 s is three steps at 60 a second.
  EXPECT_NEAR(j["game_seconds"].get<double>(), 5.0, 0.05);
  EXPECT_EQ(j["player_position"], 0) << "nobody was placed";
  EXPECT_TRUE(Logger::CapturedContains("no end by rule after 5 s"));
}

TEST_F(AutoplayTest, DifficultyOptionSetsTheRosterDifficultyBeforePlay) {
  HeadlessRound round(app, {.level = "Test-Level", .autoplay = false, .difficulty = 0.0f});
  // Loading alone is enough: the count-in is never started, so the value must already be in place
  // by the time the level is in.
  Loaded(round);
  EXPECT_FLOAT_EQ(LevelManager::Instance()->DificultyPercentage, 0);
}

// No round was played: an error, so that no tool counts it as a lost round.
TEST_F(AutoplayTest, AMissingLevelEndsTheRunWithAnError) {
  HeadlessRound round(app, {.level = "No-Such-Level"});
  // Begin is called directly because Loaded would throw when no level appears. Finish then also
  // proves that the run stops by itself instead of stepping on for ever.
  round.Begin();
  Finish(round);
  EXPECT_TRUE(Logger::CapturedContains("left the gameplay scene before the round ended"));
  const nlohmann::json j = Parsed(round.Report());
  EXPECT_EQ(j["result"], "error");
  EXPECT_EQ(j["error"], "the level \"No-Such-Level\" did not load");
  EXPECT_EQ(j["ended_by_rule"], false);
}

// ---------------------------------------------------------------- the autoplayer

TEST_F(AutoplayTest, PressesPlayAndRunsTheTestLevelToAWin) {
  HeadlessRound round(app, {.level = "Test-Level", .autoplay = true});
  GameController& gc = Loaded(round);
  // Asserted, not expected, because the pointer is dereferenced below.
  ASSERT_NE(Autoplay::Current(), nullptr);
  EXPECT_EQ(Autoplay::FindFinishLine(gc.LevelCopy())->gameObject()->name(), "FinishLine");
  Seconds(round, 1.5f);
  EXPECT_TRUE(gc.CountingStarted()) << "the play button was pressed once it showed";
  EXPECT_TRUE(Autoplay::Current()->pressedPlay());
  Finish(round);
  const nlohmann::json j = Parsed(round.Report());
  EXPECT_EQ(j["result"], "win");
  EXPECT_EQ(j["player_position"], 1);
}

// Everything of the body another component may write; the autoplayer must leave all of it alone.
struct BodySnapshot {
  Vec2 enemyInput;
  int jumpTrigger, grabTrigger;
  bool movingJumpAllowed, qualified, dead, useControls;
  float moveSpeed, jumpForce, turnSpeed;
  Vec3 comp;
  static BodySnapshot Of(const VelkController& v) {
    // The values are listed in the order the members are declared. Several neighbours share a
    // type, so swapping two would still compile and only mislabel what is compared.
    return {v.EnemyInput,   v._EnemyJumpTrigger, v._EnemyGrabTrigger, v._isMovingJumpAllowed,
            v._IsQualified, v._IsDead,           v.useControls,       v.moveSpeed,
            v.jumpForce,    v.turnSpeed,         v.COMP->position()};
  }
  // Compares every member, floats exactly. That is right here because the fields must be
  // untouched, not merely close.
  bool operator==(const BodySnapshot&) const = default;
};

// A course piece built away from the level, on the level-geometry layer.
SceneObject* Box(const char* name, Vec3 center, Vec3 size) {
  // The size is the full extent around the centre, not half of it: a floor 1 thick centred 1.7
  // below the body has its top 1.2 below it.
  SceneObject* o = SceneObject::Create(name);
  o->SetLayer(Layers::kGround);
  o->transform().SetPosition(center);
  o->AddComponent<BoxCollider>()->size = size;
  return o;
}

struct SteerCase {
  const char* name;
  std::function<void(Vec3 at)> build;  // at: where the body's COMP stands, 1.2 above the floor
  bool turns;                          // heads away from straight ahead
  bool jumps;
};

class AutoplaySteerTest : public AutoplayTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(AutoplaySteerTest, WritesOnlyTheNamedAxesAndSteersByWhatItSees) {
  const SteerCase& c = GetParam();
  HeadlessRound round(app, {.level = "Test-Level", .autoplay = true});
  // The body stands still on a piece of course of the case's own.
  VelkController& body = StandAside(round);
  c.build(Aside());
  round.Step();
  // Taken after the course is built and one step has run, so the comparison covers only what
  // changes during the 20 steps that follow.
  const BodySnapshot before = BodySnapshot::Of(body);
  Autoplay& brain = *Autoplay::Current();
  bool jumped = false;
  for (int i = 0; i < 20; ++i) {
    round.Step();
    // Collected over all steps, because the press may show on only some of them and the last step
    // alone could miss it.
    jumped |= Input::GetAxisRaw("Jump") > 0;
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), brain.vertical());
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), brain.horizontal());
    EXPECT_EQ(Input::GetAxisRaw("Grab"), 0);
    EXPECT_EQ(Input::GetAxisRaw("Dive"), 0);
  }
  EXPECT_TRUE(BodySnapshot::Of(body) == before) << "the body's fields are not the autoplayer's to write";
  // The same frame the axes are meant for: the body's own camera if it has one, otherwise the main
  // camera, and no turn at all if there is neither.
  const Camera* cam = body.cam ? body.cam.get() : Camera::main();
  const float yaw = cam ? cam->transform().localEulerAngles().y : 0.0f;
  // The axes are the heading in the camera's frame, as far as it pushes the stick.
  ASSERT_GT(brain.stick(), 0.5f);
  // Undoes the autoplayer's conversion: dividing by the stick's push restores the length, and
  // turning by the camera's yaw brings the direction back to world space. With yaw 0, horizontal 0
  // and vertical 0.875 at a push of 0.875, the result is (0, 0, 1). The check above keeps the
  // divisor away from zero.
  const Vec3 fromAxes =
      Math::Euler(0, yaw, 0) * Vec3(brain.horizontal(), 0, brain.vertical()) / brain.stick();
  EXPECT_NEAR(glm::distance(fromAxes, brain.heading()), 0, 1e-3);
  EXPECT_GT(brain.heading().z, 0) << "never back the way it came";
  // For a heading of length 1, z below 0.95 means more than about 18 degrees off straight ahead,
  // and z above 0.99 less than about 8. The band between them fails both kinds of case.
  if (c.turns)
    EXPECT_LT(brain.heading().z, 0.95f) << "turned aside";
  else
    EXPECT_GT(brain.heading().z, 0.99f) << "straight at the finish";
  EXPECT_EQ(jumped, c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Courses, AutoplaySteerTest,
                         ::testing::Values(SteerCase{"OpenFloor",
                                                     [](Vec3 at) {
                                                       Box("Floor", at + Vec3(0, -1.7f, 10), {20, 1, 40});
                                                     },
                                                     false, false},
                                           SteerCase{"WallAhead",
                                                     [](Vec3 at) {
                                                       Box("Floor", at + Vec3(0, -1.7f, 10), {20, 1, 40});
                                                       // Spans 1.5 to each side with its near face 2.25
                                                       // ahead, and rises 3.5 above the floor. The floor
                                                       // reaches 10 to each side, so there is plenty of
                                                       // room to go round.
                                                       Box("Wall", at + Vec3(0, 0.3f, 2.5f), {3, 4, 0.5f});
                                                     },
                                                     true, false},
                                           SteerCase{
                                               "LowHurdle",
                                               [](Vec3 at) {
                                                 Box("Floor", at + Vec3(0, -1.7f, 10), {20, 1, 40});
                                                 // Stands on the floor, 0.6 high, and is as wide as
                                                 // the floor, so it can't be passed at the side and
                                                 // has to be jumped.
                                                 Box("Hurdle", at + Vec3(0, -0.9f, 1.0f), {20, 0.6f, 0.3f});
                                               },
                                               false, true},
                                           SteerCase{"GapAcross",
                                                     [](Vec3 at) {
                                                       // The near floor ends 0.5 ahead of the body and the
                                                       // far one begins at 3, which leaves a gap of 2.5
                                                       // over the full width.
                                                       Box("Near", at + Vec3(0, -1.7f, -4.5f), {20, 1, 10});
                                                       Box("Far", at + Vec3(0, -1.7f, 13), {20, 1, 20});
                                                     },
                                                     false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AutoplaySkill, StickAndReactionFollowTheSkillWithinItsRange) {
  struct Case {
    float skill, stick, reaction;
  } cases[] = {{0, 0.75f, 0.35f},
               {Autoplay::kAverageSkill, 0.875f, 0.2f},
               {1, 1, 0.05f},
               {-3, 0.75f, 0.35f},
               {7, 1, 0.05f}};
  for (const Case& c : cases) {
    Autoplay brain;
    brain.Skill = c.skill;
    EXPECT_NEAR(brain.stick(), c.stick, 1e-5f) << c.skill;
    EXPECT_NEAR(brain.reactionSeconds(), c.reaction, 1e-5f) << c.skill;
  }
}

TEST_F(AutoplayTest, InTheDoorRoundItTriesTheNearestDoorAndFollowsTheOthersThroughOnceItHolds) {
  HeadlessRound round(app, {.level = "Test-Level", .autoplay = true});
  StandAside(round);  // every door it tries holds
  const Vec3 at = Aside();
  Box("Floor", at + Vec3(0, -1.7f, 10), {30, 1, 40});
  // One lane of three doors, 5 units ahead; the nearest is door 0, then door 1.
  SceneObject* levelObject = SceneObject::Create("DoorLevel");
  SceneObject* lane = SceneObject::Create("Lane 0", &levelObject->transform());
  lane->transform().SetPosition(Vec3(0, 0, at.z + 5));
  // The body is at x 0, so the sideways distances are 1, 5 and 6. The order here is also the door
  // index, counted from 0, which makes door 2 the farthest and the only one to the left; the sign
  // of the heading then tells which door it makes for.
  for (float x : {1.0f, 5.0f, -6.0f}) {
    SceneObject* door = SceneObject::Create("Door", &lane->transform());
    door->transform().SetLocalPosition(Vec3(x, 0, 0));
  }
  auto* level = levelObject->AddComponent<DoorDashLevel>();
  level->DoorLanes = {&lane->transform()};
  level->NumberOfOpenDorrsPerLane = {1};
  round.Step();
  Autoplay& brain = *Autoplay::Current();
  Seconds(round, 0.5f);
  EXPECT_EQ(brain.targetLane(), 0);
  EXPECT_EQ(brain.targetDoor(), 0) << "the nearest door first";
  EXPECT_GT(brain.heading().x, 0.1f) << "making for it";
  // Somebody got through door 2: once door 0 holds it goes there, past the nearer door 1.
  level->LaneOpened[0] = true;
  level->OpenDoorLanes[0].LanesOpenDoorsIndexes = {2};
  // Checked half a second after each give-up: the first came 1.5 s after the body stopped.
  Seconds(round, brain.StuckSeconds);
  EXPECT_EQ(brain.targetDoor(), 2);
  EXPECT_LT(brain.heading().x, -0.1f);
  // Door 2 holds too (the body cannot move): back to the untried door 1.
  Seconds(round, brain.StuckSeconds);
  EXPECT_EQ(brain.targetDoor(), 1);
}

TEST_F(AutoplayTest, ACharacterHangingClearOfAnyFloorIsReportedStuckInTheAir) {
  HeadlessRound round(app, {.level = "Test-Level", .autoplay = true, .standStill = true});
  GameController& gc = Loaded(round);
  // The test never starts the count-in, so play must begin on its own even with standStill set.
  Seconds(round, 4.0f);
  ASSERT_TRUE(gc.Running());
  EXPECT_EQ(round.Report().stuckInAir, 0) << "everybody stands or runs on the course";
  // A bot held still high over the course, as if caught on something.
  VelkController& bot = *Bots(gc).front();
  bot.SetEnabled(false);
  bot.COMP->SetPosition(bot.COMP->position() + Vec3(0, 30, 0));
  // One second short of the limit, then two more seconds: the two reports are read a second before
  // and a second after it. Report can be read repeatedly while the round is still running.
  Seconds(round, RoundReport::kStuckInAirSeconds - 1);
  EXPECT_EQ(round.Report().stuckInAir, 0) << "not yet: a long jump or fall takes that long";
  Seconds(round, 2);
  EXPECT_EQ(round.Report().stuckInAir, 1);
  EXPECT_EQ(Parsed(round.Report())["stuck_in_air"], 1);
}

TEST_F(AutoplayTest, InTheTileRoundItFollowsTheWhiteTilesOthersShowed) {
  HeadlessRound round(app, {.level = "Test-Level", .autoplay = true});
  StandAside(round);
  const Vec3 at = Aside();
  Box("Floor", at + Vec3(0, -1.7f, 10), {30, 1, 40});
  // Two path tiles in the next row: the one ahead and to the left has been stepped on, the one straight
  // ahead not yet.
  SceneObject* levelObject = SceneObject::Create("TileLevel");
  auto* level = levelObject->AddComponent<TipToeLevel>();
  for (float x : {-2.5f, 0.0f}) {
    SceneObject* o = SceneObject::Create("Tile", &levelObject->transform());
    // The body stands 1.2 above the floor, so this puts the tiles at floor height, three units
    // ahead.
    o->transform().SetPosition(Vec3(x, at.y - 1.2f, at.z + 3));
    auto* tile = o->AddComponent<SquareTile>();
    // Both tiles are on the path, so what sets them apart for the autoplayer is which one has been
    // revealed, along with where they lie.
    tile->_IsInPath = true;
    level->_AllSquareTiles.push_back(tile);
  }
  round.Step();
  // Despite its name, this call leaves a path tile in place and revealed, which the assertion
  // below confirms before the steering is judged.
  level->_AllSquareTiles[0]->PatformDisappearTrigger(nullptr);
  ASSERT_TRUE(level->_AllSquareTiles[0]->IsRevealed());
  Seconds(round, 0.5f);
  const Vec3 heading = Autoplay::Current()->heading();
  // A straight line to the middle of the revealed tile, 2.5 to the left and 3 ahead, has a heading
  // of about (-0.64, 0.77), well inside both limits. Making for the unrevealed tile would give an
  // x near 0 and fail here.
  EXPECT_LT(heading.x, -0.3f) << "toward the white tile";
  EXPECT_GT(heading.z, 0.5f);
}

}  // namespace
}  // namespace wobble
