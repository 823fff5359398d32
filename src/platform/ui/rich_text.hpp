#pragma once
// The rich-text markup of labels: `\n` line breaks, <size=N> (also N% and +N / -N) ... </size>,
// <color=#rrggbb[aa]> ... </color>, <b> ... </b>, <sprite="Sheet" index=N> and <noparse> ... </noparse>.
// A tag that does not parse, an unknown tag and a closing tag with nothing open are shown as typed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble::ui {

struct TextStyle {
  float size = 36;
  Color color{1, 1, 1, 1};
  FontStyle font = FontStyle::Bold;
};

enum class TextItemKind : uint8_t { Glyph, Sprite, LineBreak };

struct TextItem {
  TextItemKind kind = TextItemKind::Glyph;
  char32_t codepoint = 0;  // glyphs
  SpriteRef sprite;        // sprites
  float size = 0;
  Color color;
  FontStyle font = FontStyle::Bold;
  int source = 0;  // index of the first code point of this item in the source text
};

namespace RichText {

// Items in reading order. With rich false every code point is a glyph (a '\n' still breaks the line).
std::vector<TextItem> Parse(std::string_view text, const TextStyle& base, bool rich = true);

// Text that shows exactly as written, whatever markup it holds (player names entering rich text).
std::string Escape(std::string_view text);

// The visible characters of the text, sprites and tags left out, line breaks as '\n'.
std::string VisibleText(std::string_view text);

}  // namespace RichText

namespace Utf8 {
// Invalid bytes decode as U+FFFD, one per byte.
std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);
void Append(std::string& out, char32_t cp);
size_t Length(std::string_view text);  // code points
}  // namespace Utf8

}  // namespace wobble::ui
