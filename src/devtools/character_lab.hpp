#pragma once
// The character lab: one scripted scenario on a flat test ground with the player's character (and a bot
// where the scenario needs one), the player's axes injected, and the measurements of what the body did.
// The characters run at the speeds the rounds give them and wear looks of their own.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace wobble {

class App;

struct LabOptions {
  unsigned seed = 1;
  // A PNG of the window written at this frame of the scenario (or at its end when -1); empty for none.
  std::string screenshot;
  long long screenshotFrame = -1;
};

struct LabResult {
  std::string scenario;
  std::vector<std::pair<std::string, std::variant<double, bool>>> figures;
  // Why the screenshot asked for was not written (headless, a frame past the end, a failed write); empty
  // when it was written or none was asked for.
  std::string screenshotProblem;

  double Number(std::string_view name) const;  // NaN when missing or not a number
  bool Flag(std::string_view name) const;      // false when missing or not a flag
  // One JSON object: {"scenario": ..., figures in order}.
  std::string Json() const;
};

// stand, walk, turn, jump, dive (after a run), dive_still, dive_run (holding the stick), knockout, fall,
// grab, ride (standing on moving floors, a turning disc and a see-saw), gap (a bot walking along a seam
// between two tiles).
const std::vector<std::string>& LabScenarios();

// Runs a scenario on the running App in its active scene, leaving the objects it made behind. Unknown names
// give nothing, with one log line.
std::optional<LabResult> RunCharacterLab(App& app, std::string_view scenario, const LabOptions& options = {});

}  // namespace wobble
