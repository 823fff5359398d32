/*
 * Resolves the data and assets folders on first use and keeps them under one mutex. A folder set
 * beforehand wins, and since the result is cached, later changes to the environment go unnoticed.
 */
#include "platform/runtime/paths.hpp"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "platform/runtime/logger.hpp"

namespace wobble::Paths {
namespace fs = std::filesystem;
namespace {
std::mutex gMutex;
fs::path gDataDir;
fs::path gAssetsDir;

fs::path DefaultDataDir() {
  // An empty variable counts as unset, here and below.
  if (const char* d = std::getenv("WOBBLE_DATA_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "wobble-party";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "wobble-party";
}

fs::path DefaultAssetsDir() {
  if (const char* a = std::getenv("WOBBLE_ASSETS_DIR"); a && *a) return a;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p = exe.parent_path(); !p.empty(); p = p.parent_path()) {
      if (fs::is_directory(p / "assets" / "templates", ec)) return p / "assets";
      // The parent of "/" is "/" itself, so without this stop the walk up would never end.
      if (p == p.root_path()) break;
    }
  }
#ifdef WOBBLE_SOURCE_DIR
  return fs::path(WOBBLE_SOURCE_DIR) / "assets";
#else
  return fs::current_path(ec) / "assets";
#endif
}
}  // namespace

fs::path UserDataDir() {
  std::lock_guard lock(gMutex);
  if (gDataDir.empty()) gDataDir = DefaultDataDir();
  std::error_code ec;
  // Runs on each call, so a folder set later is made too; a failure is logged and the path
  // returned all the same.
  fs::create_directories(gDataDir, ec);
  if (ec) Logger::Info("cannot create data folder " + gDataDir.string() + ": " + ec.message());
  return gDataDir;
}

void SetUserDataDir(const fs::path& dir) {
  std::lock_guard lock(gMutex);
  gDataDir = dir;
}

fs::path AssetsDir() {
  std::lock_guard lock(gMutex);
  if (gAssetsDir.empty()) gAssetsDir = DefaultAssetsDir();
  return gAssetsDir;
}

void SetAssetsDir(const fs::path& dir) {
  std::lock_guard lock(gMutex);
  gAssetsDir = dir;
}

}  // namespace wobble::Paths
