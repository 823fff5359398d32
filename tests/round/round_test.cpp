// Whole rounds on the test levels, headless, with a seeded generator and the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "game_fixture.hpp"

#include "bots/enemy_controller.hpp"
#include "characters/feet_contact.hpp"
#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/haptics.hpp"
#include "platform/services/memory.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rich_text.hpp"
#include "round/game_controller.hpp"
#include "round/gameplay_scene.hpp"
#include "round/ui_controller.hpp"
#include "services/memory_alert.hpp"

namespace wobble {
namespace {

// Plays rounds from loading to their outcome and checks what the round leaves in the controller,
// the roster, the stored preferences and the screens. A test loads a level, starts play, then
// forces an outcome by seating bots, knocking characters out, moving the player past the finish or
// calling the win and loss methods directly. Results are read back through the LevelManager and
// UIController singletons, so the load has to come first. Parameterized suites reuse the same
// steps for skipped losses, lost focus and the Back key. Two plain tests at the end check text
// formatting without any round.
class RoundTest : public GameTest {
 protected:
  // Tournament rounds are set up before the controller starts.
  GameController& Load(const char* key, bool tournament = false, int section = 1) {
    // Only a tournament load needs the callback; an ordinary round keeps the settings LoadLevel
    // gives it, so the section argument has no effect there.
    if (!tournament) return LoadLevel(key);
    return LoadLevel(key, [section](LevelManager& lm) {
      lm.IsTournmentMode = true;
      lm.SectionNumber = section;
      lm.SelectedLevel = MovementType::DoorDash;
    });
  }

  // Count-in, then play: 2.2 s after StartCounting.
  void Play(GameController& gc) {
    gc.StartCounting();
    // Leaves 0.3 s of slack past the count-in. The assertion below returns from this helper only,
    // so a failed start is reported but the calling test still runs on.
    Seconds(2.5f);
    ASSERT_TRUE(gc.IsGameStarted);
  }

  // A bot crossing the finish: the bot steering's own qualification.
  static void QualifyBot(VelkController* bot) { bot->GetComponent<EnemyController>()->QualifyBot(); }

  // A character touching a death collider in an elimination round: the feet contact's own hand-out of
  // positions, with the death and the counter it comes with.
  static void Eliminate(VelkController* v) {
    // The flag is set by hand because no collider is touched here; the position and the counter
    // text follow in the two calls below.
    v->_IsDead = true;
    FeetContact::HandOutEliminationPositions(*LevelManager::Instance(), Info(v), v->useControls);
    // Refreshed last, once the death and the position are in place, so the text read by the
    // elimination tests includes this character.
    UIController::Instance()->UpdateEliminatedCountText();
  }

