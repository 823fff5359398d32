/*
 * Makes SQLite writes fail on purpose, in two independent ways. The first opens the store file on
 * a separate connection and adds or drops a trigger that aborts inserts of one key. The second
 * registers a wrapper around SQLite's default file layer as the new default; its calls look at one
 * global fault setting and either fail or pass on to the real layer. Only connections opened while
 * the wrapper is the default go through it, and they keep using it after it is unregistered.
 */
#include "platform/store_faults.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace wobble::storetest {
namespace {

// Without the create flag a missing file is an error here, so a wrong path cannot leave an empty
// database behind.
void Run(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << file;
  // Waits up to two seconds if a store open on the same file holds a lock.
  sqlite3_busy_timeout(db, 2000);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  // The message is null after success, which sqlite3_free accepts.
  sqlite3_free(error);
  sqlite3_close(db);
}

}  // namespace

// The trigger is stored in the file, so it acts on other connections as well, and it also fires
// for INSERT OR REPLACE. Its name is fixed: a second key can be refused only after AllowAllWrites
// has dropped the first trigger.
void RefuseWritesOf(const std::filesystem::path& file, const std::string& key) {
  // Keys here are the game's own, free of quotes.
  Run(file, "CREATE TRIGGER refuse_write BEFORE INSERT ON prefs WHEN NEW.key = '" + key +
                "' BEGIN SELECT RAISE(ABORT, 'write refused by the test'); END");
}

void AllowAllWrites(const std::filesystem::path& file) {
  Run(file, "DROP TRIGGER IF EXISTS refuse_write");
}

}  // namespace wobble::storetest

namespace wobble::storetest {
namespace {

struct Disk {
  sqlite3_vfs vfs{};
  sqlite3_vfs* real = nullptr;
  DiskFault fault = DiskFault::kNone;
  int sleeps = 0;
};
// Never freed: a connection opened on it may close after the FaultyDisk that made it default.
Disk gDiskState;
// Set only while a FaultyDisk lives. The file calls use gDiskState directly, because they can
// still run after this is null again.
Disk* gDisk = nullptr;

// Our file in front of the real one, which lives in the same allocation right after it.
struct File {
  // Has to stay the first member: SQLite passes a pointer to it, which is cast back to the whole
  // File.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) {
  return reinterpret_cast<File*>(f)->real;
}
// Asked anew at each call, so a changed fault also affects files that are already open.
bool Is(DiskFault fault) {
  return gDiskState.fault == fault;
}

int Close(sqlite3_file* f) {
  return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
  return Real(f)->pMethods->xRead(Real(f), out, n, at);
}
int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  // Returns before the real write, so no part of the data reaches the file, be it the database,
  // its log or a journal.
  if (Is(DiskFault::kDiskFull)) return SQLITE_FULL;
  return Real(f)->pMethods->xWrite(Real(f), in, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
  return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  if (Is(DiskFault::kSharedIndexIoError)) return SQLITE_IOERR_SHMSIZE;
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), at, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return Real(f)->pMethods->xUnfetch(Real(f), at, p);
}

// Version 3 tells SQLite that the shared-memory and the fetch calls are present. The entries are
// matched by position, so their order must be that of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<File*>(f);
  // SQLite calls xClose even after a failed open if the methods are set, so they stay null until
  // the real file has some.
  file->base.pMethods = nullptr;
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  sqlite3_vfs* real = gDiskState.real;
  const bool folderReadOnly = Is(DiskFault::kReadOnlyFolder) || Is(DiskFault::kReadOnlyFolderAndFile);
  // Temporary files have no name and pass. An existing file may still be opened with the create
  // flag; only an open that would make a new file fails.
  if (name && folderReadOnly && (flags & SQLITE_OPEN_CREATE)) {
    int exists = 0;
    real->xAccess(real, name, SQLITE_ACCESS_EXISTS, &exists);
    if (!exists) return SQLITE_CANTOPEN;
  }
  // Only the main database file is opened read-only; its log and journals keep their flags. This
  // fault acts at open, so setting it later does not change a file already open.
  if ((Is(DiskFault::kReadOnlyFile) || Is(DiskFault::kReadOnlyFolderAndFile)) &&
      (flags & SQLITE_OPEN_MAIN_DB))
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  const int rc = real->xOpen(real, name, file->real, flags, outFlags);
  // Decided by the real file's methods and not by rc, so that a failed open that still needs
  // closing gets closed.
  if (file->real->pMethods) file->base.pMethods = &kMethods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (Is(DiskFault::kReadOnlyFolder) || Is(DiskFault::kReadOnlyFolderAndFile)) return SQLITE_IOERR_DELETE;
  return gDiskState.real->xDelete(gDiskState.real, name, syncDir);
}

// A read-only folder refuses writing to itself and to what it holds.
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  // Only the question whether the path is writable is answered with no; a check that a file exists
  // still gets the true answer.
  if (flags == SQLITE_ACCESS_READWRITE &&
      (Is(DiskFault::kReadOnlyFolder) || Is(DiskFault::kReadOnlyFolderAndFile))) {
    *out = 0;
    return SQLITE_OK;
  }
  return gDiskState.real->xAccess(gDiskState.real, name, flags, out);
}

int Sleep(sqlite3_vfs*, int micros) {
  ++gDiskState.sleeps;
  return gDiskState.real->xSleep(gDiskState.real, micros);
}

}  // namespace

FaultyDisk::FaultyDisk() {
  EXPECT_EQ(gDisk, nullptr) << "one faulty disk at a time";
  gDisk = &gDiskState;
  gDisk->fault = DiskFault::kNone;
  gDisk->sleeps = 0;
  // Looked up once, before the wrapper is first registered, so the wrapper can never end up
  // wrapping itself.
  if (!gDisk->real) gDisk->real = sqlite3_vfs_find(nullptr);
  // Copying the whole table keeps the calls not replaced below, such as path handling and
  // randomness, as the real layer has them.
  gDisk->vfs = *gDisk->real;
  gDisk->vfs.zName = "wobble-faulty-disk";
  // SQLite allocates this many bytes per file: our File and, directly after it, the real layer's
  // own.
  gDisk->vfs.szOsFile = static_cast<int>(sizeof(File)) + gDisk->real->szOsFile;
  gDisk->vfs.pNext = nullptr;
  gDisk->vfs.xOpen = Open;
  gDisk->vfs.xDelete = Delete;
  gDisk->vfs.xSleep = Sleep;
  gDisk->vfs.xAccess = Access;
  // The 1 makes it the default, so code that opens a database without naming a file layer gets
  // this one.
  sqlite3_vfs_register(&gDisk->vfs, 1);
}

// The fault is cleared as well, so a connection still open on the wrapper goes on with plain
// pass-through calls.
FaultyDisk::~FaultyDisk() {
  sqlite3_vfs_unregister(&gDisk->vfs);
  gDisk->fault = DiskFault::kNone;
  gDisk = nullptr;
}

void FaultyDisk::Set(DiskFault fault) {
  gDisk->fault = fault;
}

// Counts from the construction of this object; Set does not reset it.
int FaultyDisk::Sleeps() const {
  return gDisk->sleeps;
}

}  // namespace wobble::storetest
