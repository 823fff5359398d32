// The pass track's small rules: kind names, the detail text of crown and coin boxes, the size curve and its
// bounds, the first-of-equals middle box, and the once-per-install pay.
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include "core/prefs_keys.hpp"
#include "pass/pass_rules.hpp"

namespace wobble {
namespace {

TEST(PassRulesTest, KindsAreNamedAndOnlyCrownAndCoinBoxesHaveAnAmountText) {
  EXPECT_EQ(PassRules::TypeName(RpItemType::Character), "Character");
  EXPECT_EQ(PassRules::TypeName(RpItemType::Trail), "Trail");
  EXPECT_EQ(PassRules::TypeName(RpItemType::Crown), "Crown");
  EXPECT_EQ(PassRules::TypeName(RpItemType::Coins), "Coins");
  EXPECT_EQ(PassRules::MainText(RpItemType::Crown, 5), "+5 <sprite=\"CrownOutline\" index=0>");
  EXPECT_EQ(PassRules::MainText(RpItemType::Coins, 250), "+250 <sprite=\"CoinOutline\" index=0>");
  EXPECT_EQ(PassRules::MainText(RpItemType::Character, 3), "");
}

TEST(PassRulesTest, TheBoxScaleFollowsTheCurveByDistanceWithinItsBounds) {
  PassRules::Curve curve{{{0, 1.2f}, {0.5f, 0.6f}, {1, 0.1f}}};
  EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 0.9f);
  EXPECT_FLOAT_EQ(curve.Evaluate(-1), 1.2f) << "flat before the first key";
  EXPECT_FLOAT_EQ(curve.Evaluate(3), 0.1f) << "and after the last";
  EXPECT_FLOAT_EQ(PassRules::Curve{}.Evaluate(0.7f), 1);
  struct Case {
    float x, expected;
  };
  const Case cases[] = {
      {0, 1},                     // 1.2 on the curve, cut to the largest size
      {100, 0.9f},                // a quarter of the way out
      {-100, 0.9f},               // the same on the left
      {200, 0.6f},  {350, 0.4f},  // 0.35 on the curve, raised to the smallest size
      {5000, 0.4f},               // past the side point
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PassRules::BoxScale(c.x, 400, curve, 0.4f, 1), c.expected, 1e-5f) << "x " << c.x;
}

TEST(PassRulesTest, TheMiddleBoxIsTheFirstOfTheLargest) {
  EXPECT_EQ(PassRules::FirstLargest({0.4f, 0.8f, 0.8f, 0.5f}), 1);
  EXPECT_EQ(PassRules::FirstLargest({0.4f, 0.4f, 0.4f}), 0);
  EXPECT_EQ(PassRules::FirstLargest({0.4f, 0.5f, 1}), 2);
  EXPECT_EQ(PassRules::FirstLargest({}), -1);
}

class PassPayTest : public GameTest {};

TEST_F(PassPayTest, ACrownOrCoinBoxPaysOnceAndMarksItselfCharactersAndTrailsNever) {
  Pref::TotalCrowns.Set(2);
  Pref::TotalCoins.Set(10);
  EXPECT_TRUE(PassRules::PayBoxOnce(3, RpItemType::Crown, 5));
  EXPECT_FALSE(PassRules::PayBoxOnce(3, RpItemType::Crown, 5)) << "seen already";
  EXPECT_EQ(Pref::TotalCrowns.Get(), 7);
  EXPECT_EQ(Pref::AdSeenRpBox.Get(3), 1);

  EXPECT_TRUE(PassRules::PayBoxOnce(4, RpItemType::Coins, 150)) << "each box has its own mark";
  EXPECT_FALSE(PassRules::PayBoxOnce(4, RpItemType::Coins, 150));
  EXPECT_EQ(Pref::TotalCoins.Get(), 160);

  EXPECT_FALSE(PassRules::PayBoxOnce(5, RpItemType::Character, 12));
  EXPECT_FALSE(PassRules::PayBoxOnce(6, RpItemType::Trail, 2));
  EXPECT_FALSE(Pref::AdSeenRpBox.Exists(5)) << "owned items leave no mark";
  EXPECT_FALSE(Pref::AdSeenRpBox.Exists(6));
  EXPECT_EQ(Pref::TotalCrowns.Get(), 7);
  EXPECT_EQ(Pref::TotalCoins.Get(), 160);
}

}  // namespace
}  // namespace wobble
