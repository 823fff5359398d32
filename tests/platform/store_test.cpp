#include "platform/store/preference_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/store_faults.hpp"

namespace wobble {
namespace {
namespace fs = std::filesystem;

using Value = std::variant<int, float, std::string>;

void Write(PreferenceStore& store, const std::string& key, const Value& v) {
  if (const int* i = std::get_if<int>(&v))
    store.SetInt(key, *i);
  else if (const float* f = std::get_if<float>(&v))
    store.SetFloat(key, *f);
  else
    store.SetString(key, std::get<std::string>(v));
}

// Reads with the type of the default.
Value Read(const PreferenceStore& store, const std::string& key, const Value& defaultValue) {
  if (const int* i = std::get_if<int>(&defaultValue)) return store.GetInt(key, *i);
  if (const float* f = std::get_if<float>(&defaultValue)) return store.GetFloat(key, *f);
  return store.GetString(key, std::get<std::string>(defaultValue));
}

struct Entry {
  std::string key;
  Value value;
};
const std::vector<Entry> kWrites = {
    {"TotalCoins", 1250},
    {"Negative", -42},
    {"IntMax", INT_MAX},
    {"IntMin", INT_MIN},
    {"GraphicsQualityValue", 0.1f},
    {"Huge", 3.0e38f},
    {"UserName", std::string("Zo\xc3\xab \xf0\x9f\x8e\x89")},
    {"Empty", std::string()},
    {"Key'); DROP TABLE prefs; --", std::string("x'); DELETE FROM prefs; --")},
};

struct ReadCase {
  std::string key;
  Value defaultValue;
  Value expected;
};
const std::vector<ReadCase> kReads = {
    {"TotalCoins", 0, 1250},
    {"Negative", 0, -42},
    {"IntMax", 0, INT_MAX},
    {"IntMin", 0, INT_MIN},
    {"GraphicsQualityValue", 0.5f, 0.1f},
    {"Huge", 0.f, 3.0e38f},
    {"UserName", std::string("YOU"), std::string("Zo\xc3\xab \xf0\x9f\x8e\x89")},
    {"Key'); DROP TABLE prefs; --", std::string(), std::string("x'); DELETE FROM prefs; --")},
    // An empty string is a value, not an absence.
    {"Empty", std::string("YOU"), std::string()},
    // Absent keys give the reader's own default.
    {"DailyRewardDay", 1, 1},
    {"GraphicsQuality", 0.5f, 0.5f},
    {"DailyRewardTime", std::string("now"), std::string("now")},
    {"totalcoins", 7, 7},
    // A key read as another type than it was written gives the default.
    {"TotalCoins", 0.5f, 0.5f},
    {"TotalCoins", std::string("none"), std::string("none")},
    {"GraphicsQualityValue", 3, 3},
    {"UserName", 9, 9},
    {"Empty", 2.5f, 2.5f},
};

void ExpectReads(const PreferenceStore& store) {
  for (const auto& c : kReads) {
    SCOPED_TRACE("key \"" + c.key + "\" read as type " + std::to_string(c.defaultValue.index()));
    EXPECT_EQ(Read(store, c.key, c.defaultValue), c.expected);
  }
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
    dir_ = fs::path(::testing::TempDir()) / ("wobble-store-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "prefs.db";
  }
  void TearDown() override {
    fs::remove_all(dir_);
    Logger::SetEcho(true);
  }

  // Files in the test folder whose names start with the given prefix.
  std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(PreferenceStoreTest, ReadsGiveTheWrittenValueOrTheDefault) {
  {
    PreferenceStore store(file_);
    ASSERT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.Path(), file_);
    for (const auto& w : kWrites) Write(store, w.key, w.value);
    SCOPED_TRACE("while open");
    ExpectReads(store);
  }
  {
    PreferenceStore reopened(file_);
    SCOPED_TRACE("after reopening");
    ExpectReads(reopened);
  }
  PreferenceStore memory;
  EXPECT_FALSE(memory.IsPersistent());
  for (const auto& w : kWrites) Write(memory, w.key, w.value);
  SCOPED_TRACE("memory only");
  ExpectReads(memory);
  EXPECT_TRUE(Logger::Captured().empty());
}

TEST_F(PreferenceStoreTest, HasKeyForEveryTypeAndOnlyForWrittenKeys) {
  PreferenceStore store(file_);
  EXPECT_FALSE(store.HasKey("LevelAbTested"));
  store.SetInt("LevelAbTested", 0);
  store.SetFloat("GraphicsQualityValue", 0.f);
  store.SetString("UserName", "");
  for (const char* key : {"LevelAbTested", "GraphicsQualityValue", "UserName"})
    EXPECT_TRUE(store.HasKey(key)) << key;
  EXPECT_FALSE(store.HasKey("levelabtested"));
  EXPECT_FALSE(store.HasKey("LevelAbTested "));
  EXPECT_FALSE(store.HasKey(""));
}

TEST_F(PreferenceStoreTest, AKeyTakesTheTypeAndValueOfItsLastWrite) {
  {
    PreferenceStore store(file_);
    store.SetFloat("Mixed", 1.5f);
    store.SetInt("Mixed", 7);
    EXPECT_EQ(store.GetInt("Mixed", 0), 7);
    EXPECT_EQ(store.GetFloat("Mixed", -1.f), -1.f);
    store.SetString("Mixed", "seven");
    store.SetInt("TotalCoins", 10);
    store.SetInt("TotalCoins", store.GetInt("TotalCoins", 0) + 5);
  }
  PreferenceStore reopened(file_);
  EXPECT_EQ(reopened.GetString("Mixed", ""), "seven");
  EXPECT_EQ(reopened.GetInt("Mixed", -1), -1);
  EXPECT_EQ(reopened.GetFloat("Mixed", -1.f), -1.f);
  EXPECT_EQ(reopened.GetInt("TotalCoins", 0), 15);
}

TEST_F(PreferenceStoreTest, NanIsRefusedAndTheKeyKeepsItsValue) {
  PreferenceStore store(file_);
  store.SetFloat("GraphicsQualityValue", 0.25f);
  store.SetFloat("GraphicsQualityValue", std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(store.GetFloat("GraphicsQualityValue", 0.5f), 0.25f);
  EXPECT_EQ(Logger::Captured().size(), 1u);
  EXPECT_TRUE(Logger::CapturedContains("GraphicsQualityValue"));
}

// What the file holds as a later start would see it, read without folding the log into the file (as
// closing the last writing connection would), and SQLite's verdict on it.
struct FileRows {
  std::map<std::string, std::string> values;
  std::string integrity;
};
FileRows ReadRows(const fs::path& file) {
  FileRows out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    auto collect = [](void* rows, int, char** values, char**) {
      static_cast<FileRows*>(rows)->values[values[0] ? values[0] : ""] = values[1] ? values[1] : "";
      return 0;
    };
    sqlite3_exec(db, "SELECT key, value FROM prefs", collect, &out, nullptr);
    auto verdict = [](void* rows, int, char** values, char**) {
      static_cast<FileRows*>(rows)->integrity += values[0] ? values[0] : "";
      return 0;
    };
    sqlite3_exec(db, "PRAGMA integrity_check", verdict, &out, nullptr);
  }
  sqlite3_close(db);
  return out;
}

// Children write 1,000 numbered writes between them and report each once it returned; 50 of them are
// killed without warning at seeded moments, each next child going on from the last reported write. A
// write is a plain Set and a group of three.
TEST_F(PreferenceStoreTest, NoReportedWriteIsLostToFiftySigkills) {
  constexpr int kWrites = 1000;
  constexpr int kKills = 50;
  std::mt19937 random(20);
  std::vector<int> killAfter(kKills);
  for (int& k : killAfter) k = std::uniform_int_distribution<int>(0, kWrites - 1)(random);
  std::sort(killAfter.begin(), killAfter.end());
  killAfter.back() = kWrites - 1;  // the last child is killed once all 1,000 were reported

  int next = 0;  // the first write the next child makes
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round) + " after write " + std::to_string(killAfter[round]));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      PreferenceStore store(file_);
      if (!store.IsPersistent()) _exit(3);
      for (int32_t i = next;; ++i) {
        const std::string n = std::to_string(i);
        store.SetInt("Skins" + n, i);
        store.BeginTransaction();
        store.SetString("Name" + n, "player " + n);
        store.SetInt("TotalCoins", i);
        store.SetInt("TotalXp", 2 * i);
        if (!store.CommitTransaction() || store.PendingWrites() > 0) _exit(5);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
    }
    close(fds[1]);
    std::vector<int32_t> reported;
    int32_t i = -1;
    while ((reported.empty() || reported.back() < killAfter[round]) && read(fds[0], &i, sizeof i) == sizeof i)
      reported.push_back(i);
    // Lands anywhere in the writes that follow, not only just after a report.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400)(random));
    while (std::chrono::steady_clock::now() < until) {
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    while (read(fds[0], &i, sizeof i) == sizeof i) reported.push_back(i);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child stopped by itself: " << status;
    ASSERT_FALSE(reported.empty());

    const FileRows rows = ReadRows(file_);
    ASSERT_EQ(rows.integrity, "ok");
    auto value = [&](const std::string& key) {
      auto it = rows.values.find(key);
      return it == rows.values.end() ? std::string("absent") : it->second;
    };
    for (int32_t r = 0; r <= reported.back(); ++r) {
      const std::string n = std::to_string(r);
      ASSERT_EQ(value("Skins" + n), n) << "write " << r << " was lost";
      ASSERT_EQ(value("Name" + n), "player " + n) << "write " << r << " was lost";
    }
    // The group may hold one write that was done but not yet reported, and lands whole or not at all.
    const int coins = std::stoi(value("TotalCoins"));
    EXPECT_GE(coins, reported.back());
    EXPECT_LE(coins, reported.back() + 1);
    EXPECT_EQ(value("TotalXp"), std::to_string(2 * coins));
    EXPECT_EQ(value("Name" + std::to_string(coins)), "player " + std::to_string(coins));
    next = reported.back() + 1;
  }
  ASSERT_GE(next, kWrites);