  // A set drops duplicates, so a size of 20 proves that no two of the twenty entries share a
  // position.
  static std::set<int> RosterPositions() {
    std::set<int> positions;
    for (auto& info : LevelManager::Instance()->AllPlayersInfo) positions.insert(info->_Position);
    return positions;
  }
};

TEST_F(RoundTest, LevelLoadPlacesTwentyCharactersOnDistinctSpawnPoints) {
  GameController& gc = Load("Test-Level");
  ASSERT_EQ(gc.AllPlayers.size(), 20u);
  EXPECT_EQ(LevelManager::Instance()->AllPlayersInfo.size(), 20u);
  // Spots are compared on the ground plane in tenths of a unit, which keeps float noise out of the
  // comparison: x = 1.26 becomes 13. Height is ignored. Two characters on one point would collapse
  // into one entry and leave fewer than 20.
  std::set<std::pair<int, int>> spots;
  int players = 0;
  for (auto& v : gc.AllPlayers) {
    EXPECT_FALSE(v->gameObject()->activeSelf()) << "characters wait for the count-in";
    EXPECT_FLOAT_EQ(v->moveSpeed,
                    v->useControls ? gc._CurrentLevel->PlayerSpeed : gc._CurrentLevel->EnemySpeed);
    EXPECT_FLOAT_EQ(v->StepDuration, gc._CurrentLevel->FeetSpeed);
    const Vec3 p = v->transform().position();
    spots.insert({static_cast<int>(std::round(p.x * 10)), static_cast<int>(std::round(p.z * 10))});
    // The bool adds 0 or 1, so the sum counts the characters under the player's control; exactly
    // one is expected.
    players += v->useControls;
  }
  EXPECT_EQ(players, 1);
  EXPECT_EQ(spots.size(), 20u) << "one character per spawn point";
  UIController* ui = UIController::Instance();
  EXPECT_TRUE(ui->QualificationHolder->activeSelf());
  EXPECT_FALSE(ui->EliminationHolder->activeSelf());
  // Ten of the twenty characters can qualify on this level, which is the seat limit the later
  // tests fill.
  EXPECT_EQ(ui->QualificationResultCountText->text, "QUALIFIED \n<size=80>0/10");
  EXPECT_TRUE(ui->LevelInstructionScreen->activeSelf());
  EXPECT_EQ(ui->LevelInstructionTitleText->text, "TEST RUN");
  EXPECT_EQ(Pref::LevelStarted.Get(LevelManager::Instance()->levelIndex + 1), 1);
}

TEST_F(RoundTest, CountInShowsEveryoneThenPlayStarts) {
  GameController& gc = Load("Test-Level");
  gc.StartCounting();
  EXPECT_TRUE(UIController::Instance()->MenuScreen->activeSelf());
  // The two waits bracket the start at 2.2 s: at 2.1 s everyone is visible but play is still
  // closed, at 2.3 s it is open.
  Seconds(2.1f);
  EXPECT_FALSE(gc.IsGameStarted);
  for (auto& v : gc.AllPlayers) EXPECT_TRUE(v->gameObject()->activeSelf());
  Seconds(0.2f);
  EXPECT_TRUE(gc.IsGameStarted);
  EXPECT_TRUE(UIController::Instance()->GamePlayScreen->activeSelf());
  EXPECT_FALSE(UIController::Instance()->MenuScreen->activeSelf());
}

TEST_F(RoundTest, TenBotsTakingTheSeatsFirstLoseTheRoundWithThePlayerEleventh) {
  GameController& gc = Load("Test-Level");
  Play(gc);
  auto bots = Bots(gc);
  // Stops one seat short of the limit, so the check after the loop shows that nine arrivals do not
  // end the round and the tenth alone does.
  for (int i = 0; i < 9; ++i) {
    QualifyBot(bots[i]);
    EXPECT_TRUE(bots[i]->_IsQualified) << i;
    EXPECT_EQ(Info(bots[i])._Position, i + 1) << "seats go in the order of arrival";
  }
  EXPECT_FALSE(gc.IsGameOver);
  QualifyBot(bots[9]);
  EXPECT_EQ(Info(bots[9])._Position, 10);
  EXPECT_TRUE(gc.IsGameOver);
  EXPECT_FALSE(gc.IsGameComplete);
  EXPECT_EQ(UIController::Instance()->QualificationResultCountText->text, "QUALIFIED \n<size=80>10/10");
  // The player never crossed, yet gets the first place after the ten taken seats.
  EXPECT_EQ(Info(gc._Player.get())._Position, 11);
  EXPECT_TRUE(UIController::Instance()->GameLoseScreen->activeSelf());
  // Every roster entry holds a distinct position 1..20.
  const std::set<int> positions = RosterPositions();
  // Twenty distinct whole numbers with lowest 1 and highest 20 leave no room for a gap, so these
  // three checks together prove the full range.
  EXPECT_EQ(positions.size(), 20u);
  EXPECT_EQ(*positions.begin(), 1);
  EXPECT_EQ(*positions.rbegin(), 20);
  EXPECT_FLOAT_EQ(LevelManager::Instance()->DificultyPercentage, 85);
}

TEST_F(RoundTest, ACrossingAfterTheSeatsAreGoneKeepsTheStandingsAndVanishes) {
  GameController& gc = Load("Test-Level");
  Play(gc);
  auto bots = Bots(gc);
  // All seats are filled before the player moves, so the crossing below happens in a round that is
  // already lost.
  for (int i = 0; i < 10; ++i) QualifyBot(bots[i]);
  ASSERT_TRUE(gc.IsGameOver);
  gc._Player->Velk_Parts.clear();
  // A z of 61 is past the finish of the test level; the crossing is noticed in the frames that
  // follow, not by this call.
  gc._Player->COMP->SetPosition(Vec3(0, 1, 61));
  Frames(2);
  EXPECT_TRUE(gc._Player->_IsQualified);
  // Still the place handed out when the round was lost: the late crossing marks the player as
  // qualified but neither moves the standings nor turns the loss into a win.
  EXPECT_EQ(Info(gc._Player.get())._Position, 11);
  EXPECT_FALSE(gc.IsGameComplete);
  const std::set<int> positions = RosterPositions();
  EXPECT_EQ(positions.size(), 20u);
  EXPECT_EQ(*positions.rbegin(), 20);
  // Checked before the wait as well, so that the disappearance is shown to be delayed and not
  // immediate.
  EXPECT_TRUE(gc.PlayerObject->activeSelf());
  Seconds(1.6f);
  EXPECT_FALSE(gc.PlayerObject->activeSelf()) << "1.5 s after the crossing the puff takes the player away";
}

TEST_F(RoundTest, PlayerCrossingFirstWinsFirstPlaceAndPrunesTheTournamentRoster) {
  GameController& gc = Load("Test-Level", true, 1);
  Play(gc);
  Transform* comp = gc._Player->COMP.get();
  comp->SetPosition(Vec3(0, 1, 61));
  gc._Player->Velk_Parts.clear();  // nothing pulls the point back
  Frames(1);
  LevelManager* lm = LevelManager::Instance();
  EXPECT_TRUE(gc._Player->_IsQualified);
  EXPECT_TRUE(gc.IsGameComplete);
  EXPECT_EQ(Info(gc._Player.get())._Position, 1);
  EXPECT_EQ(lm->AllPlayersInfo.size(), 10u) << "ten seats: the ten first of those left behind go out";
  // Compares addresses: the player's own entry must survive the pruning and stand first, not a
  // copy with equal values.
  EXPECT_EQ(lm->AllPlayersInfo[0].get(), &Info(gc._Player.get()));
  // The pruned roster is ordered by place without gaps: index 0 holds position 1 and index 9 holds
  // position 10.
  for (size_t i = 0; i < lm->AllPlayersInfo.size(); ++i)
    EXPECT_EQ(lm->AllPlayersInfo[i]->_Position, int(i) + 1);
  EXPECT_EQ(lm->SectionNumber, 2);
  // Results is indexed from zero while sections count from one, so section 1 is stored at index 0.
  // A win stores 1; a loss that stands stores -1.
  EXPECT_EQ(lm->Results[0], 1);
  EXPECT_TRUE(UIController::Instance()->GameWinScreen->activeSelf());
  // 1.5 s later the player vanishes in a puff.
  Seconds(1.6f);
  EXPECT_FALSE(gc._Player->gameObject()->activeSelf());
}

TEST_F(RoundTest, EliminationRoundWinsWhenEnoughOthersAreOutAndCountsPositionsDown) {
  GameController& gc = Load("Test-EliminationLevel");
  Play(gc);
  UIController* ui = UIController::Instance();
  EXPECT_TRUE(ui->EliminationHolder->activeSelf());
  EXPECT_FALSE(ui->QualificationHolder->activeSelf());
  auto bots = Bots(gc);
  // Places are given from the bottom up: the first bot out gets 20 - 0 = 20 and the tenth gets 20
  // - 9 = 11. The check at the top of each pass shows that the round is not won before the tenth
  // is out.
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(gc.IsGameComplete) << i;
    Eliminate(bots[i]);
    EXPECT_EQ(Info(bots[i])._Position, 20 - i);
  }
  EXPECT_TRUE(gc.IsGameComplete);
  EXPECT_EQ(ui->EliminationResultCountText->text, "ELIMINATED \n<size=80>10/10");
  EXPECT_EQ(Info(gc._Player.get())._Position, 1) << "the player takes the best free place";
  const std::set<int> positions = RosterPositions();
  // Ten bots hold 20 down to 11 and the player holds 1, so a full set means the nine surviving
  // bots were given distinct places too.
  EXPECT_EQ(positions.size(), 20u);
}

TEST_F(RoundTest, EliminationWithThePlayerAlreadyOutDoesNotWin) {
  GameController& gc = Load("Test-EliminationLevel");
  Play(gc);
  // Only the flag is set, without a place or a counter update, so the bots' exits below are what
  // would trigger a win.
  gc._Player->_IsDead = true;
  for (auto* bot : Bots(gc)) {
    // Leaves the loop at the first win so that a failure is caught where it happens; otherwise
    // every bot goes out, and the counter still reads 10/10 although more than ten are gone.
    if (gc.IsGameComplete) break;
    Eliminate(bot);
  }
  EXPECT_FALSE(gc.IsGameComplete);
  EXPECT_EQ(UIController::Instance()->EliminationResultCountText->text, "ELIMINATED \n<size=80>10/10")
      << "the bots did go out";
}

TEST_F(RoundTest, WinAndLossAreExclusiveAndALossBeforePlayIsIgnored) {
  GameController& gc = Load("Test-Level");
  // Called before the count-in, when there is no running round to lose, so it must not even begin
  // the waiting state.
  gc.DoGameOver();
  EXPECT_FALSE(gc.IsAllreadyWaiting) << "not started yet";
  Play(gc);
  // Both calls come in the same frame; the first one settles the round and the second must leave
  // no trace, not even a pending loss.
  gc.DoGameWin();
  gc.DoGameOver();
  EXPECT_TRUE(gc.IsGameComplete);
  EXPECT_FALSE(gc.IsGameOver);
  EXPECT_FALSE(gc.IsAllreadyWaiting);
  EXPECT_TRUE(UIController::Instance()->GameWinScreen->activeSelf());
  EXPECT_FALSE(UIController::Instance()->GameLoseScreen->activeSelf());
}

TEST_F(RoundTest, WinWhileALossIsProcessedIsIgnored) {
  GameController& gc = Load("Test-Level", true, 1);
  Play(gc);
  // In an early tournament section a loss first opens the skip offer, so the round is undecided
  // here, and the win that follows must not slip in.
  gc.DoGameOver();
  gc.DoGameWin();
  EXPECT_FALSE(gc.IsGameComplete);
  EXPECT_TRUE(UIController::Instance()->TournamentLevelSkipScreen->activeSelf());
}

// One lost section and the number of roster entries left after the skip: 10 after section 1, 5
// after section 2.
struct SkipCase {
  int section;
  size_t kept;
};

class SkipTest : public RoundTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipTest, SkippedLossKeepsTheFirstEntriesAndMovesOn) {
  const SkipCase c = GetParam();
  GameController& gc = Load("Test-Level", true, c.section);
  LevelManager* lm = LevelManager::Instance();
  if (c.section > 1) {
    // Later sections play with the roster the previous round left.
    ASSERT_EQ(lm->AllPlayersInfo.size(), 0u);
  }
  // Gives both cases the same full roster; a directly loaded later section starts with an empty
  // one, as asserted above, and would have nothing to cut.
  lm->SetUpAllPlayersInfo(19);
  // Copies the list of pointers, not the entries, so the comparison after the skip proves that the
  // same objects stay at the front in the same order.
  const auto before = lm->AllPlayersInfo;
  Play(gc);
  // Read before the loss, because the check at the end is on the difference and not on a fixed
  // total.
  const int crowns = Pref::TotalCrowns.Get();
  gc.DoGameOver();
  Frames(2);
  // Turns false once the controller is destroyed. The skip unloads the round, so from then on gc
  // refers to a dead object and only this handle and the level manager may be used.
  Ref<GameController> controller = &gc;
  // The pending loss watches this flag, so the skip takes effect in the following frames and not
  // at the assignment.
  gc.GameOverSkiped = true;
  Frames(2);
  EXPECT_FALSE(controller) << "the skip leaves the round for the menu";
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "_MainMenu");
  ASSERT_EQ(lm->AllPlayersInfo.size(), c.kept);
  for (size_t i = 0; i < c.kept; ++i) EXPECT_EQ(lm->AllPlayersInfo[i], before[i]);
  EXPECT_EQ(lm->SectionNumber, c.section + 1);
  // A skipped loss is stored as a win would be and also pays one crown; section 2, for example, is
  // found at index 1.
  EXPECT_EQ(lm->Results[c.section - 1], 1);
  EXPECT_EQ(Pref::TotalCrowns.Get(), crowns + 1);
}

