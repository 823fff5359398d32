// The analytics event lines, the local event log's rotation and the collector's retries and queue cap.
#include "platform/services/analytics_sinks.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net_test_server.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/tasks.hpp"

namespace wobble {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Follows analytics events from their JSON line to the two places lines go, a rotating file and an
// HTTP collector. The line test compares parsed JSON against a table of cases. Both sink tests
// send numbered lines, so a lost, repeated or reordered line shows up as a break in the sequence.
// The collector test runs on two clocks: it passes its own time to the sink's Pump to step through
// the retry waits, while replies from the loopback server arrive in real time and need the main
// queue pumped before the sink sees them.
AnalyticsEvent Event(AnalyticsEvent::Kind kind) {
  AnalyticsEvent e;
  e.kind = kind;
  return e;
}

TEST(AnalyticsJsonLineTest, EachKindHasItsFieldsAndTheLevelStartFallsBackToTheLevelParameter) {
  using K = AnalyticsEvent::Kind;
  struct Case {
    const char* name;
    AnalyticsEvent event;
    const char* json;  // without "time"
  };
  std::vector<Case> cases;
  // Takes the event by value and stores a copy, so the cases below can go on changing the same e
  // without touching those already added.
  auto add = [&](const char* name, AnalyticsEvent e, const char* json) { cases.push_back({name, e, json}); };
  AnalyticsEvent e = Event(K::Design);
  e.name = "LevelPlayCounts : 3";
  add("design", e, R"({"sdk":"main","event":"design","name":"LevelPlayCounts : 3"})");
  e = Event(K::Progression);
  // The status is written as a number: Fail gives 3 here and Start gives 1 in the next case.
  e.status = ProgressionStatus::Fail;
  e.progression01 = "3";
  e.progression02 = "Tournament";
  add("progression with two strings", e,
      R"({"sdk":"main","event":"progression","status":3,"progression01":"3","progression02":"Tournament"})");
  // Carries on with the same event, so progression01 is still "3". The emptied second string must
  // leave its key out altogether and not write an empty value.
  e.status = ProgressionStatus::Start;
  e.progression02.clear();
  add("progression with one", e, R"({"sdk":"main","event":"progression","status":1,"progression01":"3"})");
  add("login", Event(K::Login), R"({"sdk":"secondary","event":"login"})");
  e = Event(K::LevelUp);
  e.level = 2;
  add("level up", e, R"({"sdk":"secondary","event":"level_up","parameters":{"level":2}})");
  e = Event(K::LevelStart);
  e.level = 1;
  // The game mode's text becomes the parameter's key, giving {"GameMode":1}; once it is cleared,
  // the key falls back to "level".
  e.gameMode = "GameMode";
  add("level start in a game mode", e,
      R"({"sdk":"secondary","event":"level_start","parameters":{"GameMode":1}})");
  e.gameMode.clear();
  add("level start without one", e, R"({"sdk":"secondary","event":"level_start","parameters":{"level":1}})");
  e = Event(K::LevelEnd);
  e.level = 5;
  add("level end", e, R"({"sdk":"secondary","event":"level_end","parameters":{"level":5}})");
  e = Event(K::Custom);
  e.name = "MoregamesLink";
  // This text also becomes a key, with 0 as its value.
  e.percent = "https://wobbleparty.example/games";
  add("custom", e,
      R"({"sdk":"secondary","event":"custom","name":"MoregamesLink",)"
      R"("parameters":{"https://wobbleparty.example/games":0}})");
  e = Event(K::Design);
  // The byte 0xff can never occur in UTF-8, and the JSON library throws on such text by default.
  // The line must still be written, with the replacement character U+FFFD in its place.
  e.name = "Bad \xff byte";
  add("text that is not UTF-8", e, R"({"sdk":"main","event":"design","name":"Bad \ufffd byte"})");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = AnalyticsJsonLine(c.event, "2026-01-02T03:04:05.678Z");
    // Logs and posts separate events by newlines, so a line break inside one would split it in
    // two.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    Json got = Json::parse(line);
    EXPECT_EQ(got["time"], "2026-01-02T03:04:05.678Z");
    // The time has been checked on its own, and removing it lets the cases leave it out. Comparing
    // parsed values also makes the order of keys irrelevant.
    got.erase("time");
    EXPECT_EQ(got, Json::parse(c.json));
  }
}

class AnalyticsSinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs tasks still queued from earlier tests first, so that anything they log is cleared with
    // the rest two lines down.
    MainThread::Pump();
    Logger::SetEcho(false);
    Logger::ClearCapture();
    // The process id and the test's name keep runs side by side out of each other's folders; the
    // removal below clears what an interrupted run with the same id left.
    dir_ = fs::path(::testing::TempDir()) / ("wobble-analytics-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    Logger::SetEcho(true);
  }