  Logger::ClearCapture();
  PreferenceStore reopened(file_);
  EXPECT_TRUE(reopened.IsPersistent());
  EXPECT_TRUE(Logger::Captured().empty()) << Logger::Captured()[0];
  for (int32_t r = 0; r < kWrites; ++r)
    ASSERT_EQ(reopened.GetString("Name" + std::to_string(r), ""), "player " + std::to_string(r));
}

TEST_F(PreferenceStoreTest, AnUnreadableFileIsMovedAsideAndAFreshStoreUsed) {
  // A real store with enough rows to span many pages, to be cut short below.
  {
    PreferenceStore store(file_);
    for (int k = 0; k < 2000; ++k) store.SetString("Key" + std::to_string(k), std::string(100, 'x'));
  }
  const auto full = fs::file_size(file_);
  ASSERT_GT(full, 100000u);
  std::ifstream in(file_, std::ios::binary);
  const std::string database((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"garbage", std::string(5000, '\x5a')},
      {"text", "TotalCoins=1250\nUserName=YOU\n"},
      {"truncated mid-way", database.substr(0, database.size() / 2)},
      {"truncated in the header", database.substr(0, 60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(file_, std::ios::binary) << c.bytes;
    Logger::ClearCapture();
    {
      PreferenceStore store(file_);
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_FALSE(store.HasKey("Key1"));
      store.SetInt("TotalCoins", 3);
    }
    const auto asides = FilesStartingWith("prefs.db.corrupt-");
    ASSERT_EQ(asides.size(), 1u);
    std::ifstream aside(asides[0], std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>()),
              c.bytes);
    const auto lines = Logger::Captured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(asides[0].string()), std::string::npos) << lines[0];

    PreferenceStore fresh(file_);
    EXPECT_EQ(fresh.GetInt("TotalCoins", 0), 3);
    EXPECT_EQ(Logger::Captured().size(), 1u);
  }
}

