#include "platform/store_faults.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace wobble::storetest {
namespace {

void Run(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << file;
  sqlite3_busy_timeout(db, 2000);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

}  // namespace

void RefuseWritesOf(const std::filesystem::path& file, const std::string& key) {
  // Keys here are the game's own, free of quotes.
  Run(file, "CREATE TRIGGER refuse_write BEFORE INSERT ON prefs WHEN NEW.key = '" + key +
                "' BEGIN SELECT RAISE(ABORT, 'write refused by the test'); END");
}

void AllowAllWrites(const std::filesystem::path& file) {
  Run(file, "DROP TRIGGER IF EXISTS refuse_write");
}

}  // namespace wobble::storetest
