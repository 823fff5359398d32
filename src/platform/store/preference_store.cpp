#include "platform/store/preference_store.hpp"

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>

#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"

namespace wobble {
namespace fs = std::filesystem;

namespace {

// Index order matches the names written in the type column.
using Value = std::variant<int, float, std::string>;
constexpr const char* kTypeNames[] = {"int", "float", "string"};

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// What stands in the way of writing to a store file. Only a file SQLite itself calls damaged is
// moved aside; anything else keeps the file, since its content may be the player's whole progress.
enum class Fault { kNone, kDamaged, kReadOnlyFile, kReadOnlyFolder, kOther };

Fault Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
      return Fault::kNone;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return Fault::kDamaged;
    // The file, its write-ahead log or its shared index cannot be created or written: the folder
    // refuses new files.
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return Fault::kReadOnlyFolder;
    default:
      return Fault::kOther;
  }
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Renames the store and its write-ahead log out of the way; the shared-memory index is only a cache.
fs::path MoveAside(const fs::path& path, std::error_code& ec) {
  const std::string stamp = UtcStamp();
  fs::path aside = WithSuffix(path, ".corrupt-" + stamp);
  for (int n = 2; fs::exists(aside, ec) || fs::exists(WithSuffix(aside, "-wal"), ec); ++n)
    aside = WithSuffix(path, ".corrupt-" + stamp + "-" + std::to_string(n));
  ec.clear();
  if (fs::exists(path, ec)) fs::rename(path, aside, ec);
  if (ec) return {};
  std::error_code ignored;
  if (fs::exists(WithSuffix(path, "-wal"), ignored))
    fs::rename(WithSuffix(path, "-wal"), WithSuffix(aside, "-wal"), ignored);
  fs::remove(WithSuffix(path, "-shm"), ignored);
  return aside;
}

// Asked of SQLite's own file layer, which answers for the disk the store is on.
bool FolderWritable(const fs::path& file) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  int writable = 1;
  if (vfs && vfs->xAccess(vfs, folder.c_str(), SQLITE_ACCESS_READWRITE, &writable) != SQLITE_OK) return true;
  return writable != 0;
}

// A file URI for a read-only open; every byte SQLite could read as URI syntax is escaped.
std::string ReadOnlyUri(const fs::path& file, std::string_view query) {
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  uri += "?";
  uri += query;
  return uri;
}

// Loads every row into `into`; rows of an unknown type or a mismatched value are skipped.
int LoadRows(sqlite3* db, Cache& into, int& skipped) {
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &select, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
    if (!keyText || !typeText) {
      ++skipped;
      continue;
    }
    std::string key(keyText, sqlite3_column_bytes(select, 0));
    std::string_view type(typeText, sqlite3_column_bytes(select, 1));
    const int storage = sqlite3_column_type(select, 2);
    if (type == kTypeNames[0] && storage == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(select, 2);
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        ++skipped;
        continue;
      }
      into.insert_or_assign(std::move(key), Value(static_cast<int>(v)));
    } else if (type == kTypeNames[1] && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
      into.insert_or_assign(std::move(key), Value(static_cast<float>(sqlite3_column_double(select, 2))));
    } else if (type == kTypeNames[2] && storage == SQLITE_TEXT) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
      into.insert_or_assign(std::move(key),
                            Value(std::string(text ? text : "", sqlite3_column_bytes(select, 2))));
    } else {
      ++skipped;
    }
  }
  sqlite3_finalize(select);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

struct PreferenceStore::Impl {
  mutable std::mutex mutex;
  Cache cache;
  Cache dirty;            // written since the file last took them; empty for a memory-only store
  sqlite3* db = nullptr;  // set up for writing; null while the file refuses it
  sqlite3_stmt* upsert = nullptr;
  fs::path path;          // the file, also while it cannot be written
  bool readOnly = false;  // values came from the file; changes stay in memory
  int transactionDepth = 0;
  std::string failure;  // the cause of the failing saves, logged once until a save goes through

