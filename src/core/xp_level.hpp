#pragma once
// The player's XP level and the progress within it, from the lifetime experience "TotalXp"; the
// results screen and the main menu show it the same way.
//
//   xp <= 500          level xp / 50,                progress (xp mod 50) / 50
//   500 < xp <= 1500   level (xp - 500) / 100 + 10,  progress ((xp - 500) mod 100) / 100
//   xp > 1500          level (xp - 1500) / 150 + 20, progress ((xp - 1500) mod 150) / 150
namespace wobble {

struct XpLevel {
  int level = 0;
  float progress = 0;  // 0..1 (never 1: a full level is the next level, empty)
  // What it takes to fill the current level, and how much of that is in, for detail texts.
  int within = 0;
  int span = 50;
};

// Negative totals count as 0.
XpLevel XpLevelOf(int xp);

}  // namespace wobble
