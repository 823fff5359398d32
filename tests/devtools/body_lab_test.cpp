// Every lab scenario meets the figures a good character shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "devtools/character_lab.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {
namespace {

// A flag as the lab reports it: a flag missing from the report, or not a boolean there, fails rather than
// reading as false.
::testing::AssertionResult FlagIs(const LabResult& r, const std::string& name, bool expected) {
  // Parses the whole report anew on each call. The checks below run from presence to type to
  // value, as each relies on the one before.
  const nlohmann::json j = nlohmann::json::parse(r.Json());
  // Must come before the indexing: on a const json, operator[] with a missing key is undefined
  // rather than null.
  if (!j.contains(name))
    return ::testing::AssertionFailure() << r.scenario << " reports no \"" << name << '"';
  if (!j[name].is_boolean())
    return ::testing::AssertionFailure()
           << r.scenario << " reports \"" << name << "\" as " << j[name] << ", not a flag";
  // Past this comparison the flag is known to differ from the expected value, so the message can
  // print !expected as what was reported.
  if (j[name].get<bool>() != expected)
    return ::testing::AssertionFailure() << r.scenario << ": \"" << name << "\" is " << !expected;
  return ::testing::AssertionSuccess();
}

// The index of the one active look of a character; -1 for none, -2 for several.
int ActiveLook(const VelkController& v) {
  // A character without a card skips the loop and yields -1, the same as one whose looks are all
  // inactive.
  const auto* card = v.GetComponent<IdCard>();
  int active = -1;
  for (size_t k = 0; card && k < card->Skins.size(); ++k)
    if (card->Skins[k] && card->Skins[k]->activeSelf()) active = active < 0 ? static_cast<int>(k) : -2;
  return active;
}

class BodyLabTest : public GameTest {
 protected:
  // Plays one scenario with a fixed seed and no screenshot, and prints the report so that a
  // failing figure can be read among its neighbours.
  LabResult Run(const char* scenario) {
    auto r = RunCharacterLab(app, scenario, {.seed = 7, .screenshot = {}});
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // LabResult cannot do. The caller goes on with an empty result, the test already marked as
    // failed.
    EXPECT_TRUE(r.has_value()) << scenario;
    std::printf("%s\n", r ? r->Json().c_str() : "none");
    return r.value_or(LabResult{});
  }
};

TEST_F(BodyLabTest, StandsTenSecondsStillAndBalanced) {
  const LabResult r = Run("stand");
  EXPECT_EQ(r.Number("balanced_fraction"), 1.0);
  EXPECT_LE(r.Number("max_tilt_deg"), 15);
  EXPECT_LE(r.Number("comp_height_change"), 0.1);
  EXPECT_EQ(r.Number("layer_changes"), 0);
}

TEST_F(BodyLabTest, WalksForwardWithAlternatingLegs) {
  const LabResult r = Run("walk");
  // The distance is held to the lab's own minimum, and the next line holds that minimum to 0.7 *
  // 12 * 5 = 42. At the bots' speed of 11 the product would be 38.5 and fail.
  EXPECT_GE(r.Number("distance"), r.Number("expected_min"));
  EXPECT_GE(r.Number("expected_min"), 0.7 * 12 * 5 - 1e-6);  // the rounds' player speed of 12
  // Each leg is counted apart, so moving forward on one leg does not pass.
  EXPECT_GE(r.Number("right_swings"), 10);
  EXPECT_GE(r.Number("left_swings"), 10);
  EXPECT_TRUE(FlagIs(r, "fell", false));
}

TEST_F(BodyLabTest, TurnsToASidewaysStickWithinASecond) {
  const LabResult r = Run("turn");
  EXPECT_LE(r.Number("heading_error_deg"), 15);
  EXPECT_TRUE(FlagIs(r, "fell", false));
}

TEST_F(BodyLabTest, JumpsLandsAndStandsAgain) {
  const LabResult r = Run("jump");
  EXPECT_GE(r.Number("rise"), 1.5);
  EXPECT_TRUE(FlagIs(r, "landed", true));
  EXPECT_TRUE(FlagIs(r, "stood_again", true));
}

// The scenario is both what the lab plays and the suffix of the test's name, so it may hold only
// letters, digits and underscores.
struct DiveCase {
  const char* scenario;
  double minDistance;
};
// WithParamInterface adds the parameter alone; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class DiveTest : public BodyLabTest, public ::testing::WithParamInterface<DiveCase> {};

TEST_P(DiveTest, DivesFlatLandsAndGetsUp) {
  const LabResult r = Run(GetParam().scenario);
  EXPECT_GE(r.Number("max_pitch_deg"), 45);
  EXPECT_TRUE(FlagIs(r, "landed", true));
  EXPECT_TRUE(FlagIs(r, "got_up", true));
  EXPECT_LE(r.Number("got_up_s"), 3);
  // Time down is bounded on both sides: bouncing up at once fails as much as lying too long.
  EXPECT_GE(r.Number("down_s"), 0.3);
  EXPECT_LE(r.Number("down_s"), 2);
  EXPECT_GE(r.Number("distance"), GetParam().minDistance);
}

// From standing, after a run with the stick let go, and running on.
INSTANTIATE_TEST_SUITE_P(BodyLab, DiveTest,
                         ::testing::Values(DiveCase{"dive_still", 2}, DiveCase{"dive", 4},
                                           DiveCase{"dive_run", 8}),
                         [](const auto& info) { return std::string(info.param.scenario); });

TEST_F(BodyLabTest, KnockedOverByASweeperGoesLimpAndGetsUpByItself) {
  const LabResult r = Run("knockout");
  EXPECT_TRUE(FlagIs(r, "limp", true));
  EXPECT_GE(r.Number("max_tilt_deg"), 60);
  EXPECT_GT(r.Number("root_drop"), 0.05);
  EXPECT_GE(r.Number("head_drop"), 1);
  EXPECT_GE(r.Number("pushed"), 1);
  EXPECT_LE(r.Number("got_up_s"), 2);
}

TEST_F(BodyLabTest, DroppedFromHeightFallsLimpAtTheSixteenthFrameAndGetsUp) {
  const LabResult r = Run("fall");
  // An exact frame, not a limit: going limp at 15 or 17 fails too.
  EXPECT_EQ(r.Number("falling_frame"), 16);
  EXPECT_TRUE(FlagIs(r, "landed", true));
  EXPECT_LE(r.Number("got_up_s"), 3);
}

TEST_F(BodyLabTest, GrabsABotHoldsItAndThrowsItLimp) {
  const LabResult r = Run("grab");
  EXPECT_TRUE(FlagIs(r, "held", true));
  EXPECT_TRUE(FlagIs(r, "held_after_stop", true));
  EXPECT_TRUE(FlagIs(r, "thrown", true));
  EXPECT_TRUE(FlagIs(r, "bot_limp", true));
  // The two are left behind: at the rounds' speeds and steps, in looks of their own.
  const VelkController *player = nullptr, *bot = nullptr;
  // Sorts the characters by who takes the controls. If either kind is absent its pointer stays
  // null, and the ASSERT stops the test before it is dereferenced.
  for (const VelkController* v : FindObjectsOfType<VelkController>()) (v->useControls ? player : bot) = v;
  ASSERT_TRUE(player && bot);
  EXPECT_EQ(player->moveSpeed, 12);
  EXPECT_EQ(bot->moveSpeed, 11);
  EXPECT_FLOAT_EQ(player->StepDuration, 0.13f);
  EXPECT_FLOAT_EQ(bot->StepDuration, 0.13f);
  // Both indices must be real before they are compared; otherwise a character with no active look
  // (-1) would count as differing from the other.
  EXPECT_GE(ActiveLook(*player), 0);
  EXPECT_GE(ActiveLook(*bot), 0);
  EXPECT_NE(ActiveLook(*player), ActiveLook(*bot));
}

// The riding and gap figures: moving floors carry the standing player (a floor sliding ahead a little less,
// as he steps to stay over his feet), the see-saw tips to its stop under him, and a bot walks over a seam.
struct Range {
  // The figure's key in the report; both bounds belong to the range.
  const char* figure;
  double low, high;
};
struct RangeCase {
  const char* scenario;
  std::vector<Range> ranges;
};
class MeasuredTest : public BodyLabTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(MeasuredTest, ReportsEachFigureInItsRange) {
  const LabResult r = Run(GetParam().scenario);
  for (const Range& f : GetParam().ranges) {
    const double v = r.Number(f.figure);
    // Written as two conditions that must hold, so a NaN figure fails, since its comparisons are
    // false.
    EXPECT_TRUE(v >= f.low && v <= f.high)
        << f.figure << " is " << v << ", not in [" << f.low << ", " << f.high << "]";
  }
}

// A carry of 0.92 passes for the floor sliding forward but not for floor_carried. The gap needs
// its distance of at least 10 because a bot that never set off could also show few air frames; 1e9
// merely leaves the top open.
INSTANTIATE_TEST_SUITE_P(BodyLab, MeasuredTest,
                         ::testing::Values(RangeCase{"ride",
                                                     {{"floor_carried", 0.95, 1.05},
                                                      {"floor_carried_forward", 0.9, 1.05},
                                                      {"disc_carried", 0.93, 1.05},
                                                      {"balanced_fraction", 0.95, 1},
                                                      {"seesaw_max_tilt_deg", 1, 20.5}}},
                                           RangeCase{"gap", {{"air_frames", 0, 6}, {"distance", 10, 1e9}}}),
                         [](const auto& info) { return std::string(info.param.scenario); });

struct ShotCase {
  const char* name;
  const char* file;
  long long frame;
  const char* problem;  // how the reason starts; empty: nothing to say
};
class ScreenshotTest : public BodyLabTest, public ::testing::WithParamInterface<ShotCase> {};

// Calls the lab directly because Run always passes an empty screenshot name.
TEST_P(ScreenshotTest, SaysWhyAScreenshotWasNotWritten) {
  const ShotCase& c = GetParam();
  const auto r = RunCharacterLab(app, "turn", {.seed = 7, .screenshot = c.file, .screenshotFrame = c.frame});
  ASSERT_TRUE(r.has_value());
  // Compares only as many characters as the expected start has. With an empty expectation this
  // holds for any reason, so the next line also requires that a reason is present exactly when one
  // is expected.
  EXPECT_EQ(r->screenshotProblem.substr(0, std::string(c.problem).size()), c.problem);
  EXPECT_EQ(r->screenshotProblem.empty(), !*c.problem) << r->screenshotProblem;
}

// PastTheEnd runs in the same windowless fixture as Headless, yet expects the frame to be named:
// that reason comes ahead of the absent window.
INSTANTIATE_TEST_SUITE_P(
    BodyLab, ScreenshotTest,
    ::testing::Values(ShotCase{"NoneAsked", "", 5, ""}, ShotCase{"Headless", "lab.png", 5, "no window"},
                      ShotCase{"PastTheEnd", "lab.png", 100000, "frame 100000 is past the scenario's end"}),
    [](const auto& info) { return std::string(info.param.name); });

// Run would record a failure for the empty result that is expected here, so the lab is called
// directly.
TEST_F(BodyLabTest, AnUnknownScenarioGivesNothingAndOneLogLine) {
  EXPECT_FALSE(RunCharacterLab(app, "moonwalk").has_value());
  EXPECT_TRUE(Logger::CapturedContains("no scenario named \"moonwalk\""));
}

}  // namespace
}  // namespace wobble
