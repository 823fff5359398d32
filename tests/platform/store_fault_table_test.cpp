// The preference store's open and save failures, one row each, on a disk that fails chosen calls.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/logger.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/store_faults.hpp"

namespace wobble {
namespace {
namespace fs = std::filesystem;
using storetest::DiskFault;

// What lies at the store's path before the run under test: nothing, a store with TotalCoins 1250
// and UserName Ann, or 5000 bytes that are no database.
enum class Before { kNoFile, kStore, kGarbage };

// One row of the table: the first fields set the scene, and those from earlierValuesRead on are
// the expected outcome.
struct FaultCase {
  const char* name;
  Before before;
  DiskFault fault;
  bool faultAtOpen;        // else the fault starts after the store opened
  bool locked;             // another connection holds the write lock
  bool earlierValuesRead;  // this run reads what the file held
  bool changesReachFile;   // once the fault clears, every change of this run lands
  bool movedAside;
  const char* logged;  // the one line logged, in part
};

// gtest prints a parameter through this operator; without it a failing row would show as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const FaultCase& c) {
  return os << c.name;
}

// The two recovery flags vary separately. A store that was read-only when opened still reads 1250
// but never lands its changes, even after the fault clears, while a locked or full one catches up.
// The garbage file loses its old content yet takes new writes.
const FaultCase kCases[] = {
    {"SharedIndexIoErrorAtStart", Before::kStore, DiskFault::kSharedIndexIoError, true, false, true, true,
     false, "cannot write to"},
    {"ReadOnlyFolder", Before::kStore, DiskFault::kReadOnlyFolder, true, false, true, false, false,
     "folder of"},
    {"ReadOnlyFolderWithoutAStore", Before::kNoFile, DiskFault::kReadOnlyFolder, true, false, false, false,
     false, "folder of"},
    {"ReadOnlyFolderAndFile", Before::kStore, DiskFault::kReadOnlyFolderAndFile, true, false, true, false,
     false, "folder of"},
    {"ReadOnlyFile", Before::kStore, DiskFault::kReadOnlyFile, true, false, true, false, false, "the file"},
    {"LockedByAnotherConnection", Before::kStore, DiskFault::kNone, true, true, true, true, false,
     "database is locked"},
    {"DiskFullDuringAWrite", Before::kStore, DiskFault::kDiskFull, false, false, true, true, false,
     "database or disk is full"},
    {"NotADatabase", Before::kGarbage, DiskFault::kNone, true, false, false, true, true, "moved it to"},
};

class StoreFaultTable : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    // Characters a file URI gives a meaning to, since a read-only store is opened through one.
    dir_ = fs::path(::testing::TempDir()) /
           ("wobble store faults #1%?&=-" + std::to_string(getpid()) + "-" + GetParam().name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "prefs.db";
  }
  void TearDown() override {
    // Still set only if the test stopped while the lock was held; the connection is closed before
    // its file is deleted.
    if (blocker_) sqlite3_close(blocker_);
    fs::remove_all(dir_);
    Logger::SetEcho(true);
  }