TEST_F(PreferenceStoreTest, AStoreThatCannotBeCreatedKeepsValuesInMemory) {
  std::ofstream(dir_ / "plain-file") << "not a folder";
  fs::create_directories(dir_ / "folder" / "prefs.db");
  struct Case {
    const char* name;
    fs::path path;
  };
  const Case cases[] = {
      {"inside a regular file", dir_ / "plain-file" / "prefs.db"},
      {"a folder in the way", dir_ / "folder" / "prefs.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Logger::ClearCapture();
    PreferenceStore store(c.path);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.Path().empty());
    store.SetInt("TotalCrowns", 20);
    store.SetString("UserName", "Ann");
    EXPECT_EQ(store.GetInt("TotalCrowns", 0), 20);
    EXPECT_EQ(store.GetString("UserName", "YOU"), "Ann");
    const auto lines = Logger::Captured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("memory only"), std::string::npos) << lines[0];
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder" / "prefs.db"));
}

TEST_F(PreferenceStoreTest, ATransactionsWritesReachTheFileTogetherOrNotAtAll) {
  {
    PreferenceStore store(file_);
    ASSERT_TRUE(store.IsPersistent());
    storetest::RefuseWritesOf(file_, "TotalCrowns");
    store.BeginTransaction();
    store.SetInt("LevelAbTested", 1);
    store.SetInt("TotalCrowns", 20);
    store.SetString("UserName", "Ann");
    EXPECT_FALSE(store.CommitTransaction());
    EXPECT_TRUE(Logger::CapturedContains("rolled back")) << "one line says the group was not saved";
    EXPECT_EQ(store.GetInt("TotalCrowns", 0), 20) << "this run still reads what it wrote";
    EXPECT_EQ(store.GetInt("LevelAbTested", 0), 1);
  }
  {
    PreferenceStore reopened(file_);
    for (const char* key : {"LevelAbTested", "TotalCrowns", "UserName"})
      EXPECT_FALSE(reopened.HasKey(key)) << key << " was saved without the refused write";
    storetest::AllowAllWrites(file_);
    reopened.BeginTransaction();
    reopened.SetInt("LevelAbTested", 1);
    reopened.BeginTransaction();  // an inner group joins the outer one
    reopened.SetInt("TotalCrowns", 20);
    EXPECT_TRUE(reopened.CommitTransaction());
    EXPECT_TRUE(reopened.CommitTransaction());
  }
  PreferenceStore again(file_);
  EXPECT_EQ(again.GetInt("LevelAbTested", 0), 1);
  EXPECT_EQ(again.GetInt("TotalCrowns", 0), 20);
}

