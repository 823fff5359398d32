// The roster draws, the section level draw, country matching and the lookup against a loopback server.
#include <gtest/gtest.h>

#include <map>

#include "game_fixture.hpp"

#include "core/catalogue.hpp"
#include "core/countries.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "platform/net_test_server.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

class LevelManagerTest : public GameTest {
 protected:
  // GoogleTest runs the constructor before SetUp, so the seed is already in place when the fixture
  // sets itself up.
  LevelManagerTest() { randomSeed = 1234; }
  static LevelManager* Make(const std::string& url = "http://127.0.0.1:1/") {
    return &StartedLevelManager(url);
  }
};

TEST_F(LevelManagerTest, CountryListAndCatalogueHoldTheirFixedEntries) {
  // A country's id is its position in this list, so a name inserted in the middle shifts every id
  // after it.
  const auto& names = CountryNames();
  EXPECT_EQ(names[0], "abkhazia");
  EXPECT_EQ(names[3], "albania");
  EXPECT_EQ(names[260], "yemen");
  EXPECT_EQ(names[262], "zimbabwe");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (int k = 0; k < kMovementTypeCount; ++k) {
    const CatalogueEntry* e = Catalogue::ByKeyIndex(k);
    ASSERT_NE(e, nullptr) << k;
    // The addresses are compared: both lookups must lead to the same entry, not to equal copies.
    EXPECT_EQ(&Catalogue::Of(e->type), e);
  }
  EXPECT_EQ(Catalogue::ByKeyIndex(-1), nullptr);
  EXPECT_EQ(Catalogue::Of(MovementType::DoorDash).templateKey, "DoorDash-Level");
  EXPECT_EQ(Catalogue::Of(MovementType::HaxMovement).keyIndex, 6);
  EXPECT_EQ(LevelManager()._TotalLevels, kMovementTypeCount) << "every round kind is a normal level";
}

TEST_F(LevelManagerTest, RosterHoldsThePlayerFirstAndLimitBots) {
  Pref::UserName.Set("Ada");
  Pref::SelectedSkin.Set(12);
  LevelManager* lm = Make();
  lm->PlayerCountryId = 7;
  // The same manager is refilled each time, so a call must replace the roster: the sizes are 1, 1
  // and 20. A negative limit counts as no bots.
  for (int limit : {0, -3, 19}) {
    lm->SetUpAllPlayersInfo(limit);
    const size_t expected = 1 + static_cast<size_t>(std::max(limit, 0));
    ASSERT_EQ(lm->AllPlayersInfo.size(), expected);
    ASSERT_EQ(lm->AllTwentyPlayersInfo.size(), expected);
    EXPECT_EQ(lm->AllPlayersInfo[0]->_Name, "Ada");
    EXPECT_EQ(lm->AllPlayersInfo[0]->_SkinId, 12);
    EXPECT_EQ(lm->AllPlayersInfo[0]->_FlagId, 7);
    for (size_t i = 0; i < expected; ++i) {
      EXPECT_EQ(lm->AllPlayersInfo[i], lm->AllTwentyPlayersInfo[i]) << "one record shared by both lists";
      EXPECT_EQ(lm->AllPlayersInfo[i]->_Position, 0);
      if (i > 0) {  // bots always have a flag
        EXPECT_GE(lm->AllPlayersInfo[i]->_FlagId, 0);
        EXPECT_LT(lm->AllPlayersInfo[i]->_FlagId, kCountryCount);
      }
    }
  }
}

struct SkinCase {
  int playCounts;
  double basicFractionLow, basicFractionHigh;  // share of bots in characters 0..5
};

class RosterSkinTest : public LevelManagerTest, public ::testing::WithParamInterface<SkinCase> {};

// Each case draws 300 rosters of 19 bots, 5700 skins in all, enough for the measured share to stay
// well within 0.03 of the expected one. Index 0 is skipped because the player's skin is his own
// choice.
TEST_P(RosterSkinTest, BeginnerSkinsFadeOutOverThirtyRounds) {
  const SkinCase c = GetParam();
  Pref::PlayCounts.Set(c.playCounts);
  LevelManager* lm = Make();
  int basic = 0, zero = 0, total = 0;
  for (int round = 0; round < 300; ++round) {
    lm->SetUpAllPlayersInfo(19);
    for (size_t i = 1; i < lm->AllPlayersInfo.size(); ++i) {
      const int s = lm->AllPlayersInfo[i]->_SkinId;
      ++total;
      // Skins 30 to 35 lie between the two ranges and must never go to a bot.
      ASSERT_TRUE((s >= 0 && s <= 29) || (s >= 36 && s <= 44)) << s;
      if (s <= 5) ++basic;
      if (s == 0) ++zero;
    }
  }
  const double share = static_cast<double>(basic) / total;
  EXPECT_GE(share, c.basicFractionLow);
  EXPECT_LE(share, c.basicFractionHigh);
  // At 30 plays no beginner skin is drawn, and the division would be 0 by 0. Otherwise about 65 %
  // of the beginner skins are skin 0.
  if (basic > 0) {
    EXPECT_NEAR(static_cast<double>(zero) / basic, 0.65, 0.05);
  }
}

// The bounds sit around a share falling in a straight line: 0.30 at 0 plays, 0.15 at 15, and
// exactly none at 30.
INSTANTIATE_TEST_SUITE_P(PlayCounts, RosterSkinTest,
                         ::testing::Values(SkinCase{0, 0.27, 0.33}, SkinCase{30, 0.0, 0.0},
                                           SkinCase{15, 0.12, 0.18}));

