/*
 * Turns results, wheel segments and totals into the amounts and texts of a results visit; each
 * function depends only on its arguments and the header's constants, so they can be called in any
 * order.
 */
#include "results/rewards.hpp"

#include <algorithm>

namespace wobble::Rewards {

Earnings Unit(int result) {
  return result == 1 ? Earnings{kWonXp, kWonCoins} : Earnings{kLostXp, kLostCoins};
}

Earnings Tournament(const std::array<int, 3>& results, int playerSkin) {
  Earnings e;
  for (int r : results) {
    const Earnings u = Unit(r);
    e.xp += u.xp;
    e.coins += u.coins;
  }
  // Added once, for the final alone: three wins with this skin pay 3 x 20 + 100 = 160 coins.
  if (results[2] == 1 && playerSkin == kBonusSkin) e.coins += kBonusCoins;
  return e;
}

Earnings Normal(int result, int playerSkin) {
  Earnings e = Unit(result);
  if (result == 1 && playerSkin == kBonusSkin) e.coins += kBonusCoins;
  return e;
}

WheelPrize PrizeOf(int segment, int levelCoins) {
  switch (segment) {
    case 1:
    case 5:
      return {levelCoins, WheelPicture::X2};
    case 2:
    case 4:
      // Only the extra is returned: with 25 level coins this gives 50, making 75 in all.
      return {2 * levelCoins, WheelPicture::X3};
    case 3:
      return {kSackCoins, WheelPicture::Sack};
    default:
      return {};
  }
}

int CountUpStep(int total) {
  if (total <= 9) return 1;
  if (total <= 49) return 5;
  if (total <= 99) return 10;
  if (total <= 999) return 25;
  return 50;
}

std::vector<int> CountUpSequence(int total) {
  std::vector<int> shown;
  const int step = CountUpStep(total);
  // A total of 12 has a step of 5 and shows 5, 10, 12; a negative total shows nothing.
  for (int v = 0; v < total;) {
    v += step;
    shown.push_back(std::min(v, total));
  }
  return shown;
}

std::string PlaceText(int position) {
  switch (position) {
    case 1:
      return "1ST";
    case 2:
      return "2ND";
    case 3:
      return "3RD";
    default:
      return std::to_string(position) + "TH";
  }
}

}  // namespace wobble::Rewards