  // Folding the log into the file syncs the disk for milliseconds; a worker does it, so a write only
  // appends to the log.
  static constexpr int kCheckpointPages = 1000;
  std::thread checkpointer;
  std::atomic<bool> checkpointing{false};

  ~Impl() {
    if (checkpointer.joinable()) checkpointer.join();
    Save("could not save");
    // That save may have started a worker of its own; it must end before this object does.
    if (checkpointer.joinable()) checkpointer.join();
    if (!dirty.empty() && !readOnly)
      Logger::Warning("preference store: " + std::to_string(dirty.size()) + " changes never reached " +
                      path.string() + " (" + failure + ")");
    CloseDb();
  }

  void CloseDb() {
    sqlite3_finalize(upsert);
    upsert = nullptr;
    sqlite3_close(db);
    db = nullptr;
  }

  // Runs one statement to its end; `firstColumn` takes the first column of its first row.
  int Run(const char* sql, std::string* firstColumn = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && firstColumn) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      *firstColumn = text ? text : "";
    }
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  Fault Fail(int rc, std::string& reason) {
    reason = db ? sqlite3_errmsg(db) : "out of memory";
    CloseDb();
    return Classify(rc) == Fault::kNone ? Fault::kOther : Classify(rc);
  }

  // Opens `file` for writing. With `into`, its rows are loaded there.
  Fault SetUp(const fs::path& file, Cache* into, std::string& reason, int& skipped) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, reason);
    if (sqlite3_db_readonly(db, "main") == 1) {
      CloseDb();
      reason = "the file is read-only";
      return FolderWritable(file) ? Fault::kReadOnlyFile : Fault::kReadOnlyFolder;
    }
    // Another process holding the write lock must never hold up a frame: a refused write is kept
    // and tried again instead.
    sqlite3_busy_timeout(db, 0);
    // NORMAL under WAL writes each commit to the log before Set returns, which outlives a killed
    // process; only a power cut may take the last commits. FULL would sync every write: about
    // ten times the cost, past 2 ms at the 99th percentile on a busy disk (bench/store_bench).
    if ((rc = Run("PRAGMA journal_mode=WAL")) != SQLITE_OK ||
        (rc = Run("PRAGMA synchronous=NORMAL")) != SQLITE_OK)
      return Fail(rc, reason);
    std::string verdict;
    if ((rc = Run("PRAGMA quick_check", &verdict)) != SQLITE_OK) return Fail(rc, reason);
    if (verdict != "ok") {
      CloseDb();
      reason = "integrity check: " + verdict;
      return Fault::kDamaged;
    }
    if ((rc = Run("CREATE TABLE IF NOT EXISTS prefs("
                  "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)")) != SQLITE_OK ||
        (into && (rc = LoadRows(db, *into, skipped)) != SQLITE_OK) ||
        (rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                                 SQLITE_PREPARE_PERSISTENT, &upsert, nullptr)) != SQLITE_OK)
      return Fail(rc, reason);
    sqlite3_wal_hook(db, OnCommit, this);  // replaces the automatic checkpoint inside a commit
    return Fault::kNone;
  }

  static int OnCommit(void* self, sqlite3* db, const char*, int pagesInLog) {
    // The log starts over only at a write that finds it folded in whole; writes without a pause
    // between them never do, so past ten times the mark the writer folds it in itself.
    if (pagesInLog >= 10 * kCheckpointPages)
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else if (pagesInLog >= kCheckpointPages)
      static_cast<Impl*>(self)->CheckpointOnWorker();
    return SQLITE_OK;
  }

  // A passive checkpoint on its own connection: it never holds the write lock, so writes go on.
  void CheckpointOnWorker() {
    if (checkpointing.exchange(true)) return;
    if (checkpointer.joinable()) checkpointer.join();
    // No thread to be had (the process is short of memory): the log grows until a later commit
    // gets one, or folds it in itself.
    try {
      StartCheckpointer();
    } catch (const std::exception&) {  // no thread, or no memory for its state
      checkpointing = false;
    }
  }

  void StartCheckpointer() {
    checkpointer = std::thread([this, file = path] {
      sqlite3* worker = nullptr;
      // A connection sees the log only once it has read the file.
      if (sqlite3_open_v2(file.c_str(), &worker, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
          sqlite3_exec(worker, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(worker, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      sqlite3_close(worker);
      checkpointing = false;
    });
  }

  // Reads what a file that cannot be written still holds: through its log when that can be read,
  // else the file as it stands. False when nothing could be read.
  // `withoutLog` tells that only the file as it stands could be read.
  bool LoadReadOnly(const fs::path& file, int& skipped, bool* withoutLog = nullptr) {
    for (const char* query : {"mode=ro", "mode=ro&immutable=1"}) {
      if (withoutLog) *withoutLog = std::string_view(query) != "mode=ro";
      sqlite3* reader = nullptr;
      Cache loaded;
      int rowsSkipped = 0;
      const bool ok = sqlite3_open_v2(ReadOnlyUri(file, query).c_str(), &reader,
                                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
                      LoadRows(reader, loaded, rowsSkipped) == SQLITE_OK;
      sqlite3_close(reader);
      if (ok) {
        cache = std::move(loaded);
        skipped = rowsSkipped;
        return true;
      }
    }
    return false;
  }

  void Open(const fs::path& file) {
    const std::string memoryOnly = "; keeping preferences in memory only";
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
      Logger::Warning("preference store: cannot create the folder of " + file.string() + " (" + ec.message() +
                      ")" + memoryOnly);
      return;
    }
    const auto status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
      Logger::Warning("preference store: " + file.string() + " is not a regular file" + memoryOnly);
      return;
    }
    const bool existed = fs::exists(status) || fs::exists(WithSuffix(file, "-wal"), ec);

    std::string reason;
    int skipped = 0;
    Fault fault = SetUp(file, &cache, reason, skipped);
    if (fault == Fault::kDamaged && existed) {
      cache.clear();
      const fs::path aside = MoveAside(file, ec);
      if (ec) {
        Logger::Warning("preference store: " + file.string() + " is unreadable (" + reason +
                        ") and could not be moved aside (" + ec.message() + ")" + memoryOnly);
        return;
      }
      std::string freshReason;
      skipped = 0;
      fault = SetUp(file, &cache, freshReason, skipped);
      if (fault == Fault::kNone) {
        path = file;
        Logger::Warning("preference store: " + file.string() + " is unreadable (" + reason +
                        "); moved it to " + aside.string() + " and started a fresh store");
        return;
      }
      cache.clear();
      Logger::Warning("preference store: cannot use " + file.string() + " (" + reason + "; moved it to " +
                      aside.string() + ", then a fresh store failed: " + freshReason + ")" + memoryOnly);
      return;
    }
    if (fault == Fault::kDamaged) {
      cache.clear();
      Logger::Warning("preference store: cannot use " + file.string() + " (" + reason + ")" + memoryOnly);
      return;
    }
    if (fault != Fault::kNone) {
      cache.clear();
      skipped = 0;
      bool withoutLog = false;
      const bool read = LoadReadOnly(file, skipped, &withoutLog);
      path = file;
      const std::string values = read ? "values are read from it" : "nothing could be read from it";
      // A log a killed run left holds its last writes; when it cannot be read, what this run reads is
      // older than the file, and a counter built on it would replace the real one once saved.
      std::error_code logError;
      const bool unseen =
          existed &&
          (!read || (withoutLog && fs::file_size(WithSuffix(file, "-wal"), logError) > 0 && !logError));
      if (fault == Fault::kOther && unseen) {
        readOnly = true;
        Logger::Warning("preference store: cannot write to " + file.string() + " (" + reason +
                        "); its latest values cannot be read, so changes are kept in memory only");
      } else if (fault == Fault::kOther) {
        failure = reason;  // the saves that fail for the same cause add no line
        Logger::Warning("preference store: cannot write to " + file.string() + " (" + reason + "); " +
                        values + " and changes are kept and saved again until it takes them");
      } else {
        readOnly = true;
        Logger::Warning("preference store: " +
                        std::string(fault == Fault::kReadOnlyFile ? "the file " : "the folder of ") +
                        file.string() + " is read-only; " + values + " and changes are kept in memory only");
      }
    } else {
      path = file;
    }
    if (skipped > 0)
      Logger::Warning("preference store: skipped " + std::to_string(skipped) + " unreadable entries in " +
                      file.string());
  }

  int Upsert(const std::string& key, const Value& v) {
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert, 2, kTypeNames[v.index()], -1, SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&v))
      sqlite3_bind_int(upsert, 3, *i);
    else if (const float* f = std::get_if<float>(&v))
      sqlite3_bind_double(upsert, 3, *f);
    else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // A failing save is logged once per cause; the next save that goes through ends the run.
  void Report(const std::string& what, const std::string& cause) {
    if (cause == failure) return;
    failure = cause;
    Logger::Warning("preference store: " + what + " (" + cause + "); kept to be saved again");
  }

  // Writes every change the file does not hold yet, all in one commit so that a group of writes
  // lands whole. True when the file holds them all. Called with the mutex held.
  bool Save(const std::string& what) {
    if (!checkpointing && checkpointer.joinable()) checkpointer.join();
    if (dirty.empty()) return true;
    if (readOnly || path.empty()) return false;
    if (!db) {
      std::string reason;
      int skipped = 0;
      if (SetUp(path, nullptr, reason, skipped) != Fault::kNone) {
        Report(what + " to " + path.string(), reason);
        return false;
      }
    }
    const bool group = dirty.size() > 1;
    int rc = group ? Run("BEGIN IMMEDIATE") : SQLITE_OK;
    for (auto it = dirty.begin(); rc == SQLITE_OK && it != dirty.end(); ++it)
      rc = Upsert(it->first, it->second);
    if (rc == SQLITE_OK && group) rc = Run("COMMIT");
    if (rc != SQLITE_OK) {
      const std::string cause = sqlite3_errmsg(db);
      if (!sqlite3_get_autocommit(db)) Run("ROLLBACK");
      // After an I/O error the connection is set up afresh at the next try.
      if ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CORRUPT) CloseDb();
      Report(what + " to " + path.string(), cause);
      return false;
    }
    dirty.clear();
    failure.clear();
    return true;
  }

  void Write(std::string_view key, Value value) {
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(std::string(key), Value()).first;
    it->second = std::move(value);
    if (path.empty()) return;
    dirty.insert_or_assign(it->first, it->second);
    if (transactionDepth == 0)
      Save(dirty.size() > 1 ? "could not save " + std::to_string(dirty.size()) + " changes"
                            : "could not save \"" + std::string(key) + "\"");
  }

  void Begin() {
    std::lock_guard lock(mutex);
    ++transactionDepth;
  }

  bool Commit() {
    std::lock_guard lock(mutex);
    if (transactionDepth == 0) return false;
    if (--transactionDepth > 0 || path.empty()) return true;
    return Save("rolled back a group of writes");
  }

  template <typename T>
  const T* Find(std::string_view key) const {
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : std::get_if<T>(&it->second);
  }
};