  // Line(7) holds the name "seq 7". The text differs only in its number, so a line's place in the
  // sequence can be checked by comparing whole strings.
  static std::string Line(int seq) {
    return R"({"event":"design","name":"seq )" + std::to_string(seq) + "\"}";
  }

  static std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Read as binary, so the text matches the bytes that the file sizes count.
  static std::vector<std::string> LinesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return LinesOf(text.str());
  }

  // Runs the main queue, as frames would, until the collector's post has come back (a bounded wait).
  static bool PostAnswered(const CollectorSink& sink) {
    // This is real time, unlike the time given to the sink's Pump. Posting stays true until the
    // reply has been handled on the main queue, so without the pump below the loop would run into
    // the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (sink.Posting()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      MainThread::Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  fs::path dir_;
};

// Past 1 MB the log moves to events.jsonl.1 and starts again: two files, the newest lines, none lost between.
TEST_F(AnalyticsSinksTest, TheEventLogRotatesAtOneMegabyteKeepingTwoFiles) {
  const fs::path file = dir_ / "events.jsonl";
  int sent = 0;
  {
    // The loop multiplies the count by the newest line's length, though earlier lines had fewer
    // digits. The real total thus ends about 11 KB short of three full files, which leaves the
    // current file some room for the restart below.
    EventLogSink log(file);
    // Three files' worth, so that a second rotation must replace the first rotated file.
    while (sent * (Line(sent).size() + 1) < 3 * EventLogSink::kMaxBytes) log.Append(Line(sent++));
  }
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(dir_)) names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"events.jsonl", "events.jsonl.1"}));
  const fs::path previous = EventLogSink::Previous(file);
  EXPECT_LE(fs::file_size(previous), EventLogSink::kMaxBytes);
  // A line of five digits takes 38 bytes with its newline, so a file rotated only when the next
  // line no longer fits ends less than 38 bytes short of the limit.
  EXPECT_GT(fs::file_size(previous), EventLogSink::kMaxBytes - 100) << "a rotated file was filled first";
  EXPECT_LE(fs::file_size(file), EventLogSink::kMaxBytes);

  // A restarted log counts the file it finds: appending up to the limit rotates once more.
  const auto before = LinesOf(file);
  {
    // A new sink that counted from zero would go on past the limit, as the file it finds is nearly
    // full. The loop reads the size from disk after each append and stops when the next line would
    // not fit.
    EventLogSink log(file);
    while (fs::file_size(file) + Line(sent).size() + 1 <= EventLogSink::kMaxBytes) log.Append(Line(sent++));
    // This is the line that does not fit, so it must cause the rotation and start the new file.
    log.Append(Line(sent++));
  }
  EXPECT_EQ(LinesOf(previous).front(), before.front()) << "the full file was rotated, not appended past 1 MB";
  std::vector<std::string> kept = LinesOf(previous);
  for (const auto& l : LinesOf(file)) kept.push_back(l);
  ASSERT_FALSE(kept.empty());
  // The oldest lines may have been rotated away, so the start is worked out from the end: with 100
  // sent and 40 kept, the first must be 60. From there the numbers must run on without a gap
  // across both files.
  const int first = sent - static_cast<int>(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], Line(first + static_cast<int>(i))) << i;
}

