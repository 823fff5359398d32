#include "platform/store/preference_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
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

// A child writes in a loop and reports each write once Set has returned; it is killed without warning.
TEST_F(PreferenceStoreTest, EveryReportedWriteSurvivesASigkill) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    PreferenceStore store(file_);
    if (!store.IsPersistent()) _exit(3);
    for (int32_t i = 0;; ++i) {
      const std::string n = std::to_string(i);
      store.SetInt("Skins" + n, i);
      store.SetString("Name" + n, "player " + n);
      store.SetInt("TotalCoins", i);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
    }
  }
  close(fds[1]);
  std::vector<int32_t> reported;
  int32_t i;
  while (reported.size() < 40 && read(fds[0], &i, sizeof i) == sizeof i) reported.push_back(i);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  while (read(fds[0], &i, sizeof i) == sizeof i) reported.push_back(i);
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child stopped by itself: " << status;
  ASSERT_GE(reported.size(), 40u);

  PreferenceStore reopened(file_);
  ASSERT_TRUE(reopened.IsPersistent());
  for (int32_t r : reported) {
    const std::string n = std::to_string(r);
    EXPECT_EQ(reopened.GetInt("Skins" + n, -1), r);
    EXPECT_EQ(reopened.GetString("Name" + n, ""), "player " + n);
  }
  // The counter may hold one write that was done but not yet reported.
  EXPECT_GE(reopened.GetInt("TotalCoins", -1), reported.back());
  EXPECT_LE(reopened.GetInt("TotalCoins", -1), reported.back() + 1);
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