INSTANTIATE_TEST_SUITE_P(Sections, SkipTest, ::testing::Values(SkipCase{1, 10}, SkipCase{2, 5}));

TEST_F(RoundTest, UnansweredSkipOfferBecomesALossAfterTenSeconds) {
  GameController& gc = Load("Test-Level", true, 1);
  Play(gc);
  gc.DoGameOver();
  // The two waits bracket the ten-second limit: at 9.5 s the offer is still open, at 10.2 s it has
  // become a loss.
  Seconds(9.5f);
  EXPECT_FALSE(gc.IsGameOver);
  Seconds(0.7f);
  EXPECT_TRUE(gc.IsGameOver);
  // The section does not advance when the loss stands, unlike after a win or a skip.
  EXPECT_EQ(LevelManager::Instance()->SectionNumber, 1);
  EXPECT_EQ(LevelManager::Instance()->Results[0], -1);
  EXPECT_FALSE(UIController::Instance()->TournamentLevelSkipScreen->activeSelf());
  EXPECT_TRUE(UIController::Instance()->GameLoseScreen->activeSelf());
}

TEST_F(RoundTest, TheFinalOffersNoSkip) {
  GameController& gc = Load("Test-Level", true, 3);
  Play(gc);
  // Section 3 is the last, so the loss is final within this call; no frames are run before the
  // checks.
  gc.DoGameOver();
  EXPECT_TRUE(gc.IsGameOver);
  EXPECT_FALSE(UIController::Instance()->TournamentLevelSkipScreen->activeSelf());
}

