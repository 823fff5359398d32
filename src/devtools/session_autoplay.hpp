#pragma once
// The whole-session autoplayer: from the splash screen on, it plays as a person would, through the UI. It
// presses the on-screen buttons at their screen positions through the event system (never by calling their
// handlers), lets the round autoplayer run the rounds, and reports the session as one JSON object.
//
// From the menu it plays as a new player: the first map level not won yet (only levels whose template is
// there), or a tournament through its button, paying a crown and watching the house video for one when it
// has none. After every results visit it goes back to the menu to choose again. It keeps a ledger of what
// the session paid: per round the results' own earnings and the change of crowns, and apart from the rounds
// everything else (the first-run grant, videos, the fees of tournaments whose draw had no level), so that
// the stored totals can be checked against the sums.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "devtools/autoplay.hpp"

namespace wobble {

class App;

struct SessionOptions {
  int rounds = 0;  // rounds from the menu; 0 stops once the menu is reached
  float skill = Autoplay::kAverageSkill;
  float giveUpSeconds = 1200;    // of game time without a round ending
  long long maxFrames = -1;      // stop after this many frames (a picture of the session); -1 for no limit
  std::string countFromScene{};  // when set, maxFrames count from the first time this scene is entered
  std::function<void()> beforeLastFrame = {};  // called before the last of maxFrames frames
  float tournamentShare = 0.4f;                // of the menu's later choices, the part that are tournaments
  int tournamentEvery = 0;  // when above 0, every k-th choice is a tournament instead (a plan for tests)
  unsigned seed = 1;        // of the session's own choices (not the game's generator)
  double clockSpeed = 1;    // the calendar clock runs this many times as fast as game time
};

struct SessionReport {
  struct Payment {
    int coins = 0, xp = 0, crowns = 0;
  };
  struct Round {
    std::string level;
    std::string result;  // "win", "lose", or "skipped" (a tournament loss bought back by a video)
    int position = 0;
    std::string mode;                   // "normal" or "tournament"
    int section = 0;                    // 1..3 in a tournament, 0 in normal mode
    int earnedXp = 0, earnedCoins = 0;  // what the results stored for it; 0 where they pay later or never
    int crownsDelta = 0;                // the entry fee, a bought-back loss, the podium and first completion
    long maxRssKb = 0;                  // of the process once the round ended
    long heapKb = 0;          // the allocator's bytes in use then: what a leak raises round after round
    long rssKb = 0;           // the process's resident memory then
    int nonFiniteBodies = 0;  // characters whose centre of mass was not a finite point at the round's end
    int stuckInAir = 0;       // characters that hung clear of any floor for too long during play
    int character = -1;       // the look the player wore
  };
  // What the session picked in the shop, on its one visit before its first round (-1: no visit).
  struct Selected {
    int character = -1, dance = -1, trail = -1;
  };
  Selected selected;
  std::vector<std::string> scenes;     // in the order they were entered
  std::vector<long long> sceneFrames;  // the session's frame at which each of them was entered
  std::string tutorial = "skipped";    // "done" once its reward was claimed
  float tutorialSeconds = 0;           // game time from the tutorial's arrival to the claim
  std::vector<Round> rounds;
  int missingDraws = 0;  // tournament draws of a round whose level is not there (back to the menu)
  // From the results' onward press to the first menu frame that takes a press: the game time it took (the
  // scenes' own waits), the wall time those frames cost to compute, and the slowest of them.
  struct MenuReturn {
    float gameSeconds = 0;
    float wallMs = 0;
    float longestFrameMs = 0;
  };
  std::vector<MenuReturn> menuReturns;
  std::map<std::string, Payment> otherPayments;  // by cause
  int coins = 0, xp = 0, crowns = 0;             // the stored totals at the end
  int events = 0;                                // analytics events written to the event log
  int dailyClaims = 0;                           // days of the daily calendar claimed
  float realtimeFactor = 0;
  bool finished = false;  // reached what it set out to do

  // The rounds' figures plus the other payments.
  Payment Paid() const;
  std::string Json() const;
};

SessionReport RunAutoplayedSession(App& app, const SessionOptions& options);

}  // namespace wobble
