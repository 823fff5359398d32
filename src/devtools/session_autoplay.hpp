#pragma once
// The whole-session autoplayer: from the splash screen on, it plays as a person would, through the UI. It
// presses the on-screen buttons at their screen positions through the event system (never by calling their
// handlers), lets the round autoplayer run the rounds, and reports the session as one JSON object.
#include <functional>
#include <string>
#include <vector>

#include "devtools/autoplay.hpp"

namespace wobble {

class App;

struct SessionOptions {
  int rounds = 0;  // rounds from the menu; 0 stops once the menu is reached
  float skill = Autoplay::kAverageSkill;
  float giveUpSeconds = 1200;    // of game time
  long long maxFrames = -1;      // stop after this many frames (a picture of the session); -1 for no limit
  std::string countFromScene{};  // when set, maxFrames count from the first time this scene is entered
  std::function<void()> beforeLastFrame = {};  // called before the last of maxFrames frames
};

struct SessionReport {
  struct Round {
    std::string level;
    std::string result;
    int position = 0;
  };
  std::vector<std::string> scenes;     // in the order they were entered
  std::vector<long long> sceneFrames;  // the session's frame at which each of them was entered
  std::string tutorial = "skipped";    // "done" once its reward was claimed
  float tutorialSeconds = 0;           // game time from the tutorial's arrival to the claim
  std::vector<Round> rounds;
  int coins = 0, xp = 0, crowns = 0;  // the stored totals at the end
  int events = 0;                     // analytics events written to the event log
  float realtimeFactor = 0;
  bool finished = false;  // reached what it set out to do

  std::string Json() const;
};

SessionReport RunAutoplayedSession(App& app, const SessionOptions& options);

}  // namespace wobble