  // Needs the prefs table, so a store must have been created first. BEGIN IMMEDIATE takes the
  // write lock at once, and the row for Other stays uncommitted so that its absence can be checked
  // at the end.
  void HoldTheWriteLock() {
    ASSERT_EQ(sqlite3_open(file_.c_str(), &blocker_), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(blocker_, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES('Other', 'int', 1)",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
  }
  void ReleaseTheWriteLock() {
    sqlite3_exec(blocker_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker_);
    blocker_ = nullptr;
  }

  std::vector<fs::path> Asides() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
  fs::path file_;
  sqlite3* blocker_ = nullptr;
};

TEST_P(StoreFaultTable, KeepsWhatItCanAndLogsOneLine) {
  const FaultCase& c = GetParam();
  if (c.before == Before::kStore) {
    // This store closes with the block, before the faulty disk exists, so preparing the file
    // cannot fail by the row's fault.
    PreferenceStore store(file_);
    store.SetInt("TotalCoins", 1250);
    store.SetString("UserName", "Ann");
  } else if (c.before == Before::kGarbage) {
    std::ofstream(file_, std::ios::binary) << std::string(5000, '\x5a');
  }
  // Declared before the stores below, so it is destroyed after them.
  storetest::FaultyDisk disk;
  if (c.faultAtOpen) disk.Set(c.fault);
  if (c.locked) HoldTheWriteLock();
  Logger::ClearCapture();
  {
    PreferenceStore store(file_);
    EXPECT_EQ(store.GetInt("TotalCoins", 0), c.earlierValuesRead ? 1250 : 0);
    EXPECT_EQ(store.GetString("UserName", "YOU"), c.earlierValuesRead ? "Ann" : "YOU");
    // Where a row's fault starts only after opening, it starts here, once the earlier values have
    // been read.
    disk.Set(c.fault);

    // One single write, a group of two and twenty more to one key: 23 changes that, when refused,
    // may still log only one line.
    store.SetInt("TotalCoins", 1300);
    store.BeginTransaction();
    store.SetInt("TotalCrowns", 19);
    store.SetInt("TotalXp", 40);
    const bool committed = store.CommitTransaction();
    for (int i = 0; i < 20; ++i) store.SetInt("Counter", i);
    // The garbage row has neither fault nor lock by now, since its file was replaced on opening,
    // so its writes succeed directly.
    const bool refused = c.fault != DiskFault::kNone || c.locked;
    EXPECT_EQ(committed, !refused) << "a group is reported saved only when the file holds it";
    EXPECT_EQ(store.PendingWrites() > 0, refused);
    EXPECT_EQ(store.GetInt("TotalCoins", 0), 1300) << "this run reads its own changes";
    EXPECT_EQ(store.GetInt("TotalCrowns", 0), 19);
    EXPECT_EQ(store.GetInt("Counter", -1), 19);
    // SQLite's busy handler sleeps between tries, so a count of 0 shows that a locked store gives
    // up at once and does not stall its caller.
    EXPECT_EQ(disk.Sleeps(), 0) << "a write waited on the lock";

    const auto lines = Logger::Captured();
    ASSERT_EQ(lines.size(), 1u) << "one line for the fault, however many writes it refuses";
    EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(file_.string()), std::string::npos) << lines[0];

    disk.Set(DiskFault::kNone);
    if (c.locked) ReleaseTheWriteLock();
    // Tries the refused changes again. In the garbage row nothing is pending, and the call still
    // reports success.
    EXPECT_EQ(store.SavePending(), c.changesReachFile);
  }
  EXPECT_EQ(Logger::Captured().size(), 1u) << "nothing more once the fault cleared";
  EXPECT_EQ(Asides().size(), c.movedAside ? 1u : 0u);

  // The first store may answer from memory, so a new one shows what the file holds. TotalCoins is
  // 1300 if the changes landed, 1250 if only the old store survived, and 0 where there was no
  // store and none could be made.
  PreferenceStore reopened(file_);
  const bool kept = c.changesReachFile;
  EXPECT_EQ(reopened.GetInt("TotalCoins", 0), kept ? 1300 : (c.earlierValuesRead ? 1250 : 0));
  EXPECT_EQ(reopened.GetInt("TotalCrowns", 0), kept ? 19 : 0);
  EXPECT_EQ(reopened.GetInt("TotalXp", 0), kept ? 40 : 0);
  EXPECT_EQ(reopened.GetInt("Counter", -1), kept ? 19 : -1);
  EXPECT_EQ(reopened.GetString("UserName", "YOU"), c.earlierValuesRead ? "Ann" : "YOU");
  EXPECT_FALSE(reopened.HasKey("Other")) << "the other connection's write was rolled back";
}

// Row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Faults, StoreFaultTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
