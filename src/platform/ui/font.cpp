/*
 * Reads one TrueType face per style and answers questions about single code points from it: which
 * one is really drawn, its metrics, its kerning and its distance-field bitmap. Font::Get builds a
 * face on first use; the queries then go through Resolve to a glyph index and scale font units to
 * em. Replacements, metrics and kerning are cached in Data, while bitmaps are made anew on each
 * call. If no file loads, data_ stays null and each query takes a fallback.
 */
#include "platform/ui/font.hpp"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"

namespace wobble::ui {

struct Font::Data {
  // The font info points into these bytes, so they must stay unchanged and live as long as it
  // does.
  std::vector<unsigned char> file;
  stbtt_fontinfo info{};
  float emScale = 1;  // font units to em
  std::unordered_map<char32_t, GlyphMetrics> metrics;
  // Keyed by the pair: left code point in the high 32 bits, right in the low.
  std::unordered_map<uint64_t, float> kerning;
  std::unordered_map<char32_t, char32_t> resolved;
};

namespace {

// A file that cannot be opened gives the same empty result as an empty one; the constructor skips
// both.
std::vector<unsigned char> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Without the face, layout still works with plain fixed metrics (nothing is drawn).
GlyphMetrics FallbackMetrics(char32_t cp) {
  GlyphMetrics m;
  m.advance = 0.6f;
  if (cp != U' ') {
    m.min = Vec2(0.05f, 0);
    m.max = Vec2(0.55f, 0.72f);
    m.empty = false;
  }
  return m;
}

}  // namespace

// The style's value is the array index, so a new FontStyle needs a larger array.
Font& Font::Get(FontStyle style) {
  static std::array<std::unique_ptr<Font>, 2> fonts;
  auto& f = fonts[static_cast<int>(style)];
  if (!f) f.reset(new Font(style));
  return *f;
}

// The first candidate that parses wins, the assets folder before the system one. If none does, the
// default ascent and descent from the header stay.
Font::Font(FontStyle style) {
  const char* file = style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  const std::filesystem::path candidates[] = {
      Paths::AssetsDir() / "ui" / "fonts" / file,
      std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file};
  for (const auto& path : candidates) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    auto data = std::make_unique<Data>();
    data->file = ReadFile(path);
    if (data->file.empty() ||
        !stbtt_InitFont(&data->info, data->file.data(), stbtt_GetFontOffsetForIndex(data->file.data(), 0)))
      continue;
    // Scaled so that one em is one pixel: in a face of 2048 units per em, an advance of 1024
    // becomes 0.5.
    data->emScale = stbtt_ScaleForMappingEmToPixels(&data->info, 1.0f);
    int a, d, g;
    stbtt_GetFontVMetrics(&data->info, &a, &d, &g);
    ascent_ = a * data->emScale;
    descent_ = d * data->emScale;
    lineGap_ = g * data->emScale;
    data_ = std::move(data);
    return;
  }
  Logger::Info(std::string("ui: font ") + file +
               " not found (install fonts-dejavu-core); text is laid out but not drawn");
}

Font::~Font() = default;

char32_t Font::Resolve(char32_t cp) {
  if (!data_) return cp;
  auto it = data_->resolved.find(cp);
  if (it != data_->resolved.end()) return it->second;
  char32_t r = cp;
  // Glyph index 0 means the face lacks the character.
  if (stbtt_FindGlyphIndex(&data_->info, static_cast<int>(cp)) == 0) {
    r = stbtt_FindGlyphIndex(&data_->info, 0xFFFD) != 0 ? U'\uFFFD' : U'?';
  }
  data_->resolved.emplace(cp, r);
  return r;
}

// Cached entries keep their address when the map grows, so those references stay valid. The
// fallback is overwritten by the next call on the same thread: copy it before asking for another.
const GlyphMetrics& Font::Metrics(char32_t cp) {
  static thread_local GlyphMetrics fallback;
  if (!data_) {
    fallback = FallbackMetrics(cp);
    return fallback;
  }
  auto it = data_->metrics.find(cp);
  if (it != data_->metrics.end()) return it->second;
  GlyphMetrics m;
  const int glyph = stbtt_FindGlyphIndex(&data_->info, static_cast<int>(Resolve(cp)));
  int advance, lsb;
  stbtt_GetGlyphHMetrics(&data_->info, glyph, &advance, &lsb);
  m.advance = advance * data_->emScale;
  int x0, y0, x1, y1;
  // A glyph without an outline keeps its advance but stays marked empty, with a zero box.
  if (!stbtt_IsGlyphEmpty(&data_->info, glyph) &&
      stbtt_GetGlyphBox(&data_->info, glyph, &x0, &y0, &x1, &y1)) {
    m.min = Vec2(x0, y0) * data_->emScale;
    m.max = Vec2(x1, y1) * data_->emScale;
    m.empty = false;
  }
  return data_->metrics.emplace(cp, m).first->second;
}

float Font::Kerning(char32_t left, char32_t right) {
  if (!data_) return 0;
  const uint64_t key = (static_cast<uint64_t>(left) << 32) | right;
  auto it = data_->kerning.find(key);
  if (it != data_->kerning.end()) return it->second;
  const int a = stbtt_FindGlyphIndex(&data_->info, static_cast<int>(Resolve(left)));
  const int b = stbtt_FindGlyphIndex(&data_->info, static_cast<int>(Resolve(right)));
  const float k = stbtt_GetGlyphKernAdvance(&data_->info, a, b) * data_->emScale;
  data_->kerning.emplace(key, k);
  return k;
}

// On false, out is left untouched.
bool Font::RenderSdf(char32_t cp, SdfBitmap& out) {
  if (!data_) return false;
  const int glyph = stbtt_FindGlyphIndex(&data_->info, static_cast<int>(Resolve(cp)));
  const float scale = data_->emScale * kSdfSize;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  // The field loses 128 / 6, about 21.3, per pixel, so it falls from 128 on the outline to 0 at
  // the edge of the padding.
  unsigned char* sdf = stbtt_GetGlyphSDF(&data_->info, scale, glyph, kSdfPadding, kSdfOnEdge,
                                         static_cast<float>(kSdfOnEdge) / kSdfPadding, &w, &h, &xoff, &yoff);
  if (!sdf) return false;
  out.width = w;
  out.height = h;
  // stb gives the top-left offset with y down; the origin here is the bottom-left with y up.
  out.origin = Vec2(static_cast<float>(xoff), static_cast<float>(-(yoff + h)));
  out.pixels.assign(sdf, sdf + static_cast<size_t>(w) * h);
  stbtt_FreeSDF(sdf, nullptr);
  return true;
}

}  // namespace wobble::ui
