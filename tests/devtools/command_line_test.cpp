// The game's command line as a tool sees it: numbers out of range are refused with the option named, and a
// round whose level loads nothing is an error, never a lost round.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace wobble {
namespace {

struct GameRun {
  int status = -1;  // the exit status, or -1 when the game did not exit by itself
  std::string output;
};

// Arguments are fixed texts of these tests, never outside input.
GameRun RunGame(const std::string& args) {
  const std::string dataDir = std::filesystem::path(::testing::TempDir()) / "wobble-command-line";
  const std::string command =
      std::string("SDL_AUDIODRIVER=dummy ") + WOBBLE_BINARY + " --data-dir " + dataDir + " " + args + " 2>&1";
  GameRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int raw = pclose(pipe);
  if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  return run;
}

struct OptionCase {
  const char* name;
  std::string args;
  std::string message;
};

class CommandLineNumberTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLineNumberTest, IsRefusedWithTheOptionNamed) {
  const GameRun run = RunGame("--headless " + GetParam().args);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineNumberTest,
    ::testing::Values(
        OptionCase{"FramesPastTheLongRange", "--frames 99999999999999999999",
                   "--frames takes a whole number 0..1000000000, not \"99999999999999999999\""},
        OptionCase{"NegativeFrames", "--frames -5",
                   "--frames takes a whole number 0..1000000000, not \"-5\""},
        OptionCase{"NegativeSeed", "--seed -1", "--seed takes a whole number 0..4294967295, not \"-1\""},
        OptionCase{"SeedPastItsRange", "--seed 4294967296",
                   "--seed takes a whole number 0..4294967295, not \"4294967296\""},
        OptionCase{"SeedNotANumber", "--seed 12abc",
                   "--seed takes a whole number 0..4294967295, not \"12abc\""},
        OptionCase{"DifficultyPastItsRange", "--difficulty 101", "--difficulty takes a whole number 0..100"},
        OptionCase{"SessionPastItsRange", "--autoplay --session 1001",
                   "--session takes a whole number 0..1000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineTest, ALevelThatLoadsNothingIsAnErrorNotALostRound) {
  const GameRun run = RunGame("--headless --autoplay --seed 3 --level NoSuchLevel");
  EXPECT_EQ(run.status, 1) << run.output;
  // The report is the last line that is a JSON object; log lines share the output.
  nlohmann::json report;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.front() == '{') report = nlohmann::json::parse(line, nullptr, false);
  ASSERT_TRUE(report.is_object()) << run.output;
  EXPECT_EQ(report.value("error", ""), "the level \"NoSuchLevel\" did not load");
  EXPECT_NE(report.value("result", ""), "lose");
}

}  // namespace
}  // namespace wobble