// Losing the window's focus pauses a running round, but never over the skip offer or an end screen.
struct FocusCase {
  const char* name;
  bool tournament;
  std::function<void(GameController&)> reach;  // from play to the moment the focus goes
  // Expected both for the pause screen being up and for game time standing at zero.
  bool pauses;
  // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
  // bytes of the struct.
  friend void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }
};

class FocusLossTest : public RoundTest, public ::testing::WithParamInterface<FocusCase> {
 protected:
  // Focus is state shared by the whole process, so it is given back here even when a test fails;
  // otherwise later tests would start without it.
  void TearDown() override {
    Input::SetFocus(true);
    RoundTest::TearDown();
  }
};

TEST_P(FocusLossTest, PausesOnlyWhileTheRoundRuns) {
  const FocusCase& c = GetParam();
  GameController& gc = Load("Test-Level", c.tournament, 1);
  Play(gc);
  c.reach(gc);
  // Lets the screen opened by the case settle before the focus goes, so the loss of focus meets
  // the finished state.
  Frames(2);
  Input::SetFocus(false);
  Frames(2);
  UIController* ui = UIController::Instance();
  EXPECT_EQ(ui->PauseScreen->activeSelf(), c.pauses);
  EXPECT_EQ(Time::timeScale() == 0, c.pauses);
  if (c.pauses) return;
  // Declining the offer while the window is still away: the lose screen, with time running.
  if (ui->TournamentLevelSkipScreen->activeSelf()) {
    // Only the skip offer case gets this far. The lose screen that follows the refusal must not be
    // covered by a pause just because focus is still missing.
    gc.GameOverMissClicked();
    Frames(3);
    EXPECT_TRUE(ui->GameLoseScreen->activeSelf());
    EXPECT_FALSE(ui->PauseScreen->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);
  }
}