// A refused write waits for the next one that goes through; each new cause of refusal is one line.
TEST_F(PreferenceStoreTest, RefusedWritesLandWithTheNextAndEachCauseIsLoggedOnce) {
  storetest::FaultyDisk disk;  // under the store, which keeps the file layer it opened with
  PreferenceStore store(file_);
  disk.Set(storetest::DiskFault::kDiskFull);
  store.SetInt("TotalCoins", 10);
  store.SetInt("TotalCoins", 11);
  EXPECT_EQ(Logger::Captured().size(), 1u);
  disk.Set(storetest::DiskFault::kNone);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.SetInt("TotalCrowns", 3);
  store.SetInt("TotalXp", 7);
  EXPECT_EQ(store.PendingWrites(), 3u);
  EXPECT_EQ(Logger::Captured().size(), 2u) << "the lock is a new cause";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  store.SetString("UserName", "Bo");
  EXPECT_EQ(store.PendingWrites(), 0u) << "the next write carries the refused ones";
  disk.Set(storetest::DiskFault::kDiskFull);
  store.SetInt("TotalXp", 8);
  EXPECT_EQ(Logger::Captured().size(), 3u) << "a cause seen before a save went through is new again";
  disk.Set(storetest::DiskFault::kNone);
  EXPECT_TRUE(store.SavePending());
  EXPECT_EQ(disk.Sleeps(), 0);

  PreferenceStore reopened(file_);
  EXPECT_EQ(reopened.GetInt("TotalCoins", 0), 11);
  EXPECT_EQ(reopened.GetInt("TotalCrowns", 0), 3);
  EXPECT_EQ(reopened.GetInt("TotalXp", 0), 8);
  EXPECT_EQ(reopened.GetString("UserName", ""), "Bo");
}

