/*
 * Keeps one index of sprite sheets for the whole program, read from a JSON document. The lookups
 * go through EnsureLoaded, so the first of them reads the default index unless LoadFrom has
 * already run. Returned pointers lead into the index itself and must not be kept across another
 * LoadFrom, which clears it. The sheet image is not opened here; its path and size are merely
 * passed on.
 */
#include "platform/ui/sprites.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"

namespace wobble::ui {
namespace {

struct Registry {
  // Separate from loaded so that a failed read is not tried again on each lookup.
  bool attempted = false;
  bool loaded = false;
  // The transparent comparison lets a string_view be looked up without building a string.
  std::map<std::string, std::vector<SpriteInfo>, std::less<>> sheets;
  std::filesystem::path image;
  Vec2 imageSize{0};
  SpriteInfo white;
  std::set<std::pair<std::string, int>> reported;
};
Registry& R() {
  static Registry r;
  return r;
}

// Position and size must be present as integers, while name and border are optional. A false
// result can leave out partly filled.
bool ReadSprite(const nlohmann::json& j, SpriteInfo& out) {
  if (!j.is_object()) return false;
  auto num = [&](const char* key, int& v) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    v = it->get<int>();
    return true;
  };
  if (!num("x", out.x) || !num("y", out.y) || !num("w", out.width) || !num("h", out.height)) return false;
  if (auto it = j.find("name"); it != j.end() && it->is_string()) out.name = it->get<std::string>();
  if (auto it = j.find("border"); it != j.end() && it->is_array() && it->size() == 4) {
    for (int i = 0; i < 4; ++i)
      if ((*it)[i].is_number()) out.border[i] = (*it)[i].get<float>();
  }
  return out.width > 0 && out.height > 0;
}

}  // namespace

namespace SpriteSheets {

bool LoadFrom(const std::filesystem::path& json) {
  Registry& r = R();
  // Set before anything can fail, which also stops EnsureLoaded from replacing an index chosen
  // explicitly.
  r.attempted = true;
  r.loaded = false;
  r.sheets.clear();
  r.reported.clear();
  std::ifstream in(json);
  if (!in) {
    Logger::Info("ui: cannot read the sprite index " + json.string());
    return false;
  }
  // With exceptions turned off, bad JSON comes back as a discarded value and is handled below.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("sheets") || !doc["sheets"].is_object()) {
    Logger::Info("ui: the sprite index " + json.string() + " is not a sprite sheet document");
    return false;
  }
  // The image path is relative to the folder of the index.
  r.image = json.parent_path() / doc.value("image", std::string("sprites.png"));
  r.imageSize = Vec2(doc.value("width", 0), doc.value("height", 0));
  for (auto& [name, list] : doc["sheets"].items()) {
    if (!list.is_array()) continue;
    auto& sprites = r.sheets[name];
    for (size_t i = 0; i < list.size(); ++i) {
      SpriteInfo s;
      if (!ReadSprite(list[i], s)) {
        Logger::Info("ui: sprite " + std::to_string(i) + " of sheet \"" + name + "\" is malformed");
      }
      // A malformed entry still takes its slot, because sprites are addressed by position: if
      // entry 1 is bad, entry 2 must remain index 2.
      sprites.push_back(std::move(s));
    }
  }
  // Reset first so that no white block survives from an earlier index. Without a sprite of that
  // name the size stays zero.
  r.white = SpriteInfo{};
  if (auto it = r.sheets.find("UI"); it != r.sheets.end()) {
    for (const auto& s : it->second)
      if (s.name == "white") r.white = s;
  }
  r.loaded = true;
  return true;
}

bool EnsureLoaded() {
  Registry& r = R();
  if (!r.attempted) LoadFrom(Paths::AssetsDir() / "ui" / "sprites.json");
  return r.loaded;
}

const SpriteInfo* Find(std::string_view sheet, int index) {
  EnsureLoaded();
  Registry& r = R();
  auto it = r.sheets.find(sheet);
  if (it != r.sheets.end() && index >= 0 && index < static_cast<int>(it->second.size()) &&
      it->second[index].width > 0)
    return &it->second[index];
  // insert reports whether the pair is new, so a sprite missing in every frame logs one line until
  // the next LoadFrom.
  if (r.reported.insert({std::string(sheet), index}).second)
    Logger::Info("ui: no sprite " + std::to_string(index) + " in sheet \"" + std::string(sheet) + "\"");
  return nullptr;
}

const SpriteInfo* Find(const SpriteRef& ref) {
  return ref.empty() ? nullptr : Find(ref.sheet, ref.index);
}

// Scans the sheet in order, so the first of several equal names wins.
int IndexOf(std::string_view sheet, std::string_view name) {
  EnsureLoaded();
  Registry& r = R();
  auto it = r.sheets.find(sheet);
  if (it == r.sheets.end()) return -1;
  for (size_t i = 0; i < it->second.size(); ++i)
    if (it->second[i].name == name) return static_cast<int>(i);
  return -1;
}

int Count(std::string_view sheet) {
  EnsureLoaded();
  auto it = R().sheets.find(sheet);
  return it == R().sheets.end() ? 0 : static_cast<int>(it->second.size());
}

std::vector<std::string> SheetNames() {
  EnsureLoaded();
  std::vector<std::string> out;
  for (const auto& [name, list] : R().sheets) out.push_back(name);
  return out;
}

std::filesystem::path ImagePath() {
  EnsureLoaded();
  return R().image;
}

Vec2 ImageSize() {
  EnsureLoaded();
  return R().imageSize;
}

// The reference stays valid for the life of the program, but a later LoadFrom changes what it
// shows.
const SpriteInfo& White() {
  EnsureLoaded();
  return R().white;
}

}  // namespace SpriteSheets

SpriteRef SpriteRef::Named(std::string_view sheet, std::string_view name) {
  const int index = SpriteSheets::IndexOf(sheet, name);
  if (index < 0) {
    Logger::Info("ui: no sprite \"" + std::string(name) + "\" in sheet \"" + std::string(sheet) + "\"");
    // Find returns null for this empty ref without logging a second time.
    return {};
  }
  return {std::string(sheet), index};
}

}  // namespace wobble::ui
