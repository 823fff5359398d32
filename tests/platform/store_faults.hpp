#pragma once
// Save failures on demand for the preference store's tests: a trigger in the store file refuses every
// write of one key, as a full disk or a broken file would refuse it; a faulty disk fails chosen calls
// of every SQLite connection in the process.
#include <filesystem>
#include <string>

namespace wobble::storetest {

// The store at `file` must exist (opened once); a store already open there sees the trigger at its next
// write.
void RefuseWritesOf(const std::filesystem::path& file, const std::string& key);
void AllowAllWrites(const std::filesystem::path& file);

enum class DiskFault {
  kNone,
  kSharedIndexIoError,  // the write-ahead log's shared index cannot grow, as on a full disk at start
  kReadOnlyFolder,      // no new file can be created or removed; existing ones stay writable
  kReadOnlyFile,        // store files open read-only
  kReadOnlyFolderAndFile,
  kDiskFull,  // every write to a file fails
};

// A disk that fails the calls of the chosen fault: the default SQLite file layer, wrapped, is made the
// default for as long as this object lives (one at a time).
class FaultyDisk {
 public:
  FaultyDisk();
  ~FaultyDisk();
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  void Set(DiskFault fault);
  // Waits SQLite made for a lock held elsewhere (its busy handler sleeps through the file layer).
  int Sleeps() const;
};

}  // namespace wobble::storetest