// A collector that refuses or errors loses nothing below the cap and, above it, only the oldest, counted in
// one log line; it is tried again after 1 s, then 2 s, and the lines arrive in the order they were sent.
TEST_F(AnalyticsSinksTest, AFailingCollectorKeepsTheNewestThousandAndRetriesWithBackoff) {
  struct Case {
    const char* name;
    nettest::ScriptedReply failure;
    int events;
  };
  const Case cases[] = {
      {"refused, at the cap", {""}, 1000},
      {"server error, at the cap", {nettest::HttpReply(500, "oops")}, 1000},
      {"refused, past the cap", {""}, 1250},
      {"server error, past the cap", {nettest::HttpReply(500, "oops")}, 1250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Logger::ClearCapture();
    // The first two posts fail, then come enough successes for all the batches that the kept lines
    // are split into.
    std::vector<nettest::ScriptedReply> replies{c.failure, c.failure};
    for (int i = 0; i < 20; ++i) replies.push_back({nettest::HttpReply(200, "{}")});
    nettest::LoopbackServer server(replies);
    CollectorSink sink(server.Url("/collect"));
    for (int i = 0; i < 10; ++i) sink.Append(Line(i));
    // Seconds on the test's own clock, which only moves when the test adds to it, so the waits are
    // checked without sleeping.
    double now = 0;
    sink.Pump(now);
    ASSERT_TRUE(PostAnswered(sink));
    EXPECT_EQ(sink.Queued(), 10u) << "a failed batch is kept";
    sink.Pump(now += 0.9);
    EXPECT_FALSE(sink.Posting()) << "the first retry waits 1 s";
    // 0.9 + 0.1 reaches the full second, so the retry must start now.
    sink.Pump(now += 0.1);
    ASSERT_TRUE(sink.Posting());
    // The rest arrive while that batch is on its way; it fails too.
    for (int i = 10; i < c.events; ++i) sink.Append(Line(i));
    ASSERT_TRUE(PostAnswered(sink));
    // The cap has to hold although a batch was on its way while the queue overflowed: once it has
    // failed, its lines count with the rest.
    const size_t kept = static_cast<size_t>(std::min(c.events, 1000));
    EXPECT_EQ(sink.Queued(), kept);
    sink.Pump(now += 1.9);
    EXPECT_FALSE(sink.Posting()) << "the second retry waits 2 s";
    // Only the first attempt and one retry have reached the server, so nothing was posted during
    // the waits.
    EXPECT_EQ(server.Requests().size(), 2u);
    // The first step completes the 2 s wait. Each later step is only 0.1 s and must still post at
    // once, so a success has to end the backoff.
    while (sink.Queued() > 0) {
      sink.Pump(now += 0.1);
      ASSERT_TRUE(sink.Posting());
      ASSERT_TRUE(PostAnswered(sink));
    }

    const auto requests = server.Requests();
    std::vector<std::string> delivered;
    // Skips the two failed requests, whose lines are sent again in the later ones.
    for (size_t r = 2; r < requests.size(); ++r) {
      EXPECT_EQ(requests[r].head.rfind("POST /collect HTTP/1.1", 0), 0u);
      for (const auto& l : LinesOf(requests[r].body)) delivered.push_back(l);
    }
    ASSERT_EQ(delivered.size(), kept);
    // 1250 - 1000 = 250 is both the first line that should arrive and the number dropped; at the
    // cap it is 0.
    const int first = c.events - static_cast<int>(kept);
    for (size_t i = 0; i < kept; ++i) ASSERT_EQ(delivered[i], Line(first + static_cast<int>(i))) << i;
    int dropLines = 0;
    for (const auto& l : Logger::Captured()) {
      if (l.find("dropped") == std::string::npos) continue;
      ++dropLines;
      EXPECT_NE(l.find("dropped the oldest " + std::to_string(first)), std::string::npos) << l;
      EXPECT_EQ(l.find(server.Url()), std::string::npos) << "the collector URL stays out of the log";
    }
    // However many lines were dropped, one message gives the total, and with nothing dropped there
    // must be none.
    EXPECT_EQ(dropLines, first > 0 ? 1 : 0);
  }
}

}  // namespace
}  // namespace wobble
