#pragma once
// The one texture the UI draws from: the sprite sheet image at the top, distance-field glyphs packed in
// shelves below it as text first needs them. CPU side only; the GL renderer uploads what changed.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble::ui {

struct AtlasGlyph {
  Vec2 uvMin{0}, uvMax{0};  // uv of the bitmap's bottom-left and top-right
  Vec2 origin{0};           // bottom-left relative to the pen, in em
  Vec2 size{0};             // in em
};

class UiAtlas {
 public:
  static UiAtlas& Get();

  int width() const { return width_; }
  int height() const { return height_; }
  // uv of a sprite's bottom-left and top-right corners (v grows downwards in the image).
  void SpriteUv(const SpriteInfo& sprite, Vec2& uvMin, Vec2& uvMax) const;
  // Null when the face cannot draw it or the atlas is full (logged once).
  const AtlasGlyph* Glyph(FontStyle font, char32_t cp);

  // Pixels (RGBA8, premultiplied, rows from the top) for upload; sprite pixels are read on first call.
  const std::vector<uint8_t>& pixels();
  // Rows changed since the last MarkUploaded ([first, end)); empty when nothing changed.
  int dirtyFirst() const { return dirtyFirst_; }
  int dirtyEnd() const { return dirtyEnd_; }
  void MarkUploaded() { dirtyFirst_ = dirtyEnd_ = 0; }
  // Everything changes (a new GL context needs it all again).
  void MarkAllDirty();

 private:
  UiAtlas();
  void Touch(int first, int end);
  bool Pack(int w, int h, int& x, int& y);

  int width_ = 2048, height_ = 2048;
  int spriteRows_ = 0;
  std::vector<uint8_t> pixels_;
  bool spritesRead_ = false;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  bool reportedFull_ = false;
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
  std::unordered_map<uint64_t, bool> missing_;
  int dirtyFirst_ = 0, dirtyEnd_ = 0;
};

}  // namespace wobble::ui
