/*
 * The atlas keeps one pixel buffer on the CPU, with the sprite image in its upper rows and glyph
 * bitmaps added below on demand. Glyph looks in its caches, renders and packs a new bitmap, and
 * widens the dirty row range; the uploader reads pixels() and that range, then calls MarkUploaded.
 * The buffer's size is fixed in the constructor, so uvs handed out earlier stay valid.
 */
#include "platform/ui/ui_atlas.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <algorithm>
#include <cstring>

#include "platform/runtime/logger.hpp"

namespace wobble::ui {
namespace {
// Empty texels between neighbours, so that filtered sampling at a glyph's edge does not pick up
// the next one.
constexpr int kGutter = 2;
}

UiAtlas& UiAtlas::Get() {
  static UiAtlas atlas;
  return atlas;
}

UiAtlas::UiAtlas() {
  const Vec2 image = SpriteSheets::ImageSize();
  width_ = std::max(2048, static_cast<int>(image.x));
  spriteRows_ = static_cast<int>(image.y);
  // Glyphs get at least 512 rows below the sprites: an image 1800 rows high makes the atlas 2312
  // high.
  height_ = std::max(2048, spriteRows_ + 512);
  shelfY_ = spriteRows_ + kGutter;
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  MarkAllDirty();
}

void UiAtlas::Touch(int first, int end) {
  // Equal ends mean an empty range. Otherwise the two are merged into one span: rows 10 to 20 and
  // 40 to 50 become 10 to 50.
  if (dirtyFirst_ == dirtyEnd_) {
    dirtyFirst_ = first;
    dirtyEnd_ = end;
  } else {
    dirtyFirst_ = std::min(dirtyFirst_, first);
    dirtyEnd_ = std::max(dirtyEnd_, end);
  }
}

void UiAtlas::MarkAllDirty() {
  Touch(0, height_);
}

void UiAtlas::SpriteUv(const SpriteInfo& s, Vec2& uvMin, Vec2& uvMax) const {
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  uvMin = Vec2(s.x / w, (s.y + s.height) / h);
  uvMax = Vec2((s.x + s.width) / w, s.y / h);
}

const std::vector<uint8_t>& UiAtlas::pixels() {
  if (!spritesRead_) {
    // Set before loading, so an unreadable image is reported once and not tried again.
    spritesRead_ = true;
    const std::string path = SpriteSheets::ImagePath().string();
    int w = 0, h = 0, n = 0;
    unsigned char* data = path.empty() ? nullptr : stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
      Logger::Info("ui: cannot read the sprite image " + path);
    } else {
      const int rows = std::min(h, spriteRows_), cols = std::min(w, width_);
      for (int y = 0; y < rows; ++y) {
        const unsigned char* src = data + static_cast<size_t>(y) * w * 4;
        uint8_t* dst = pixels_.data() + static_cast<size_t>(y) * width_ * 4;
        for (int x = 0; x < cols; ++x) {
          const unsigned a = src[x * 4 + 3];
          // Colours are multiplied by alpha with rounding: 200 at alpha 128 becomes 100.
          for (int c = 0; c < 3; ++c) dst[x * 4 + c] = static_cast<uint8_t>((src[x * 4 + c] * a + 127) / 255);
          dst[x * 4 + 3] = static_cast<uint8_t>(a);
        }
      }
      stbi_image_free(data);
      Touch(0, spriteRows_);
    }
  }
  return pixels_;
}

// Fills a shelf from left to right and opens the next one below the tallest bitmap so far. x and y
// are written just on success.
bool UiAtlas::Pack(int w, int h, int& x, int& y) {
  if (w + kGutter > width_) return false;
  if (shelfX_ + w + kGutter > width_) {
    shelfY_ += shelfH_ + kGutter;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + kGutter > height_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + kGutter;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

const AtlasGlyph* UiAtlas::Glyph(FontStyle font, char32_t cp) {
  // The font goes in the upper 32 bits and the code point in the lower, so the same character in
  // two fonts has two entries.
  const uint64_t key = (static_cast<uint64_t>(font) << 32) | cp;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  if (missing_.count(key)) return nullptr;
  SdfBitmap bitmap;
  if (!Font::Get(font).RenderSdf(cp, bitmap) || bitmap.width <= 0 || bitmap.height <= 0) {
    // Failures are remembered too, which spares rendering the bitmap again for each use.
    missing_[key] = true;
    return nullptr;
  }
  int x = 0, y = 0;
  if (!Pack(bitmap.width, bitmap.height, x, y)) {
    if (!reportedFull_) Logger::Info("ui: the glyph atlas is full; further new characters are not drawn");
    reportedFull_ = true;
    missing_[key] = true;
    return nullptr;
  }
  pixels();  // sprites first, so a later first read does not overwrite the glyph area's dirty range
  for (int row = 0; row < bitmap.height; ++row) {
    uint8_t* dst = pixels_.data() + (static_cast<size_t>(y + row) * width_ + x) * 4;
    for (int col = 0; col < bitmap.width; ++col) {
      const uint8_t d = bitmap.pixels[static_cast<size_t>(row) * bitmap.width + col];
      dst[col * 4 + 0] = dst[col * 4 + 1] = dst[col * 4 + 2] = 255;
      dst[col * 4 + 3] = d;
    }
  }
  Touch(y, y + bitmap.height);
  AtlasGlyph g;
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  g.uvMin = Vec2(x / w, (y + bitmap.height) / h);
  g.uvMax = Vec2((x + bitmap.width) / w, y / h);
  // Dividing by the raster size gives em units, so one bitmap serves all text sizes.
  g.origin = bitmap.origin / Font::kSdfSize;
  g.size = Vec2(bitmap.width, bitmap.height) / Font::kSdfSize;
  // Entries are not erased, and an unordered_map keeps its elements in place when it grows, so the
  // returned pointer stays valid.
  return &glyphs_.emplace(key, g).first->second;
}

}  // namespace wobble::ui
