/*
 * Keeps clips loaded from WAV files in a map by name, behind one mutex that guards the folder, the
 * clips and both name sets. Get answers from the map or the set of known misses first, and reads
 * the disk only for a registered name it has not tried. Changing the folder empties both caches
 * but keeps the registered names.
 */
#include "platform/audio/clip_bank.hpp"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"

namespace wobble::ClipBank {
namespace fs = std::filesystem;
namespace {

struct Bank {
  std::mutex mutex;
  fs::path dir;
  std::map<std::string, ClipPtr, std::less<>> clips;
  std::set<std::string, std::less<>> missing;  // logged once each
  std::set<std::string, std::less<>> names;    // those it may load
};

Bank& B() {
  static Bank b;
  return b;
}

fs::path FindDirectory() {
  if (const char* d = std::getenv("WOBBLE_AUDIO_DIR"); d && *d) return d;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p = exe.parent_path(); !p.empty(); p = p.parent_path()) {
      const fs::path candidate = p / "assets" / "audio";
      if (fs::exists(candidate / kStampFile, ec)) return candidate;
      // The parent of the root is the root itself, so without this break the climb would not end.
      if (p == p.root_path()) break;
    }
  }
  return Paths::AssetsDir() / "audio";
}

}  // namespace

fs::path Directory() {
  Bank& b = B();
  std::lock_guard lock(b.mutex);
  if (b.dir.empty()) b.dir = FindDirectory();
  return b.dir;
}

void SetDirectory(const fs::path& dir) {
  Bank& b = B();
  std::lock_guard lock(b.mutex);
  b.dir = dir;
  b.clips.clear();
  b.missing.clear();
}

void AddNames(std::span<const std::string_view> names) {
  Bank& b = B();
  std::lock_guard lock(b.mutex);
  for (std::string_view n : names) b.names.emplace(n);
}

ClipPtr Get(std::string_view name) {
  // Directory() locks the same non-recursive mutex, so it has to finish before the lock below is
  // taken.
  const fs::path dir = Directory();
  Bank& b = B();
  std::lock_guard lock(b.mutex);
  if (auto it = b.clips.find(name); it != b.clips.end()) return it->second;
  if (b.missing.count(name)) return nullptr;
  ClipPtr clip;
  if (b.names.count(name)) {
    clip = AudioClip::LoadWav(dir / (std::string(name) + ".wav"), std::string(name));
  } else {
    Logger::Info("audio: no clip named \"" + std::string(name) + "\" in the clip bank");
  }
  if (!clip) {
    // Remembering the failure keeps later calls from reading the disk and logging again.
    b.missing.emplace(name);
    return nullptr;
  }
  b.clips.emplace(std::string(name), clip);
  return clip;
}

bool Has(std::string_view name) {
  return Get(name) != nullptr;
}

std::vector<ClipPtr> GetAll(std::span<const std::string_view> names) {
  std::vector<ClipPtr> out;
  for (std::string_view n : names)
    if (ClipPtr c = Get(n)) out.push_back(c);
  return out;
}

int DropUnused() {
  Bank& b = B();
  std::lock_guard lock(b.mutex);
  // A count of 1 means the map holds the only reference; the lock keeps Get from handing out
  // another meanwhile.
  return static_cast<int>(
      std::erase_if(b.clips, [](const auto& entry) { return entry.second.use_count() == 1; }));
}

}  // namespace wobble::ClipBank