// The last argument turns the case name into the test's suffix, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Round, FocusLossTest,
    ::testing::Values(FocusCase{"Running", false, [](GameController&) {}, true},
                      FocusCase{"SkipOffer", true, [](GameController& gc) { gc.DoGameOver(); }, false},
                      FocusCase{"LoseScreen", false, [](GameController& gc) { gc.DoGameOver(); }, false},
                      FocusCase{"WinScreen", false, [](GameController& gc) { gc.DoGameWin(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Back pauses a running round and resumes a paused one; the end screens, the skip offer, the instructions
// and the memory alert keep their screens and game time as they are.
struct BackCase {
  const char* name;
  bool tournament;
  // False leaves the round on its instruction screen, without the count-in.
  bool play;
  std::function<void(GameController&)> reach;
  bool pausedAfter;
  float scaleAfter;  // below 0: as it was before the press
  friend void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }
};

class BackRoundTest : public RoundTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackRoundTest, BackActsOnlyWhereTheRoundAllowsIt) {
  const BackCase& c = GetParam();
  GameController& gc = Load("Test-Level", c.tournament, 1);
  if (c.play) Play(gc);
  c.reach(gc);
  Frames(2);
  UIController* ui = UIController::Instance();
  // The list below reads the alert's panel, so a missing alert has to end the test here.
  ASSERT_TRUE(MemoryAlert::Instance());
  // The screens Back must leave alone. The pause screen is left out because it is the one Back may
  // change, and it has its own check.
  const std::vector<Ref<SceneObject>> screens = {ui->GameWinScreen, ui->GameLoseScreen,
                                                 ui->TournamentLevelSkipScreen, ui->LevelInstructionScreen,
                                                 MemoryAlert::Instance()->AlertPanel};
  auto shown = [&] {
    std::vector<bool> up;
    for (const auto& s : screens) up.push_back(s->activeSelf());
    return up;
  };
  // Taken after the case has reached its state, so screens that are already up count as expected
  // and only changes made by the press show.
  const std::vector<bool> before = shown();
  const float scaleBefore = Time::timeScale();
  ui::BackKey::Press();
  Frames(2);
  EXPECT_EQ(ui->PauseScreen->activeSelf(), c.pausedAfter);
  EXPECT_EQ(shown(), before);
  // Running expects 0 and Paused expects 1; the cases with -1 compare with the scale read just
  // before the press, whatever it was.
  EXPECT_EQ(Time::timeScale(), c.scaleAfter < 0 ? scaleBefore : c.scaleAfter);
}

// The first two cases are the two directions of the toggle; the rest must stay unpaused with their
// screens and time scale unchanged.
INSTANTIATE_TEST_SUITE_P(
    Round, BackRoundTest,
    ::testing::Values(
        BackCase{"Running", false, true, [](GameController&) {}, true, 0},
        BackCase{"Paused", false, true, [](GameController& gc) { gc.GamePause(); }, false, 1},
        BackCase{"SkipOffer", true, true, [](GameController& gc) { gc.DoGameOver(); }, false, -1},
        BackCase{"LoseScreen", false, true, [](GameController& gc) { gc.DoGameOver(); }, false, -1},
        BackCase{"WinScreen", false, true, [](GameController& gc) { gc.DoGameWin(); }, false, -1},
        BackCase{"Instructions", false, false, [](GameController&) {}, false, -1},
        BackCase{"MemoryAlert", false, true, [](GameController&) { DeviceMemory::RaiseLowMemory(); }, false,
                 -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundTest, PauseHoldsGameTimeUntilResumed) {
  GameController& gc = Load("Test-Level");
  Play(gc);
  gc.GamePause();
  EXPECT_TRUE(UIController::Instance()->PauseScreen->activeSelf());
  Time::SetTimeScale(1);  // an ad event setting the scale back
  // One frame is enough for the paused round to put the scale back to zero, so a pause is held
  // continuously and not set just once.
  Frames(1);
  EXPECT_EQ(Time::timeScale(), 0);
  // Resuming works within the call: the scale and the screen are checked without running a frame.
  gc.GameResume();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(UIController::Instance()->PauseScreen->activeSelf());
}

TEST_F(RoundTest, AMissingLevelGoesBackToTheMenu) {
  PlayLevelDirectly("No-Such-Level");
  SceneManager::LoadScene("_GamePlay");
  // The step limit makes a round that never leaves fail the test instead of hanging it.
  EXPECT_TRUE(StepUntil([] { return SceneManager::GetActiveScene().name() == "_MainMenu"; }, 1000));
}

TEST_F(RoundTest, CountdownTicksFourTimesBeforePlay) {
  GameController& gc = Load("Test-Level");
  // Drops the sounds requested while the level loaded, so the count covers the countdown alone.
  Audio::ClearRequests();
  gc.StartCounting();
  // Just past the start of play at 2.2 s, so the whole countdown has been heard and its last text
  // is still set.
  Seconds(2.3f);
  int ticks = 0;
  for (const auto& r : Audio::Requests())
    if (r.clip == "Counter" && r.kind == AudioRequest::Kind::PlayOneShot) ++ticks;
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(UIController::Instance()->CountdownText->text, "GO!");
}

TEST_F(RoundTest, PauseScreenSwitchesStoreAndApplySoundAndVibration) {
  GameController& gc = Load("Test-Level");
  UIController* ui = UIController::Instance();
  // The test relies on a preference that was never stored, to show that the first press turns the
  // sound off and not on.
  ASSERT_FALSE(Pref::SoundOn.Exists());
  ui->SoundToggle();  // absent counts as on
  // Sound is stored as 1 for on and 2 for off, while vibration below uses 1 and 0; the two must
  // not be treated alike.
  EXPECT_EQ(Pref::SoundOn.Get(), 2);
  EXPECT_EQ(AudioListener::volume(), 0);
  EXPECT_EQ(ui->SoundOnOffImage->sprite, ui->SoundOffSprite);
  ui->SoundToggle();
  EXPECT_EQ(Pref::SoundOn.Get(), 1);
  EXPECT_EQ(AudioListener::volume(), 1);
  EXPECT_EQ(ui->SoundOnOffImage->sprite, ui->SoundOnSprite);

  // Cleared so that the requests counted below come from the two switch presses only.
  DeviceHaptics::ClearRequests();
  ui->VibrationToggle();  // on -> off: the heavy vibration is not sent
  EXPECT_EQ(Pref::IsVibrationOn.Get(), 0);
  EXPECT_TRUE(DeviceHaptics::Requests().empty());
  EXPECT_EQ(ui->VibrationOnOffImage->sprite, ui->VibrationOffSprite);
  ui->VibrationToggle();
  EXPECT_EQ(Pref::IsVibrationOn.Get(), 1);
  // Switching vibration back on sends exactly one pulse, which lets the player feel the new
  // setting.
  ASSERT_EQ(DeviceHaptics::Requests().size(), 1u);
  EXPECT_EQ(DeviceHaptics::Requests()[0].milliseconds, 50);
  (void)gc;
}

// A count above the limit is cut to it, 12 of 10 giving 10/10, and a negative one is raised to
// zero, -1 of 5 giving 0/5.
TEST(CounterTextTest, CountsAreClampedToTheLimit) {
  EXPECT_EQ(UIController::QualifiedText(3, 10), "QUALIFIED \n<size=80>3/10");
  EXPECT_EQ(UIController::QualifiedText(12, 10), "QUALIFIED \n<size=80>10/10");
  EXPECT_EQ(UIController::EliminatedText(-1, 5), "ELIMINATED \n<size=80>0/5");
  EXPECT_EQ(UIController::EliminatedText(4, 5), "ELIMINATED \n<size=80>4/5");
}

TEST(NameTagTest, FlagSpriteAndEscapedName) {
  PlayerInfo bot{"bobo", 3, 12, 0};
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The index 12 comes from the third field of the entry.
  EXPECT_EQ(NameTagText(bot).rfind("<sprite=\"CountryIcons\" index=12> ", 0), 0u);
  // The flag tag is not visible text, which leaves the space after it and the name.
  EXPECT_EQ(ui::RichText::VisibleText(NameTagText(bot)), " bobo");
  PlayerInfo player{"<b>me</b>", 0, -1, 0};
  // A country of -1 has no flag of its own and falls back to the first sprite of the default
  // sheet.
  EXPECT_EQ(NameTagText(player).rfind("<sprite=\"DefaultCountry\" index=0> ", 0), 0u);
  EXPECT_EQ(ui::RichText::VisibleText(NameTagText(player)), " <b>me</b>")
      << "markup in a name shows as typed";
  PlayerInfo nameless{"", 0, -1, 0};
  EXPECT_EQ(ui::RichText::VisibleText(NameTagText(nameless)), " YOU") << "an empty stored name";
}

}  // namespace
}  // namespace wobble
