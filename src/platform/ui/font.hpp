#pragma once
// The UI's two faces of DejaVu Sans (regular and bold), read with stb_truetype. Layout needs only the
// metrics, so it works headless; signed-distance bitmaps for the atlas are made only when drawing.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/math.hpp"

namespace wobble::ui {

enum class FontStyle : uint8_t { Regular, Bold };

// In em units (multiply by the font size in pixels); y up from the baseline.
struct GlyphMetrics {
  float advance = 0;
  Vec2 min{0}, max{0};
  bool empty = true;  // nothing to draw (a space)
};

struct SdfBitmap {
  int width = 0, height = 0;
  Vec2 origin{0};               // bottom-left of the bitmap relative to the pen, in pixels at kSdfSize, y up
  std::vector<uint8_t> pixels;  // rows from the top
};

class Font {
 public:
  static constexpr float kSdfSize = 40;   // pixels per em of the atlas glyphs
  static constexpr int kSdfPadding = 6;   // pixels of distance field around each glyph
  static constexpr int kSdfOnEdge = 128;  // the value on the outline

  static Font& Get(FontStyle style);

  ~Font();
  bool loaded() const { return data_ != nullptr; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative
  float lineGap() const { return lineGap_; }

  // The code point actually drawn for cp: itself, or a replacement when the face lacks it.
  char32_t Resolve(char32_t cp);
  const GlyphMetrics& Metrics(char32_t cp);
  float Kerning(char32_t left, char32_t right);
  bool RenderSdf(char32_t cp, SdfBitmap& out);

 private:
  explicit Font(FontStyle style);
  struct Data;
  std::unique_ptr<Data> data_;
  float ascent_ = 0.93f, descent_ = -0.24f, lineGap_ = 0;
};

}  // namespace wobble::ui
