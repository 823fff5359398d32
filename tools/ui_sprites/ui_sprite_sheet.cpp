// Writes the UI sprite sheet: sprites.png and its index sprites.json (sheets by name, each a list of
// sprites with their pixel rectangles and nine-slice borders). Run through the build target ui_sprites;
// the output is committed under assets/ui/ so the game loads data.
//
//   ui_sprite_sheet OUTPUT_DIR
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/countries.hpp"
#include "flags.hpp"
#include "icons.hpp"

using namespace sprites;

namespace {

constexpr int kSheetWidth = 2048;
constexpr int kGutter = 4;
constexpr int kFlagWidth = 72, kFlagHeight = 48;

// One sprite with its sheet name and its top-left pixel in the image, which stays 0, 0 until
// packing. Sprites of one sheet must sit next to each other in the list, because the index opens a
// new sheet whenever the name changes.
struct Placed {
  std::string sheet;
  Sprite sprite;
  int x = 0, y = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::vector<Placed> all;
  for (auto& s : Shapes()) all.push_back({"UI", std::move(s)});
  for (auto& s : Icons(112)) all.push_back({"Icons", std::move(s)});
  all.push_back({"CoinOutline", Coin(96)});
  all.push_back({"CrownOutline", Crown(112, 88)});
  all.push_back({"DefaultCountry", DefaultFlag(kFlagWidth, kFlagHeight)});
  // Failures are counted rather than ending the loop, so one run reports every country with a
  // missing or faulty flag. Nothing has been written to disk when the run stops below.
  int failures = 0;
  for (std::string_view name : wobble::CountryNames()) {
    const char* recipe = FlagRecipe(name);
    Sprite s{std::string(name), Image(kFlagWidth, kFlagHeight)};
    std::string error;
    if (!recipe) {
      // The explicit length is needed because a string_view need not end in a null character.
      std::fprintf(stderr, "no flag for \"%.*s\"\n", static_cast<int>(name.size()), name.data());
      ++failures;
    } else if (!DrawFlag(recipe, kFlagWidth, kFlagHeight, s.image, error)) {
      std::fprintf(stderr, "flag \"%.*s\": %s\n", static_cast<int>(name.size()), name.data(), error.c_str());
      ++failures;
    }
    all.push_back({"CountryIcons", std::move(s)});
  }
  if (failures) return 1;

  // Shelves, in sheet order.
  int x = 0, y = 0, shelf = 0;
  // Fills rows from left to right without sorting, which keeps the sheets grouped. A 72-pixel flag
  // advances x by 76, so on an empty shelf the 27th starts at 1976 and ends exactly at 2048, which
  // still fits; the next one wraps. Each shelf is as tall as its tallest sprite.
  for (auto& p : all) {
    const int w = p.sprite.image.width(), h = p.sprite.image.height();
    if (x + w > kSheetWidth) {
      x = 0;
      y += shelf + kGutter;
      shelf = 0;
    }
    p.x = x;
    p.y = y;
    x += w + kGutter;
    shelf = std::max(shelf, h);
  }
  const int height = y + shelf;

  // Starting from zero leaves the gutters and unused space fully transparent.
  std::vector<unsigned char> pixels(static_cast<size_t>(kSheetWidth) * height * 4, 0);
  // One line per sprite keeps the committed index readable in a diff.
  std::string json = "{\"image\": \"sprites.png\", \"width\": " + std::to_string(kSheetWidth) +
                     ", \"height\": " + std::to_string(height) + ", \"sheets\": {";
  std::string sheet;
  for (const auto& p : all) {
    const Image& img = p.sprite.image;
    for (int j = 0; j < img.height(); ++j)
      for (int i = 0; i < img.width(); ++i) {
        const float* s = img.at(i, j);
        unsigned char* d = &pixels[(static_cast<size_t>(p.y + j) * kSheetWidth + p.x + i) * 4];
        const float a = s[3];
        // PNG stores straight alpha, so colour is divided by alpha again: 0.25 at alpha 0.5
        // becomes 0.5 and is written as 128. Clear pixels skip the division and become black.
        for (int c = 0; c < 3; ++c)
          d[c] =
              static_cast<unsigned char>(std::lround(std::clamp(a > 0 ? s[c] / a : 0.0f, 0.0f, 1.0f) * 255));
        d[3] = static_cast<unsigned char>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
      }
    // Closes the previous list before opening the next. The empty starting name marks the first
    // sheet, which has nothing to close.
    if (p.sheet != sheet) {
      json += (sheet.empty() ? "\n  " : "\n  ],\n  ") + nlohmann::json(p.sheet).dump() + ": [\n    ";
      sheet = p.sheet;
    } else {
      json += ",\n    ";
    }
    // The ordered type keeps keys as inserted, where plain json would sort them.
    nlohmann::ordered_json e;
    e["name"] = p.sprite.name;
    e["x"] = p.x;
    e["y"] = p.y;
    e["w"] = img.width();
    e["h"] = img.height();
    const float* b = p.sprite.border;
    // The border is left out when all four sides are zero. Its order is that of Sprite::border:
    // left, bottom, right, top.
    if (b[0] || b[1] || b[2] || b[3]) e["border"] = {b[0], b[1], b[2], b[3]};
    json += e.dump();
  }
  // Closes the last sheet's list, then the sheets object and the outer object.
  json += "\n  ]\n}}\n";

  // An existing directory is fine, and missing parents are created too.
  std::filesystem::create_directories(out);
  // The last argument is the row stride in bytes, four for each pixel.
  if (!stbi_write_png((out / "sprites.png").string().c_str(), kSheetWidth, height, 4, pixels.data(),
                      kSheetWidth * 4)) {
    std::fprintf(stderr, "cannot write %s\n", (out / "sprites.png").string().c_str());
    return 1;
  }
  std::ofstream file(out / "sprites.json");
  file << json;
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", (out / "sprites.json").string().c_str());
    return 1;
  }
  std::printf("wrote %zu sprites, %d x %d\n", all.size(), kSheetWidth, height);
  return 0;
}