PreferenceStore::PreferenceStore() : impl_(std::make_unique<Impl>()) {}

PreferenceStore::PreferenceStore(const fs::path& path) : impl_(std::make_unique<Impl>()) {
  impl_->Open(path);
}

PreferenceStore::~PreferenceStore() = default;

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(impl_->mutex);
  const int* v = impl_->Find<int>(key);
  return v ? *v : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  std::lock_guard lock(impl_->mutex);
  const float* v = impl_->Find<float>(key);
  return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(impl_->mutex);
  const std::string* v = impl_->Find<std::string>(key);
  return v ? *v : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  impl_->Write(key, value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // SQLite turns NaN into NULL, which would not read back as a float.
  if (std::isnan(value)) {
    Logger::Warning("preference store: ignored NaN written to \"" + std::string(key) + "\"");
    return;
  }
  impl_->Write(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  impl_->Write(key, std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->cache.find(key) != impl_->cache.end();
}

void PreferenceStore::BeginTransaction() {
  impl_->Begin();
}

bool PreferenceStore::CommitTransaction() {
  return impl_->Commit();
}

void PreferenceStore::Flush() {
  std::lock_guard lock(impl_->mutex);
  if (impl_->transactionDepth > 0) return;  // an open group is folded in when it commits
  if (impl_->checkpointer.joinable()) impl_->checkpointer.join();
  impl_->Save("could not save");
  // A worker started by that save would hold the log and make the fold fail.
  if (impl_->checkpointer.joinable()) impl_->checkpointer.join();
  if (!impl_->db) return;
  if (sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
      SQLITE_OK)
    Logger::Warning("preference store: could not fold the log into " + impl_->path.string() + " (" +
                    sqlite3_errmsg(impl_->db) + "); the log keeps the values");
}

bool PreferenceStore::SavePending() {
  std::lock_guard lock(impl_->mutex);
  // An open group waits for its commit.
  return impl_->transactionDepth > 0 ? impl_->dirty.empty() : impl_->Save("could not save");
}

size_t PreferenceStore::PendingWrites() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->dirty.size();
}

bool PreferenceStore::IsPersistent() const {
  std::lock_guard lock(impl_->mutex);
  return !impl_->path.empty() && !impl_->readOnly;
}

fs::path PreferenceStore::Path() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->path;
}

