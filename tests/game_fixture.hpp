#pragma once
// The set-up the game's tests share: an App on the virtual clock, the shared generator seeded, the log
// quiet (and its capture cleared), the preference store in memory, no axis overrides, frame stepping, level
// loads and the stand-ins a level component reads. Bodies live in game_fixture.cpp so that this header stays
// light.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/runtime/app.hpp"

namespace wobble {

class GameController;
class LevelManager;
class SceneObject;
class VelkController;
struct PlayerInfo;

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Undoes what tests commonly change: axis overrides, a developer level, an attached autoplayer, gravity.
  void TearDown() override;

  // n frames of frameSeconds each, or of dt.
  void Frames(int n);
  void Frames(int n, float dt);
  // The frames of 1/60 s that s seconds take, to the nearest.
  void Seconds(float s);
  // Frames until done() holds, at most maxFrames, with a short sleep after each so that work on the
  // workers can land. True when done() held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000);

  // Loads the gameplay scene with the level template and steps until the level copy is in. beforeStart
  // runs one frame in, before the round controller starts (tournament state). A level that does not load
  // fails the test and throws, ending it.
  GameController& LoadLevel(const std::string& key,
                            const std::function<void(LevelManager&)>& beforeStart = {});

 public:
  // The round controller once its level is in, else null.
  static GameController* LoadedRound();

  // A round controller that holds what level components read, switched off so that it loads no level.
  static GameController& IdleRound(bool started);
  // A LevelManager that holds the instance, switched off so that it looks no country up.
  static LevelManager& IdleLevelManager(float difficulty, bool tournament = false);
  // A LevelManager that starts and looks its country up at the URL (a closed port by default).
  static LevelManager& StartedLevelManager(const std::string& geolocationUrl = "http://127.0.0.1:1/");
  // A copy of a template (the characters "Player" and "Bot", effects), where the template puts it or at
  // `at`, unturned. A key that loads nothing fails the test and throws.
  static SceneObject& FromTemplate(const std::string& key);
  static SceneObject& FromTemplate(const std::string& key, const Vec3& at);

  // The round's bots, in roster order, and a character's roster record.
  static std::vector<VelkController*> Bots(GameController& gc);
  static PlayerInfo& Info(VelkController* character);

 protected:
  // Set in a derived fixture's constructor to change them.
  unsigned randomSeed = 20261223;
  float frameSeconds = 1 / 60.0f;
  App app;
};

}  // namespace wobble
