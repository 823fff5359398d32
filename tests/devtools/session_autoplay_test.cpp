// The whole-session autoplayer, headless on the virtual clock: it goes through the scenes a person would,
// pressing the buttons on the screen, playing the tutorial on a first start and skipping it later.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "game_fixture.hpp"

#include "core/catalogue.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "devtools/session_autoplay.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/template_loader.hpp"

namespace wobble {
namespace {

class SessionAutoplayTest : public GameTest {
 protected:
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    GameTest::TearDown();
  }
};

TEST_F(SessionAutoplayTest, StopsAtTheMenuOrPlaysItsRoundsFromThere) {
  const SessionReport toMenu = RunAutoplayedSession(app, {.rounds = 0});
  EXPECT_TRUE(toMenu.finished);
  EXPECT_EQ(toMenu.scenes, (std::vector<std::string>{"SplashScreen", "_Tutorial", "_MainMenu"}));
  EXPECT_TRUE(toMenu.rounds.empty());
  EXPECT_EQ(toMenu.tutorial, "done") << "a first start plays the tutorial with the stick";
  EXPECT_LT(toMenu.tutorialSeconds, 150);

  const SessionReport oneRound = RunAutoplayedSession(app, {.rounds = 1});
  ASSERT_TRUE(oneRound.finished);
  EXPECT_EQ(oneRound.tutorial, "skipped") << "a later start skips it";
  ASSERT_EQ(oneRound.rounds.size(), 1u);
  EXPECT_EQ(oneRound.rounds[0].level, "DoorDash-Level");
  EXPECT_TRUE(oneRound.rounds[0].result == "win" || oneRound.rounds[0].result == "lose");
  EXPECT_GE(oneRound.rounds[0].position, 1);
  EXPECT_LE(oneRound.rounds[0].position, 20);
  EXPECT_EQ(oneRound.scenes.back(), "_MainMenu") << "back at the menu after the round";
  const auto j = nlohmann::json::parse(oneRound.Json());
  for (const char* key :
       {"scenes", "tutorial", "rounds", "coins", "xp", "crowns", "events", "realtime_factor"})
    EXPECT_TRUE(j.contains(key)) << key;
}

// The changes of scene the game makes: the splash hands over to the tutorial, the tutorial to the menu, the
// menu starts rounds, a round goes on to the results or back to the menu, the results to the menu or a round.
bool SceneChangeAllowed(const std::string& from, const std::string& to) {
  static const std::set<std::pair<std::string, std::string>> kAllowed = {
      {"SplashScreen", "_Tutorial"}, {"_Tutorial", "_MainMenu"}, {"_MainMenu", "_GamePlay"},
      {"_MainMenu", "_Tutorial"},    {"_GamePlay", "_GamePlay"}, {"_GamePlay", "_MainMenu"},
      {"_GamePlay", "_Result"},      {"_Result", "_MainMenu"},   {"_Result", "_GamePlay"}};
  return kAllowed.count({from, to}) > 0;
}

LevelType SectionEntry(MovementType type) {
  LevelType l;
  l.Type = type;
  l.Name = std::string(Catalogue::Of(type).displayName);
  return l;
}

// The shipped assets seen through a folder of links that leaves one round's template out, for as long as it
// lives: every round has its level in the game, but a draw of a missing one must still be handled.
class AssetsWithout {
 public:
  explicit AssetsWithout(MovementType type) : before_(Paths::AssetsDir()) {
    namespace fs = std::filesystem;
    dir_ = fs::path(::testing::TempDir()) / ("wobble-assets-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "templates");
    const std::string left = std::string(Catalogue::Of(type).templateKey) + ".json";
    for (const auto& e : fs::directory_iterator(before_))
      if (e.path().filename() != "templates")
        fs::create_directory_symlink(e.path(), dir_ / e.path().filename());
    for (const auto& e : fs::directory_iterator(before_ / "templates"))
      if (e.path().filename() != left) fs::create_symlink(e.path(), dir_ / "templates" / e.path().filename());
    Templates::ClearCache();
    Paths::SetAssetsDir(dir_);
  }
  ~AssetsWithout() {
    Paths::SetAssetsDir(before_);
    Templates::ClearCache();
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path before_, dir_;
};

bool TemplateThere(MovementType type) {
  return std::filesystem::exists(Templates::DocumentPath(Catalogue::Of(type).templateKey));
}

TEST_F(SessionAutoplayTest, MixesMapLevelsAndTournamentsAndItsLedgerAddsUpToTheStore) {
  ASSERT_TRUE(RunAutoplayedSession(app, {.rounds = 0}).finished);  // the tutorial, once
  LevelManager* lm = LevelManager::Instance();
  ASSERT_NE(lm, nullptr);
  const AssetsWithout assets(MovementType::SlimbClimb);
  const CatalogueEntry* missing = &Catalogue::Of(MovementType::SlimbClimb);
  ASSERT_FALSE(TemplateThere(missing->type));
  ASSERT_TRUE(TemplateThere(MovementType::DoorDash) && TemplateThere(MovementType::TicToe) &&
              TemplateThere(MovementType::HaxMovement));
  // The first section: a round without a level and the door round. The last draw was the door round, so
  // the next draw is the missing one and the one after it the door round again.
  lm->Section1Levels = {SectionEntry(missing->type), SectionEntry(MovementType::DoorDash)};
  lm->Section2Levels = {SectionEntry(MovementType::TicToe)};
  lm->Section3Levels = {SectionEntry(MovementType::HaxMovement)};
  Pref::LastLevelLoaded.Set(1, 1);
  // Every map level won already, so that no first completion pays a crown, and none left: each tournament
  // first takes a video for its crown.
  for (const CatalogueEntry& e : Catalogue::Entries()) Pref::Level.Set(e.keyIndex, 1);
  Pref::TotalCrowns.Set(0);

  // Map, tournament (missing), map, tournament.
  SessionReport r = RunAutoplayedSession(app, {.rounds = 3, .tournamentEvery = 2});
  ASSERT_TRUE(r.finished);
  ASSERT_EQ(r.rounds.size(), 3u);
  EXPECT_EQ(r.missingDraws, 1);
  EXPECT_EQ(r.otherPayments["missing_draw_fees"].crowns, -1) << "its crown was paid all the same";
  EXPECT_EQ(r.otherPayments["menu_videos"].crowns, 2) << "a crown for each video, one before each tournament";
  for (int i : {0, 1}) {
    const SessionReport::Round& n = r.rounds[i];
    EXPECT_EQ(n.mode, "normal") << i;
    EXPECT_EQ(n.section, 0) << i;
    EXPECT_EQ(n.earnedXp, n.result == "win" ? 40 : 10) << i << " " << n.result;
    EXPECT_GE(n.earnedCoins, n.result == "win" ? 20 : 5) << i << " the wheel may add to it";
    EXPECT_EQ(n.crownsDelta, 0) << i << " a level won before pays no crown";
  }
  const SessionReport::Round& t = r.rounds[2];
  EXPECT_EQ(t.mode, "tournament");
  EXPECT_EQ(t.section, 1);
  EXPECT_EQ(t.level, "DoorDash-Level");
  EXPECT_EQ(t.earnedXp + t.earnedCoins, 0) << "a first section is paid after the final";
  EXPECT_EQ(t.crownsDelta, t.result == "skipped" ? 0 : -1) << "the entry fee, and a crown for a video";

  const SessionReport::Payment paid = r.Paid();
  EXPECT_EQ(paid.coins, r.coins);
  EXPECT_EQ(paid.xp, r.xp);
  EXPECT_EQ(paid.crowns, r.crowns);
  for (size_t i = 1; i < r.scenes.size(); ++i)
    EXPECT_TRUE(SceneChangeAllowed(r.scenes[i - 1], r.scenes[i])) << r.scenes[i - 1] << " -> " << r.scenes[i];
  EXPECT_EQ(std::count(r.scenes.begin(), r.scenes.end(), "_Result"), 2) << "after each map level only";
  for (const SessionReport::Round& x : r.rounds) EXPECT_GT(x.maxRssKb, 0);
  ASSERT_EQ(r.menuReturns.size(), 2u) << "each results visit ends back at a menu that takes presses";
  for (const SessionReport::MenuReturn& m : r.menuReturns) {
    EXPECT_GT(m.gameSeconds, 0.5f) << "the overlay's waits";
    EXPECT_LT(m.gameSeconds, 10.0f);
    EXPECT_GE(m.wallMs, m.longestFrameMs);
  }

  const auto j = nlohmann::json::parse(r.Json());
  EXPECT_EQ(j["missing_draws"], 1);
  EXPECT_EQ(j["other_payments"]["missing_draw_fees"]["crowns"], -1);
  for (const char* key :
       {"mode", "section", "earned_xp", "earned_coins", "crowns_delta", "max_rss_kb", "heap_kb"})
    EXPECT_TRUE(j["rounds"][0].contains(key)) << key;
}

}  // namespace
}  // namespace wobble
