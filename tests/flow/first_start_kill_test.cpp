// A first start killed at any moment: the next start finds what was stored before the kill, whole, and comes
// up as every start does. The real game runs as a child process, killed without warning at points spread
// over a first start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "child_game.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/store/preference_store.hpp"

namespace wobble {
namespace {

namespace fs = std::filesystem;

// Starts the game on its own up to the menu; its standard output goes to out (or nowhere).
pid_t StartGame(const fs::path& data, int out = -1) {
  return SpawnGame({"--headless", "--autoplay", "--session", "0", "--seed", "1", "--data-dir", data.string()},
                   out);
}

// A whole start to the menu: its JSON report.
nlohmann::json PlayToMenu(const fs::path& data) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = StartGame(data, fds[1]);
  close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  // The report is the last line; it holds objects of its own.
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const size_t last = text.find_last_of('\n');
  return text.empty()
             ? nlohmann::json()
             : nlohmann::json::parse(text.substr(last == std::string::npos ? 0 : last + 1), nullptr, false);
}

struct Stored {
  bool granted;
  int crowns;
  int tutorialShown;
};

Stored Read(const fs::path& data) {
  PreferenceStore store(data / "prefs.db");
  return {store.HasKey("LevelAbTested"), store.GetInt("TotalCrowns", 0), store.GetInt("TutorialShown", 0)};
}

class FirstStartKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    root_ = fs::temp_directory_path() / ("wobble-kill-" + std::to_string(getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override {
    fs::remove_all(root_);
    Logger::SetEcho(true);
  }
  fs::path root_;
};

TEST_F(FirstStartKillTest, NothingStoredIsLostAndTheGrantIsWholeWhereverTheKillLands) {
  // How long a first start takes here, to spread the kills over it.
  const auto t0 = std::chrono::steady_clock::now();
  const nlohmann::json first = PlayToMenu(root_ / "whole");
  const auto whole = std::chrono::steady_clock::now() - t0;
  ASSERT_TRUE(first.is_object()) << "the game did not report";
  ASSERT_EQ(first["crowns"], 20) << "a first start grants the crowns";
  constexpr int kKills = 20;
  for (int k = 0; k < kKills; ++k) {
    SCOPED_TRACE("kill point " + std::to_string(k));
    const fs::path data = root_ / std::to_string(k);
    const pid_t pid = StartGame(data);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(whole * k / kKills);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const Stored before = fs::exists(data / "prefs.db") ? Read(data) : Stored{false, 0, 0};
    EXPECT_EQ(before.granted, before.crowns == 20) << "the grant is stored whole or not at all";
    const nlohmann::json again = PlayToMenu(data);
    ASSERT_TRUE(again.is_object());
    EXPECT_EQ(again["scenes"], (std::vector<std::string>{"SplashScreen", "_Tutorial", "_MainMenu"}));
    EXPECT_EQ(again["crowns"], 20) << "granted once, however the first start ended";
    // A tutorial shown before the kill is skipped now; one that was not is played to its reward.
    EXPECT_EQ(again["tutorial"], before.tutorialShown ? "skipped" : "done");
    const Stored after = Read(data);
    EXPECT_TRUE(after.granted);
    EXPECT_EQ(after.tutorialShown, 1);
  }
}

}  // namespace
}  // namespace wobble