TEST_F(LevelManagerTest, SectionDrawAvoidsTheLastLevelUnlessItIsTheOnlyOne) {
  LevelManager* lm = Make();
  // With a single level left, index 0 is both the last one played and the only choice, so from the
  // second draw on it has to repeat.
  lm->Section2Levels.resize(1);
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(lm->DrawSectionLevel(2), nullptr);
    EXPECT_EQ(Pref::LastLevelLoaded.Get(2), 0);
  }
  EXPECT_EQ(lm->SelectedLevel, lm->Section2Levels[0].Type);

  // Section 1 starts as if level 3 had just been played, so the first draw must already avoid it.
  Pref::LastLevelLoaded.Set(1, 3);
  std::map<int, int> drawn;
  for (int i = 0; i < 200; ++i) {
    // Read before the draw, which overwrites the stored index with its own choice.
    const int before = Pref::LastLevelLoaded.Get(1);
    const LevelType* l = lm->DrawSectionLevel(1);
    const int now = Pref::LastLevelLoaded.Get(1);
    EXPECT_NE(now, before);
    EXPECT_EQ(l->Type, lm->Section1Levels[now].Type);
    drawn[now]++;
  }
  // Avoiding the last level must not shut any level out for good: over 200 draws each index comes
  // up at least once.
  EXPECT_EQ(drawn.size(), lm->Section1Levels.size());

  // An empty section gives a null level and a log line, so callers have to check the result.
  lm->Section3Levels.clear();
  EXPECT_EQ(lm->DrawSectionLevel(3), nullptr);
  EXPECT_TRUE(Logger::CapturedContains("no levels"));
}

TEST_F(LevelManagerTest, DifficultyMovesByFifteenWithinZeroToHundred) {
  LevelManager* lm = Make();
  lm->AdjustDifficulty(true);
  EXPECT_FLOAT_EQ(lm->DificultyPercentage, 100);
  // Eight steps down from 100 would reach 100 - 120 = -20, so the value has to stop at 0. The step
  // up that follows gives 15, which shows that nothing below zero was remembered.
  for (int i = 0; i < 8; ++i) lm->AdjustDifficulty(false);
  EXPECT_FLOAT_EQ(lm->DificultyPercentage, 0);
  lm->AdjustDifficulty(true);
  EXPECT_FLOAT_EQ(lm->DificultyPercentage, 15);
}

struct CountryCase {
  const char* reply;
  int expectedId;
};

class CountryMatchTest : public LevelManagerTest, public ::testing::WithParamInterface<CountryCase> {};

TEST_P(CountryMatchTest, NameMatchesIgnoringCaseAndSymbols) {
  LevelManager* lm = Make();
  lm->countryNameToCompare = GetParam().reply;
  lm->CompareCountryName();
  EXPECT_EQ(lm->PlayerCountryId, GetParam().expectedId);
  // The log line and the id go together: "Not Found" appears exactly when the id is -1.
  EXPECT_EQ(Logger::CapturedContains("Not Found"), GetParam().expectedId < 0);
}

// Capitals, hyphens, spaces and dots don't count, so "  zimbabwe." still finds 262. An empty reply
// matches no country.
INSTANTIATE_TEST_SUITE_P(Names, CountryMatchTest,
                         ::testing::Values(CountryCase{"Albania", 3}, CountryCase{"YEMEN", 260},
                                           CountryCase{"Aland-Islands", 2}, CountryCase{"  zimbabwe.", 262},
                                           CountryCase{"Atlantis", -1}, CountryCase{"", -1}));

// The first three values index `bodies` in the lookup test, so their order must match it. kNothing
// has no body and stays last.
enum class Served { kJapan, kUnknownCountry, kArray, kNothing };

struct LookupCase {
  const char* name;
  Served served;
  int expectedId;
  const char* expectedLog;
};

class CountryLookupTest : public LevelManagerTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(CountryLookupTest, ReplyErrorAndMalformedReply) {
  const LookupCase c = GetParam();
  const char* bodies[] = {R"({"status":"success","country":"Japan"})", R"({"country":"Narnia"})",
                          R"(["not", "an", "object"])"};
  // Declared outside the branch so that the server lives until the lookup has been answered.
  std::unique_ptr<nettest::LoopbackServer> server;
  // Nothing listens on this port, so the kNothing case keeps this address and its request fails.
  std::string url = "http://127.0.0.1:" + std::to_string(nettest::ClosedLoopbackPort()) + "/";
  if (c.served != Served::kNothing) {
    server = std::make_unique<nettest::LoopbackServer>(
        std::vector<nettest::ScriptedReply>{{nettest::HttpReply(200, bodies[static_cast<int>(c.served)])}});
    url = server->Url("/json");
  }
  LevelManager* lm = Make(url);
  lm->PlayerCountryId = 99;  // to see whether the lookup touched it
  // Bounded wait for the reply.
  StepUntil([&] { return lm->PlayerCountryId != 99 || !Logger::Captured().empty(); });
  // The wait needed both conditions: a good reply changes the id without logging, while a
  // malformed one logs and leaves the id at 99.
  EXPECT_EQ(lm->PlayerCountryId, c.expectedId);
  if (c.expectedLog) {
    EXPECT_TRUE(Logger::CapturedContains(c.expectedLog)) << c.expectedLog;
  } else {
    EXPECT_TRUE(Logger::Captured().empty());
  }
}

// An expected id of 99 means the lookup left the country alone, while -1 means it set it to none.
// A null log asks for no log output at all.
INSTANTIATE_TEST_SUITE_P(
    Replies, CountryLookupTest,
    ::testing::Values(LookupCase{"Japan", Served::kJapan, 118, nullptr},
                      LookupCase{"Unknown", Served::kUnknownCountry, -1, "Not Found"},
                      LookupCase{"NotAnObject", Served::kArray, 99, "country reply ignored"},
                      LookupCase{"NetworkError", Served::kNothing, -1, "default country"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
