#pragma once
// The persistent key store behind everything the game remembers between launches: text keys mapped to
// an int, a float or a string. Backed by SQLite; every Set is in the file when it returns (it outlives
// a killed process), except inside a transaction, whose writes land together when it commits. No call
// ever waits on the disk's lock: a write the file refuses (another process holding it, a full disk) is
// kept, read back by this run, and saved again at the next write or SavePending.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace wobble {

class PreferenceStore {
 public:
  // Opens or creates the store file. Only a file SQLite reports as not a database or corrupt is renamed
  // aside ("<name>.corrupt-<timestamp>") and a fresh store used. A read-only file or folder gives its
  // values and keeps changes in memory; any other failure keeps the file, reads what it can and keeps
  // trying to write, unless what it could read misses the file's latest writes (a log left by a killed
  // run that cannot be read): then changes stay in memory too. A store that cannot be created at all
  // keeps values in memory only. Each case logs one line and never throws.
  explicit PreferenceStore(const std::filesystem::path& path);
  // A store that lives in memory only.
  PreferenceStore();
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // A key remembers the type it was last written with; reading it as another type gives the default.
  int GetInt(std::string_view key, int defaultValue) const;
  float GetFloat(std::string_view key, float defaultValue) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);  // NaN is refused with a log line
  void SetString(std::string_view key, std::string_view value);
  // True for a key written with any type.
  bool HasKey(std::string_view key) const;

  // The writes between these two calls reach the file together or not at all: when one of them cannot be
  // saved, the others are rolled back too (all keep their values for this run and are saved again
  // together, like any failed save). Nested pairs join the outermost. Commit is false when the group
  // is not in the file.
  void BeginTransaction();
  bool CommitTransaction();

  // Folds the write-ahead log into the store file, so the file alone holds every value (done on quit).
  void Flush();

  // Tries the file again with every change it refused; true when it now holds them all.
  bool SavePending();
  // Changes kept in memory that the file does not hold yet (always 0 for a memory-only store).
  size_t PendingWrites() const;

  // False when changes cannot reach a file: memory only, or a read-only file or folder.
  bool IsPersistent() const;
  // The file in use (also a read-only one); empty when memory-only.
  std::filesystem::path Path() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The process-wide store at Paths::UserDataDir()/prefs.db, opened on first use.
namespace Prefs {
int GetInt(std::string_view key, int defaultValue);
float GetFloat(std::string_view key, float defaultValue);
std::string GetString(std::string_view key, std::string_view defaultValue);
void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
bool HasKey(std::string_view key);

// A transaction on the process-wide store for the life of the object (see BeginTransaction).
class Transaction {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
};

// Flushes the store if one is open; an App asked to quit calls it.
void Flush();
// Closes the current store; the next call opens `path`, or the default file when `path` is empty.
void Reset(const std::filesystem::path& path = {});
// Replaces the current store with an empty memory-only one.
void UseMemoryOnly();
}  // namespace Prefs

}  // namespace wobble