TEST_F(PreferenceStoreTest, TheFramesSaveWhatTheFileRefusedOnceItTakesWritesAgain) {
  storetest::FaultyDisk disk;
  App app;
  Prefs::Reset(file_);
  Prefs::SetInt("TotalCoins", 1000);
  disk.Set(storetest::DiskFault::kDiskFull);
  Prefs::SetInt("TotalCoins", 1250);
  disk.Set(storetest::DiskFault::kNone);
  auto inTheFile = [&] { return PreferenceStore(file_).GetInt("TotalCoins", 0); };
  EXPECT_EQ(inTheFile(), 1000);
  for (int i = 0; i < 60; ++i) app.Step(1.f / 60);
  EXPECT_EQ(inTheFile(), 1250) << "no write came, yet a second of frames saved it";
  Prefs::Reset();
}

// Closing the window asks the App to quit; the values then stand in the store file itself, not only in
// the write-ahead log beside it (which a copy of the file alone, or a store tool, would miss).
TEST_F(PreferenceStoreTest, AQuitRequestFoldsPendingWritesIntoTheStoreFile) {
  App app;
  Prefs::Reset(file_);
  Prefs::SetInt("TotalCoins", 1250);
  Prefs::SetString("UserName", "Bo");
  const fs::path copy = dir_ / "copy.db";
  auto fileAlone = [&] {
    fs::copy_file(file_, copy, fs::copy_options::overwrite_existing);
    return std::make_unique<PreferenceStore>(copy);
  };
  ASSERT_EQ(fileAlone()->GetInt("TotalCoins", 0), 0) << "the writes wait in the log";

  app.Quit();
  EXPECT_TRUE(app.quitRequested());
  const auto flushed = fileAlone();
  EXPECT_EQ(flushed->GetInt("TotalCoins", 0), 1250);
  EXPECT_EQ(flushed->GetString("UserName", ""), "Bo");
  EXPECT_EQ(fs::file_size(fs::path(file_.string() + "-wal")), 0u);
  Prefs::SetInt("TotalCoins", 1300);  // the store stays open until the process ends
  EXPECT_EQ(Prefs::GetInt("TotalCoins", 0), 1300);
  Prefs::Reset();
}

// A save big enough to pass the mark at which the log is folded in on a worker, made by the close or by
// the fold on quit themselves: the worker it starts must be done before the connection and the store go.
TEST_F(PreferenceStoreTest, ASaveMadeByTheCloseOrTheFoldThatStartsAWorkerEndsCleanly) {
  const std::string big(100000, 'w');  // 60 of them are about 1,500 pages of log
  storetest::FaultyDisk disk;
  // The changes a full disk refused, saved at once by the close or the fold once it has room again.
  auto refusedThenCleared = [&](PreferenceStore& store) {
    disk.Set(storetest::DiskFault::kDiskFull);
    for (int k = 0; k < 60; ++k) store.SetString("Big" + std::to_string(k), big);
    disk.Set(storetest::DiskFault::kNone);
    Logger::ClearCapture();
  };
  {
    PreferenceStore store(file_);
    refusedThenCleared(store);
  }
  EXPECT_TRUE(Logger::Captured().empty()) << Logger::Captured()[0];
  EXPECT_EQ(PreferenceStore(file_).GetString("Big59", ""), big);

  fs::remove_all(dir_);
  fs::create_directories(dir_);
  PreferenceStore store(file_);
  refusedThenCleared(store);
  store.Flush();
  EXPECT_EQ(store.PendingWrites(), 0u);
  EXPECT_TRUE(Logger::Captured().empty()) << Logger::Captured()[0];
  EXPECT_EQ(fs::file_size(fs::path(file_.string() + "-wal")), 0u) << "the fold left the log";
}

