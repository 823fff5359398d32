#include "platform/audio/clip_bank.hpp"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "platform/audio/clip_names.hpp"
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
      if (fs::exists(candidate / ClipNames::kStampFile, ec)) return candidate;
      if (p == p.root_path()) break;
    }
  }
  return Paths::AssetsDir() / "audio";
}

bool Known(std::string_view name) {
  for (auto n : ClipNames::kEffects)
    if (n == name) return true;
  for (auto n : ClipNames::kMenuMusic)
    if (n == name) return true;
  for (auto n : ClipNames::kRoundMusic)
    if (n == name) return true;
  return false;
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

ClipPtr Get(std::string_view name) {
  const fs::path dir = Directory();
  Bank& b = B();
  std::lock_guard lock(b.mutex);
  if (auto it = b.clips.find(name); it != b.clips.end()) return it->second;
  if (b.missing.count(name)) return nullptr;
  // Only names the synthesiser writes: a stray name cannot read an arbitrary file.
  ClipPtr clip;
  if (Known(name)) {
    clip = AudioClip::LoadWav(dir / (std::string(name) + ".wav"), std::string(name));
  } else {
    Logger::Info("audio: no clip named \"" + std::string(name) + "\" in the clip bank");
  }
  if (!clip) {
    b.missing.emplace(name);
    return nullptr;
  }
  b.clips.emplace(std::string(name), clip);
  return clip;
}

bool Has(std::string_view name) {
  return Get(name) != nullptr;
}

std::vector<std::string_view> EffectNames() {
  return {ClipNames::kEffects.begin(), ClipNames::kEffects.end()};
}

std::vector<ClipPtr> MenuMusic() {
  std::vector<ClipPtr> out;
  for (auto n : ClipNames::kMenuMusic)
    if (ClipPtr c = Get(n)) out.push_back(c);
  return out;
}

std::vector<ClipPtr> RoundMusic() {
  std::vector<ClipPtr> out;
  for (auto n : ClipNames::kRoundMusic)
    if (ClipPtr c = Get(n)) out.push_back(c);
  return out;
}

}  // namespace wobble::ClipBank