namespace Prefs {
namespace {
std::mutex gMutex;
std::unique_ptr<PreferenceStore> gStore;
fs::path gPath;

class QuitFlush : public FrameSystem {
 public:
  void OnQuit() override { Prefs::Flush(); }
  // Changes the file refused (a second process holding it, a full disk) are tried again about once a
  // second, so they land without waiting for the next write.
  void EndFrame() override {
    if (++frames_ < kRetryFrames) return;
    frames_ = 0;
    std::lock_guard lock(gMutex);
    if (gStore && gStore->PendingWrites() > 0) gStore->SavePending();
  }
  void Reset() override { frames_ = 0; }

  static constexpr int kRetryFrames = 60;

 private:
  int frames_ = 0;
  // A phone ends a process in the background without warning: the file alone then holds everything.
  void OnEnterBackground() override { Prefs::Flush(); }
};
QuitFlush gQuitFlush;
// Joined at load time: the store may first open on a worker, where the frame's systems must not change.
[[maybe_unused]] const bool gQuitFlushJoined = (FrameSystems::Add(&gQuitFlush, 0), true);

// Called with gMutex held.
PreferenceStore& Store() {
  if (!gStore)
    gStore = std::make_unique<PreferenceStore>(gPath.empty() ? Paths::UserDataDir() / "prefs.db" : gPath);
  return *gStore;
}
}  // namespace

void Flush() {
  std::lock_guard lock(gMutex);
  if (gStore) gStore->Flush();
}

int GetInt(std::string_view key, int defaultValue) {
  std::lock_guard lock(gMutex);
  return Store().GetInt(key, defaultValue);
}

float GetFloat(std::string_view key, float defaultValue) {
  std::lock_guard lock(gMutex);
  return Store().GetFloat(key, defaultValue);
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
  std::lock_guard lock(gMutex);
  return Store().GetString(key, defaultValue);
}

void SetInt(std::string_view key, int value) {
  std::lock_guard lock(gMutex);
  Store().SetInt(key, value);
}

void SetFloat(std::string_view key, float value) {
  std::lock_guard lock(gMutex);
  Store().SetFloat(key, value);
}

void SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(gMutex);
  Store().SetString(key, value);
}

bool HasKey(std::string_view key) {
  std::lock_guard lock(gMutex);
  return Store().HasKey(key);
}

Transaction::Transaction() {
  std::lock_guard lock(gMutex);
  Store().BeginTransaction();
}

Transaction::~Transaction() {
  std::lock_guard lock(gMutex);
  Store().CommitTransaction();
}

void Reset(const fs::path& path) {
  std::lock_guard lock(gMutex);
  gStore.reset();
  gPath = path;
}

void UseMemoryOnly() {
  std::lock_guard lock(gMutex);
  gStore = std::make_unique<PreferenceStore>();
}

}  // namespace Prefs
}  // namespace wobble
