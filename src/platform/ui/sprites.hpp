#pragma once
// Sprite sheets by name ("CountryIcons", "DefaultCountry", "CoinOutline", "CrownOutline", "Icons", "UI"),
// read from assets/ui/sprites.json; the pixels (assets/ui/sprites.png) are only loaded when drawing.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.hpp"

namespace wobble::ui {

// A sprite named by sheet and index, as rich-text tags and template fields name it.
struct SpriteRef {
  std::string sheet;
  int index = 0;

  bool empty() const { return sheet.empty(); }
  // The sprite of that name in the sheet; an empty ref (and one log line) when there is none.
  static SpriteRef Named(std::string_view sheet, std::string_view name);
  friend bool operator==(const SpriteRef&, const SpriteRef&) = default;
};

struct SpriteInfo {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;  // pixels in the sheet image, origin top-left
  Vec4 border{0};                           // nine-slice border in pixels: left, bottom, right, top
  float aspect() const { return height > 0 ? static_cast<float>(width) / height : 1.0f; }
};

namespace SpriteSheets {

// Loads the index (once; later calls are free). False, with one log line, when it cannot be read.
bool EnsureLoaded();
// Replaces the index with the one at path (tests, tools).
bool LoadFrom(const std::filesystem::path& json);

// Null for an unknown sheet or an index out of range, logging it once per sprite.
const SpriteInfo* Find(const SpriteRef& ref);
const SpriteInfo* Find(std::string_view sheet, int index);
// -1 when absent.
int IndexOf(std::string_view sheet, std::string_view name);
int Count(std::string_view sheet);
std::vector<std::string> SheetNames();

// The sheet image and its size in pixels.
std::filesystem::path ImagePath();
Vec2 ImageSize();
// The sheet's solid white pixel block (for untextured quads).
const SpriteInfo& White();

}  // namespace SpriteSheets
}  // namespace wobble::ui
