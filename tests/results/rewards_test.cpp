// The numbers of a results visit, as tables: the earnings of tournaments and normal rounds (character 30's
// bonus included), the wheel's segments, the count-up's steps and the XP level.
#include <gtest/gtest.h>

#include <vector>

#include "core/xp_level.hpp"
#include "results/rewards.hpp"

namespace wobble {
namespace {

using Rewards::Earnings;

// In `results`, 1 is a section won, -1 one lost and 0 one not played. `expected` lists XP first,
// then coins.
struct EarningsCase {
  const char* name;
  bool tournament;
  std::array<int, 3> results;
  int skin;
  Earnings expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
  // instead of its raw bytes.
  friend void PrintTo(const EarningsCase& c, std::ostream* os) { *os << c.name; }
};

class EarningsTest : public ::testing::TestWithParam<EarningsCase> {};

TEST_P(EarningsTest, PaysTheEarningsTable) {
  const EarningsCase& c = GetParam();
  // A normal round has a single result, so only the first entry of the array counts there.
  const Earnings e =
      c.tournament ? Rewards::Tournament(c.results, c.skin) : Rewards::Normal(c.results[0], c.skin);
  EXPECT_EQ(e.xp, c.expected.xp);
  EXPECT_EQ(e.coins, c.expected.coins);
}

// A tournament pays 30 XP and 15 coins, and as much again for each section won: {1, -1, 0} gives
// 60 and 30. A normal round pays 40 and 20 when won, otherwise 10 and 5. Skin 30 adds 100 coins
// and no XP, and only when the final or the normal round is won: 60 becomes 160.
INSTANTIATE_TEST_SUITE_P(
    Table, EarningsTest,
    ::testing::Values(
        EarningsCase{"tournament_all_won", true, {1, 1, 1}, 0, {120, 60}},
        EarningsCase{"tournament_all_won_in_character_30", true, {1, 1, 1}, 30, {120, 160}},
        EarningsCase{"tournament_final_lost_in_character_30_no_bonus", true, {1, 1, -1}, 30, {90, 45}},
        EarningsCase{"tournament_out_in_section_2_final_unplayed", true, {1, -1, 0}, 0, {60, 30}},
        EarningsCase{"tournament_out_at_once", true, {-1, 0, 0}, 0, {30, 15}},
        EarningsCase{"tournament_nothing_played", true, {0, 0, 0}, 0, {30, 15}},
        EarningsCase{"normal_won", false, {1, 0, 0}, 0, {40, 20}},
        EarningsCase{"normal_won_in_character_30", false, {1, 0, 0}, 30, {40, 120}},
        EarningsCase{"normal_lost", false, {-1, 0, 0}, 0, {10, 5}},
        EarningsCase{"normal_lost_in_character_30_no_bonus", false, {-1, 0, 0}, 30, {10, 5}},
        EarningsCase{"normal_unplayed", false, {0, 0, 0}, 0, {10, 5}},
        EarningsCase{"normal_won_in_character_32_no_bonus", false, {1, 0, 0}, 32, {40, 20}}),
    [](const ::testing::TestParamInfo<EarningsCase>& i) { return std::string(i.param.name); });

// The extra comes on top of the pay, so doubling 60 adds 60 and tripling it adds 120. Segments 1
// and 5 share a prize, as do 2 and 4.
TEST(WheelPrizeTest, EachSegmentsExtraCoinsAndPicture) {
  using P = Rewards::WheelPicture;
  struct Row {
    int segment, extra;
    P picture;
  };
  // With the pay of 60 coins of three won sections.
  const Row rows[] = {{0, 0, P::None},   {1, 60, P::X2},  {2, 120, P::X3},
                      {3, 500, P::Sack}, {4, 120, P::X3}, {5, 60, P::X2}};
  for (const Row& r : rows) {
    const Rewards::WheelPrize prize = Rewards::PrizeOf(r.segment, 60);
    EXPECT_EQ(prize.extraCoins, r.extra) << r.segment;
    EXPECT_EQ(prize.picture, r.picture) << r.segment;
  }
  // Segments outside 0 to 5 are accepted and win nothing.
  EXPECT_EQ(Rewards::PrizeOf(6, 60).extraCoins, 0);
  EXPECT_EQ(Rewards::PrizeOf(-1, 60).picture, P::None);
  // 160 coins and segment 2 offer 480 in all; 60 and segment 3 offer 560.
  EXPECT_EQ(160 + Rewards::PrizeOf(2, 160).extraCoins, 480);
  EXPECT_EQ(60 + Rewards::PrizeOf(3, 60).extraCoins, 560);
  // Ten whole turns and the segment's sixth, the full way round.
  EXPECT_EQ(Rewards::WheelTurnDegrees(0), 3600);
  // Each segment is 60 degrees wide: 3600 + 5 * 60 = 3900.
  EXPECT_EQ(Rewards::WheelTurnDegrees(5), 3900);
}

TEST(CountUpTest, StepTable) {
  // The rows sit on both sides of the limits 10, 50, 100 and 1000. A total of 0 still has a step
  // of 1.
  const std::pair<int, int> rows[] = {{0, 1},   {1, 1},    {9, 1},    {10, 5},    {49, 5},   {50, 10},
                                      {99, 10}, {100, 25}, {999, 25}, {1000, 50}, {4000, 50}};
  for (auto [total, step] : rows) EXPECT_EQ(Rewards::CountUpStep(total), step) << total;
}

TEST(CountUpTest, ShownSequences) {
  // The final total picks one step for the whole count, and the last entry is cut to the total:
  // 120 counts by 25 and ends 100, 120, not 125.
  EXPECT_EQ(Rewards::CountUpSequence(120), (std::vector<int>{25, 50, 75, 100, 120}));
  EXPECT_EQ(Rewards::CountUpSequence(60), (std::vector<int>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(Rewards::CountUpSequence(45), (std::vector<int>{5, 10, 15, 20, 25, 30, 35, 40, 45}));
  EXPECT_EQ(Rewards::CountUpSequence(3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Rewards::CountUpSequence(1020),
            (std::vector<int>{50,  100, 150, 200, 250, 300, 350, 400, 450,  500, 550,
                              600, 650, 700, 750, 800, 850, 900, 950, 1000, 1020}));
  // With nothing to count there is no entry at all, not a single 0.
  EXPECT_TRUE(Rewards::CountUpSequence(0).empty());
}

TEST(XpLevelTest, LevelTable) {
  struct Row {
    int xp, level;
    float progress;
  };
  // A level takes 50 XP up to 500, 100 up to 1500 and 150 from there on, so 1650 is level 21.
  // Negative XP reads as level 0 with no progress.
  const Row rows[] = {{0, 0, 0},     {49, 0, 0.98f},         {50, 1, 0},       {499, 9, 0.98f},
                      {500, 10, 0},  {501, 10, 0.01f},       {599, 10, 0.99f}, {600, 11, 0},
                      {1500, 20, 0}, {1501, 20, 1 / 150.0f}, {1650, 21, 0},    {-5, 0, 0}};
  for (const Row& r : rows) {
    const XpLevel l = XpLevelOf(r.xp);
    EXPECT_EQ(l.level, r.level) << r.xp;
    EXPECT_NEAR(l.progress, r.progress, 1e-5f) << r.xp;
  }
  // Level 10 starts at 500, which leaves 30 of its 100 XP done.
  const XpLevel detail = XpLevelOf(530);
  EXPECT_EQ(detail.within, 30);
  EXPECT_EQ(detail.span, 100);
}

TEST(PlaceTextTest, PodiumWording) {
  EXPECT_EQ(Rewards::PlaceText(1), "1ST");
  EXPECT_EQ(Rewards::PlaceText(2), "2ND");
  EXPECT_EQ(Rewards::PlaceText(3), "3RD");
  EXPECT_EQ(Rewards::PlaceText(7), "7TH");
  // The last digit alone does not decide the ending, or 11 would read 11ST.
  EXPECT_EQ(Rewards::PlaceText(11), "11TH");
}

}  // namespace
}  // namespace wobble
