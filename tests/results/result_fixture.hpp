#pragma once
// The results scene on the virtual clock with a run prepared by hand: a LevelManager that looks nothing up,
// a roster of twenty with the player placed, the mode and the results a round would have left, then
// `_Result` loaded. Helpers step the visit to the moments the tests look at.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "core/level_manager.hpp"
#include "results/result_manager.hpp"

namespace wobble {

struct RunSetup {
  bool tournament = false;
  std::array<int, 3> results{0, 0, 0};
  int position = 1;       // the player's place
  int playerSkin = 0;     // the player's roster entry wears it
  int finalists = 0;      // the round's roster at the end (0: all twenty)
  int crowdEntries = 20;  // entries of AllTwentyPlayersInfo
  int levelIndex = 0;
  MovementType level = MovementType::DoorDash;
};

class ScriptedRewardedVideo;

class ResultTest : public GameTest {
 protected:
  // Rewarded videos come from a scripted provider whose loads fail unless a test says otherwise, so no
  // video is offered (and the desktop's house video never opens).
  void SetUp() override;
  void TearDown() override;

  // Prepares LevelManager as the round would have left it (its roster placed: the player at
  // setup.position, the others 1, 2, ... around it).
  LevelManager& Prepare(const RunSetup& setup);
  // Loads `_Result` and steps one frame into it.
  ResultManager& Load();
  ResultManager& PrepareAndLoad(const RunSetup& setup) {
    Prepare(setup);
    return Load();
  }

  // Steps until the wheel waits for its spin (or the step is over without one).
  bool UntilWheel(ResultManager& rm);
  // Spins with the shared generator seeded so that the wheel draws `segment`, and steps until the prize
  // shows.
  void SpinTo(ResultManager& rm, int segment);
  // Steps until the onward buttons are up.
  bool UntilOnward(ResultManager& rm);
  // Steps until the visit's earnings are stored.
  bool UntilStored(ResultManager& rm);
  // A seed whose first draw in 0..5 is the segment.
  static unsigned SeedFor(int segment);

  static bool Shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
  static std::string ActiveScene();

  std::shared_ptr<ScriptedRewardedVideo> videos;
};

}  // namespace wobble
