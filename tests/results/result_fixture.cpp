/*
 * Builds a finished run by hand, loads `_Result` on top of it and steps the visit to a known
 * moment. Prepare has to come before Load, because the scene takes the run from the LevelManager
 * that Prepare leaves behind. The waits poll ResultManager up to a step limit and report whether
 * the moment came, so callers must check their answer.
 */
#include "result_fixture.hpp"

#include "flow/transition_canvas.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"

namespace wobble {

void ResultTest::SetUp() {
  GameTest::SetUp();
  videos = std::make_shared<ScriptedRewardedVideo>();
  videos->LoadAs(ScriptedRewardedVideo::Step{RewardedEvent::FailedToLoad});
  RewardedVideo::SetProvider(videos);
}

void ResultTest::TearDown() {
  // The canvas, the video provider, the platform and the time scale are shared by the whole
  // process, so anything left changed would reach the next test.
  if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
  RewardedVideo::SetProvider(nullptr);
  RunningPlatform::Reset();
  Time::SetTimeScale(1);
  GameTest::TearDown();
}

LevelManager& ResultTest::Prepare(const RunSetup& setup) {
  LevelManager& lm = IdleLevelManager(100, setup.tournament);
  lm.SetUpAllPlayersInfo(19);
  lm.AllPlayersInfo[0]->_SkinId = setup.playerSkin;
  lm.Results = setup.results;
  // {1, 1, 1} in a tournament leaves section 4, past the third; {1, 1, -1} and normal rounds leave
  // 1.
  lm.SectionNumber = setup.tournament && setup.results[2] == 1 ? 4 : 1;
  lm.levelIndex = setup.levelIndex;
  lm.SelectedLevel = setup.level;
  // Cut before the places are given out, so they run from 1 without gaps. A count above the
  // roster's size would add empty entries, which the loop below dereferences.
  if (setup.finalists > 0) lm.AllPlayersInfo.resize(static_cast<size_t>(setup.finalists));
  lm.AllTwentyPlayersInfo.resize(static_cast<size_t>(setup.crowdEntries));
  int next = 1;
  for (size_t i = 0; i < lm.AllPlayersInfo.size(); ++i) {
    if (i == 0) {
      lm.AllPlayersInfo[0]->_Position = setup.position;
      continue;
    }
    // Skips the player's place: with position 2 among five, the others get 1, 3, 4 and 5.
    if (next == setup.position) ++next;
    lm.AllPlayersInfo[i]->_Position = next++;
  }
  return lm;
}

ResultManager& ResultTest::Load() {
  SceneManager::LoadScene("_Result");
  Frames(1);
  ResultManager* rm = ResultManager::Instance();
  // Thrown because a gtest ASSERT cannot be used in a function that returns a value.
  if (!rm) throw std::runtime_error("no ResultManager in _Result");
  return *rm;
}

bool ResultTest::UntilWheel(ResultManager& rm) {
  return StepUntil(
      [&] { return rm.step() == ResultManager::Step::WheelIdle || rm.step() == ResultManager::Step::Over; },
      600);
}

unsigned ResultTest::SeedFor(int segment) {
  // The search has no end of its own, so the segment must be one that Range(0, 6) can return, 0 to
  // 5.
  for (unsigned seed = 1;; ++seed) {
    Rng probe;
    probe.Seed(seed);
    if (probe.Range(0, 6) == segment) return seed;
  }
}

void ResultTest::SpinTo(ResultManager& rm, int segment) {
  ASSERT_TRUE(UntilWheel(rm));
  ASSERT_EQ(rm.step(), ResultManager::Step::WheelIdle);
  // Seeded directly before the click, so no frame in between can use up the draw meant for the
  // wheel.
  Random::InitState(SeedFor(segment));
  rm.SpinClicked();
  ASSERT_TRUE(StepUntil([&] { return rm.step() == ResultManager::Step::PrizeShown; }, 600));
  ASSERT_EQ(rm.wheelSegment, segment);
}

bool ResultTest::UntilOnward(ResultManager& rm) {
  return StepUntil([&] { return rm.onwardButtonsShown; }, 1200);
}

bool ResultTest::UntilStored(ResultManager& rm) {
  return StepUntil([&] { return rm.earningsStored(); }, 1200);
}

std::string ResultTest::ActiveScene() {
  return SceneManager::GetActiveScene().name();
}

}  // namespace wobble
