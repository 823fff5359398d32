#pragma once
// The numbers of a results visit: what the round or the tournament's sections pay, what
// each segment of the reward wheel adds, the count-up's step and the place labels of the podium.
#include <array>
#include <string>
#include <vector>

namespace wobble::Rewards {

inline constexpr int kWonXp = 40, kWonCoins = 20;
inline constexpr int kLostXp = 10, kLostCoins = 5;
inline constexpr int kBonusSkin = 30, kBonusCoins = 100;  // a won final or round in character 30
inline constexpr int kExtraCrownSkin = 32;                // a tournament podium place in character 32
inline constexpr int kSackCoins = 500;
inline constexpr int kWheelSegments = 6;

struct Earnings {
  int xp = 0;
  int coins = 0;
  friend bool operator==(const Earnings&, const Earnings&) = default;
};

// One section or one normal round: 1 won, anything else (lost -1, not played 0) not won.
Earnings Unit(int result);
// The three sections added up, and the bonus when the final (results[2]) is won in character 30.
Earnings Tournament(const std::array<int, 3>& results, int playerSkin);
// The round (results[0]), with the bonus when it is won in character 30.
Earnings Normal(int result, int playerSkin);

enum class WheelPicture { None, X2, X3, Sack };
struct WheelPrize {
  int extraCoins = 0;
  WheelPicture picture = WheelPicture::None;
};
// Segment 0: nothing; 1 and 5: the pay again (x2); 2 and 4: twice the pay again (x3); 3: a sack of 500.
// A segment outside 0..5 gives nothing.
WheelPrize PrizeOf(int segment, int levelCoins);
// The wheel's local angle after the turn that lands segment r at the pointer: ten whole turns and r x 60.
inline float WheelTurnDegrees(int segment) {
  return static_cast<float>(segment * 60 + 3600);
}

// The step of a count-up to total: up to 9: 1; 10..49: 5; 50..99: 10; 100..999: 25; 1000 and more: 50.
int CountUpStep(int total);
// The values a count-up shows, one a frame: the steps, the last one clamped to the total; none for 0.
std::vector<int> CountUpSequence(int total);

// "1ST", "2ND", "3RD"; any other position is the number and "TH" (the podium's wording).
std::string PlaceText(int position);

}  // namespace wobble::Rewards
