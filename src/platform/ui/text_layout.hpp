#pragma once
// Lines, alignment and word wrapping of parsed text inside a rectangle. Pure computation on the font
// metrics: the same on a headless server as on screen.
#include <vector>

#include "platform/ui/rect_transform.hpp"
#include "platform/ui/rich_text.hpp"

namespace wobble::ui {

enum class TextAlignment : uint8_t {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight,
};

struct TextLayoutOptions {
  Rect rect;  // y up
  TextAlignment alignment = TextAlignment::Center;
  bool wrap = true;
  float lineSpacing = 1;  // times the natural line height
  // The style of a line with nothing on it (an empty text still has a line, for a caret).
  float emptyLineSize = 36;
  FontStyle emptyLineFont = FontStyle::Bold;
};

struct PlacedGlyph {
  char32_t codepoint = 0;
  FontStyle font = FontStyle::Bold;
  float size = 0;
  Vec2 origin{0};  // pen position on the baseline
  Color color;
  int item = 0;
};

struct PlacedSprite {
  SpriteRef sprite;
  Rect rect;
  Color color;
  int item = 0;
};

struct TextLine {
  float baseline = 0;
  float ascent = 0;   // above the baseline
  float descent = 0;  // below it (negative)
  float left = 0;
  float width = 0;         // without trailing spaces
  int first = 0, end = 0;  // items [first, end)
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // visible glyphs only
  std::vector<PlacedSprite> sprites;
  std::vector<TextLine> lines;
  Vec2 contentSize{0};  // widest line by total height
  // The pen before item i (x, baseline) for i in [0, items]; the last is the end of the text.
  std::vector<Vec2> caret;
  std::vector<int> caretLine;
  bool brokeWord = false;  // a word too long for its line was cut where it overflowed
};

// The height a sprite takes on a line of text of that size: the font's ascent to descent.
float SpriteLineHeight(float size, FontStyle font);

TextLayout LayoutText(const std::vector<TextItem>& items, const TextLayoutOptions& options);

}  // namespace wobble::ui
