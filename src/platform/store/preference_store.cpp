#include "platform/store/preference_store.hpp"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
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

enum class OpenResult { kOk, kUnreadable, kUnavailable };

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

}  // namespace

struct PreferenceStore::Impl {
  mutable std::mutex mutex;
  Cache cache;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  fs::path path;
  bool writeFailing = false;  // logs the first failure of a run of failed saves, not every one
  int transactionDepth = 0;
  bool transactionOpen = false;    // BEGIN succeeded
  bool transactionFailed = false;  // a write inside failed: the rest are not tried, the group rolls back

  ~Impl() { CloseDb(); }

  void CloseDb() {
    sqlite3_finalize(upsert);
    upsert = nullptr;
    sqlite3_close(db);
    db = nullptr;
  }

  OpenResult Fail(OpenResult result, std::string& reason) {
    reason = db ? sqlite3_errmsg(db) : "out of memory";
    cache.clear();
    CloseDb();
    return result;
  }

  // Loads every row into the cache; rows of an unknown type or a mismatched value are skipped.
  bool Load(int& skipped) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &select, nullptr) != SQLITE_OK)
      return false;
    int rc;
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
        cache.insert_or_assign(std::move(key), Value(static_cast<int>(v)));
      } else if (type == kTypeNames[1] && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
        cache.insert_or_assign(std::move(key), Value(static_cast<float>(sqlite3_column_double(select, 2))));
      } else if (type == kTypeNames[2] && storage == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
        cache.insert_or_assign(std::move(key),
                               Value(std::string(text ? text : "", sqlite3_column_bytes(select, 2))));
      } else {
        ++skipped;
      }
    }
    sqlite3_finalize(select);
    return rc == SQLITE_DONE;
  }

  OpenResult TryOpen(const fs::path& file, std::string& reason, int& skipped) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      return Fail(OpenResult::kUnreadable, reason);
    sqlite3_busy_timeout(db, 2000);
    if (sqlite3_db_readonly(db, "main") == 1) {
      // Keep what can be read so the player still sees their progress; nothing new is saved.
      Load(skipped);
      reason = "the file is read-only";
      CloseDb();
      return OpenResult::kUnavailable;
    }
    // A garbage file already fails here with "file is not a database".
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
      return Fail(Classify(), reason);
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
      return Fail(Classify(), reason);
    const bool stepped = sqlite3_step(check) == SQLITE_ROW;
    const auto* verdict = stepped ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : nullptr;
    const std::string result = verdict ? verdict : "";
    sqlite3_finalize(check);
    if (!stepped) return Fail(Classify(), reason);
    if (result != "ok") {
      CloseDb();
      reason = "integrity check: " + result;
      return OpenResult::kUnreadable;
    }
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS prefs("
                     "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        !Load(skipped) ||
        sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                           SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK)
      return Fail(Classify(), reason);
    path = file;
    return OpenResult::kOk;
  }

  // A store held by another process is left alone; anything else wrong with an existing file means
  // its content cannot be used.
  OpenResult Classify() const {
    const int rc = sqlite3_errcode(db) & 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_NOMEM || rc == SQLITE_FULL
               ? OpenResult::kUnavailable
               : OpenResult::kUnreadable;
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
    OpenResult result = TryOpen(file, reason, skipped);
    if (result == OpenResult::kUnreadable && existed) {
      const fs::path aside = MoveAside(file, ec);
      if (ec) {
        Logger::Warning("preference store: " + file.string() + " is unreadable (" + reason +
                        ") and could not be moved aside (" + ec.message() + ")" + memoryOnly);
        return;
      }
      std::string freshReason;
      skipped = 0;
      result = TryOpen(file, freshReason, skipped);
      if (result == OpenResult::kOk) {
        Logger::Warning("preference store: " + file.string() + " is unreadable (" + reason +
                        "); moved it to " + aside.string() + " and started a fresh store");
        return;
      }
      reason += "; moved it to " + aside.string() + ", then a fresh store failed: " + freshReason;
    }
    if (result != OpenResult::kOk) {
      Logger::Warning("preference store: cannot use " + file.string() + " (" + reason + ")" + memoryOnly);
      return;
    }
    if (skipped > 0)
      Logger::Warning("preference store: skipped " + std::to_string(skipped) + " unreadable entries in " +
                      file.string());
  }

  void Write(std::string_view key, Value value) {
    std::lock_guard lock(mutex);
    const int type = static_cast<int>(value.index());
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(std::string(key), Value()).first;
    it->second = std::move(value);
    if (!upsert) return;
    if (transactionDepth > 0 && (!transactionOpen || transactionFailed)) return;

    const Value& v = it->second;
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert, 2, kTypeNames[type], -1, SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&v))
      sqlite3_bind_int(upsert, 3, *i);
    else if (const float* f = std::get_if<float>(&v))
      sqlite3_bind_double(upsert, 3, *f);
    else {
      const std::string& s = std::get<std::string>(v);
      sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    if (rc == SQLITE_DONE) {
      writeFailing = false;
      return;
    }
    if (transactionDepth > 0) transactionFailed = true;
    if (!writeFailing) {
      writeFailing = true;
      Logger::Warning("preference store: could not save \"" + std::string(key) + "\" to " + path.string() +
                      " (" + sqlite3_errmsg(db) + "); it is kept for this run only");
    }
  }

  void Begin() {
    std::lock_guard lock(mutex);
    if (transactionDepth++ > 0 || !upsert) return;
    transactionFailed = false;
    // IMMEDIATE takes the write lock now, so no write inside can fail for want of it.
    transactionOpen = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!transactionOpen)
      Logger::Warning("preference store: cannot start a transaction on " + path.string() + " (" +
                      sqlite3_errmsg(db) + "); its writes are kept for this run only");
  }

  bool Commit() {
    std::lock_guard lock(mutex);
    if (transactionDepth == 0) return false;
    if (--transactionDepth > 0 || !upsert) return true;
    if (!transactionOpen) return false;
    transactionOpen = false;
    if (!transactionFailed && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    const std::string reason = transactionFailed ? "a write failed" : sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    Logger::Warning("preference store: a group of writes to " + path.string() + " was rolled back (" +
                    reason + "); they are kept for this run only");
    return false;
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
  if (!impl_->db || impl_->transactionOpen) return;  // an open group is folded in when it commits
  if (sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
      SQLITE_OK)
    Logger::Warning("preference store: could not fold the log into " + impl_->path.string() + " (" +
                    sqlite3_errmsg(impl_->db) + "); the log keeps the values");
}

bool PreferenceStore::IsPersistent() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->upsert != nullptr;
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