// A killed run leaves its last writes in the log beside the file. When that log cannot be read at the
// next start, the values this run sees are older than the file's, and counters built on them must not be
// written over the real ones once the disk takes writes again.
TEST_F(PreferenceStoreTest, ChangesBuiltOnALogThatCouldNotBeReadNeverReplaceIt) {
  {
    PreferenceStore first(file_);
    first.SetInt("TotalCoins", 1000);
  }
  PreferenceStore killed(file_);  // left open: its log stays as a killed process leaves it
  killed.SetInt("TotalCoins", 1250);
  killed.SetString("UserName", "Ann");
  storetest::FaultyDisk disk;
  disk.Set(storetest::DiskFault::kSharedIndexIoError);
  Logger::ClearCapture();
  {
    PreferenceStore store(file_);
    store.SetInt("TotalCoins", store.GetInt("TotalCoins", 0) + 50);
    EXPECT_EQ(store.GetInt("TotalCoins", 0), 1050) << "the file alone is read";
    disk.Set(storetest::DiskFault::kNone);
    store.SavePending();
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("TotalCoins", 0), 1050) << "this run still reads its own change";
    const auto lines = Logger::Captured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("kept in memory only"), std::string::npos) << lines[0];
  }
  PreferenceStore reopened(file_);
  EXPECT_EQ(reopened.GetInt("TotalCoins", 0), 1250);
  EXPECT_EQ(reopened.GetString("UserName", ""), "Ann");
}

// A process short of memory may get no thread for folding the log in; the write that asked for one is
// done all the same.
TEST_F(PreferenceStoreTest, AWriteIsDoneWhenNoWorkerCanBeStarted) {
  {
    PreferenceStore store(file_);
    store.SetInt("TotalCoins", 0);
  }
  // A reader elsewhere keeps the log from starting over, so it stays past the worker's mark.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
  // Each step in a child of its own: a thread this process made would leave a stack to reuse.
  auto inChild = [](auto step) {
    const pid_t child = fork();
    if (child == 0) {
      int code = 6;  // an exception thrown through the store
      try {
        code = step();
      } catch (...) {
      }
      _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  };
  const int filled = inChild([&] {
    PreferenceStore store(file_);
    for (int k = 0; k < 60; ++k) store.SetString("Big" + std::to_string(k), std::string(100000, 'w'));
    return store.PendingWrites() == 0 ? 0 : 4;
  });
  ASSERT_TRUE(WIFEXITED(filled) && WEXITSTATUS(filled) == 0) << filled;
  const int status = inChild([&] {
    PreferenceStore store(file_);
    // Too little address space left for a thread's stack, enough for a small write.
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t room = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (1 << 20);
    const rlimit limit{room, room};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    store.SetInt("TotalCoins", 1250);
    return store.PendingWrites() == 0 ? 0 : 4;
  });
  sqlite3_close(reader);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(PreferenceStore(file_).GetInt("TotalCoins", 0), 1250);
}

TEST_F(PreferenceStoreTest, TheDefaultStoreOpensLazilyAndCanBeRedirected) {
  const fs::path previousDataDir = Paths::UserDataDir();
  Paths::SetUserDataDir(dir_ / "data");
  Prefs::Reset();
  Prefs::SetInt("TotalXp", 120);
  EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.db"));

  const fs::path other = dir_ / "other.db";
  Prefs::Reset(other);
  EXPECT_FALSE(Prefs::HasKey("TotalXp"));
  Prefs::SetFloat("GraphicsQualityValue", 0.75f);
  Prefs::SetString("UserName", "Bo");
  Prefs::Reset(other);
  EXPECT_EQ(Prefs::GetFloat("GraphicsQualityValue", 0.5f), 0.75f);
  EXPECT_EQ(Prefs::GetString("UserName", "YOU"), "Bo");

  Prefs::UseMemoryOnly();
  EXPECT_FALSE(Prefs::HasKey("UserName"));
  Prefs::SetInt("TotalCoins", 9);
  EXPECT_EQ(Prefs::GetInt("TotalCoins", 0), 9);

  Prefs::Reset();
  EXPECT_EQ(Prefs::GetInt("TotalXp", 0), 120);
  Paths::SetUserDataDir(previousDataDir);
  Prefs::Reset();
}

}  // namespace
}  // namespace wobble
