/*
 * Turns UTF-8 label text into a flat list of styled glyphs, sprites and line breaks. Parse decodes
 * the bytes to code points and hands them to a Parser, which walks them once, keeping a stack each
 * for size, color and font, and stamps the tops of those stacks on each item it emits. A tag
 * either changes that state or adds a sprite; one that is refused falls through and is emitted
 * character by character. Escape and VisibleText build on the same tag rules.
 */
#include "platform/ui/rich_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace wobble::ui {

namespace Utf8 {

// The lead byte gives the number of continuation bytes, and each of those adds six bits: E2 82 AC
// starts at 2, becomes 0x82, then 0x20AC. On failure only one byte is skipped, so decoding can
// pick up again at the very next byte; E2 82 at the end of the text gives two U+FFFD.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t cp;
    if (c < 0x80) {
      extra = 0;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    if (i + extra >= s.size()) {  // cut short
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    // The smallest value that needs each length. A longer form than necessary is refused, as C0 80
    // for zero, and so are surrogates and values above 0x10FFFF.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// The inverse of Decode for one code point: 0x20AC becomes E2 82 AC. The value is not checked, so
// callers pass valid code points.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) Append(out, c);
  return out;
}

// Decodes the whole text to count it, so the cost grows with the length and each invalid byte
// counts as one.
size_t Length(std::string_view text) {
  return Decode(text).size();
}

}  // namespace Utf8

namespace {

using Text = std::u32string_view;

bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t';
}

// The position must not lie past the end, or substr throws; a prefix longer than what is left
// simply does not match.
bool StartsWith(Text s, size_t at, Text prefix) {
  return s.substr(at, prefix.size()) == prefix;
}

// Reads a decimal number (optionally signed, optionally with a fraction).
bool ReadNumber(Text s, float& out) {
  std::string ascii;
  for (char32_t c : s) {
    if (c > 0x7F) return false;
    ascii.push_back(static_cast<char>(c));
  }
  if (ascii.empty()) return false;
  const char* begin = ascii.data();
  const char* end = begin + ascii.size();
  // from_chars accepts a leading minus but not a plus, so the plus is skipped here. The check on
  // ptr below refuses trailing characters, as in "12px".
  if (*begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end;
}

bool ReadIndex(Text s, int& out) {
  // Nine digits at most keep the value at 999999999 or less, which fits an int without overflow.
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char32_t c : s) {
    if (c < U'0' || c > U'9') return false;
    v = v * 10 + static_cast<int>(c - U'0');
  }
  out = v;
  return true;
}

int HexDigit(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

// Takes a color name in lower case or a hex form, with or without matching quotes. "#ff8000" gives
// 1, 128 / 255 = 0.502 and 0, with alpha left at 1. On failure out is not touched.
bool ReadColor(Text s, Color& out) {
  struct Named {
    Text name;
    Color color;
  };
  static const Named kNamed[] = {
      {U"white", {1, 1, 1, 1}},     {U"black", {0, 0, 0, 1}},         {U"red", {1, 0, 0, 1}},
      {U"green", {0, 1, 0, 1}},     {U"blue", {0, 0, 1, 1}},          {U"yellow", {1, 0.92f, 0.016f, 1}},
      {U"orange", {1, 0.5f, 0, 1}}, {U"grey", {0.5f, 0.5f, 0.5f, 1}},
  };
  if (s.size() >= 2 && (s.front() == U'"' || s.front() == U'\'') && s.back() == s.front())
    s = s.substr(1, s.size() - 2);
  for (const auto& n : kNamed)
    if (s == n.name) {
      out = n.color;
      return true;
    }
  // Counting the '#', only 7 or 9 characters pass, so the digits come in whole pairs and s[i + 1]
  // below stays in range.
  if (s.empty() || s[0] != U'#' || (s.size() != 7 && s.size() != 9)) return false;
  float v[4] = {1, 1, 1, 1};
  for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    v[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// <sprite="Sheet" index=N>, <sprite=Sheet index=N> or <sprite name="Sheet" index=N>; body excludes '<' '>'.
bool ReadSprite(Text body, SpriteRef& out) {
  // The caller has already matched the first six characters.
  Text rest = body.substr(6);  // after "sprite"
  auto skipSpaces = [&] {
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  };
  // Takes one value off the front of rest. Quotes allow spaces inside; an unquoted value ends at
  // the next space or tab. An empty value or an unclosed quote fails the whole tag.
  auto readValue = [&](std::u32string& value) {
    if (rest.empty()) return false;
    if (rest.front() == U'"' || rest.front() == U'\'') {
      const char32_t q = rest.front();
      const size_t close = rest.find(q, 1);
      if (close == Text::npos) return false;
      value = rest.substr(1, close - 1);
      rest.remove_prefix(close + 1);
    } else {
      size_t n = 0;
      while (n < rest.size() && !IsSpace(rest[n])) ++n;
      value = rest.substr(0, n);
      rest.remove_prefix(n);
    }
    return !value.empty();
  };
  std::u32string sheet, index;
  bool haveSheet = false, haveIndex = false;
  if (!rest.empty() && rest.front() == U'=') {
    rest.remove_prefix(1);
    if (!readValue(sheet)) return false;
    haveSheet = true;
  } else if (rest.empty() || !IsSpace(rest.front())) {
    // Refuses a bare "sprite" and longer words such as "sprites".
    return false;
  }
  for (;;) {
    skipSpaces();
    if (rest.empty()) break;
    const size_t eq = rest.find(U'=');
    if (eq == Text::npos) return false;
    // The key is everything up to '=', so a space before the '=' makes it unknown.
    const Text key = rest.substr(0, eq);
    rest.remove_prefix(eq + 1);
    std::u32string value;
    if (!readValue(value)) return false;
    if (key == U"index" && !haveIndex) {
      index = value;
      haveIndex = true;
    } else if (key == U"name" && !haveSheet) {
      sheet = value;
      haveSheet = true;
    } else {
      // An unknown key, a second index or a second sheet name ends up here and refuses the tag.
      return false;
    }
  }
  int i = 0;
  if (!haveSheet || !haveIndex || !ReadIndex(index, i)) return false;
  out.sheet = Utf8::Encode(sheet);
  out.index = i;
  return true;
}

// Far past any screen's height; beyond it a glyph is only a cost.
constexpr float kMaxSize = 10000;

// Holds a view of the text, which must outlive the parser. Run moves the items out at the end, so
// a parser serves for one run.
class Parser {
 public:
  Parser(Text text, const TextStyle& base) : text_(text) {
    // The base style is the bottom entry of each stack. Pop never removes it, so back() is valid
    // throughout.
    sizes_.push_back(base.size);
    colors_.push_back(base.color);
    bold_.push_back(base.font);
    base_ = base;
  }

  std::vector<TextItem> Run(bool rich) {
    size_t i = 0;
    while (i < text_.size()) {
      const char32_t c = text_[i];
      // Comes before the tag check, so that markup inside <noparse> stays text until the closing
      // tag, whose ten characters are skipped.
      if (noparse_) {
        if (StartsWith(text_, i, U"</noparse>")) {
          noparse_ = false;
          i += 10;
          continue;
        }
        Emit(c, static_cast<int>(i));
        ++i;
        continue;
      }
      if (rich && c == U'<') {
        const size_t close = NextAfter(U'>', i, close_);
        const size_t nextOpen = NextAfter(U'<', i, open_);
        // A '<' opens a tag only if a '>' comes before the next '<'. In "< <b>x" the first '<' is
        // shown and <b> still works.
        if (close != Text::npos && (nextOpen == Text::npos || nextOpen > close) &&
            Tag(text_.substr(i + 1, close - i - 1), static_cast<int>(i))) {
          i = close + 1;
          continue;
        }
      }
      Emit(c, static_cast<int>(i));
      ++i;
    }
    return std::move(items_);
  }

 private:
  void Emit(char32_t c, int source) {
    // Dropping the carriage return makes "\r\n" a single line break.
    if (c == U'\r') return;
    TextItem item;
    item.kind = c == U'\n' ? TextItemKind::LineBreak : TextItemKind::Glyph;
    item.codepoint = c == U'\t' ? U' ' : c;
    Style(item, source);
    items_.push_back(std::move(item));
  }

  void Style(TextItem& item, int source) {
    item.size = sizes_.back();
    item.color = colors_.back();
    item.font = bold_.back();
    item.source = source;
  }

  // Returns true when the body was consumed as a tag; on false no state has changed and Run shows
  // the '<'. Each property has its own stack, so tags of different kinds may overlap without being
  // closed in nested order.
  bool Tag(Text body, int source) {
    if (body == U"noparse") {
      noparse_ = true;
      return true;
    }
    if (body == U"b") {
      bold_.push_back(FontStyle::Bold);
      return true;
    }
    if (body == U"/b") return Pop(bold_);
    if (body == U"/size") return Pop(sizes_);
    if (body == U"/color") return Pop(colors_);
    if (StartsWith(body, 0, U"size=")) {
      Text v = body.substr(5);
      float n;
      float size;
      if (!v.empty() && v.back() == U'%') {
        if (!ReadNumber(v.substr(0, v.size() - 1), n) || n < 0) return false;
        // Percentages refer to the base size, signed numbers to the current one. With base 36,
        // <size=50%> gives 18, and <size=+4> inside it gives 22.
        size = base_.size * n / 100.0f;
      } else if (!v.empty() && (v.front() == U'+' || v.front() == U'-')) {
        if (!ReadNumber(v, n)) return false;
        size = sizes_.back() + n;
      } else {
        if (!ReadNumber(v, n) || n < 0) return false;
        size = n;
      }
      // inf, or a sum or percentage past the float range, is no size a glyph can be drawn at.
      if (!std::isfinite(size)) return false;
      // A signed step can go below zero, such as -40 from 36; that is clamped to 0.
      sizes_.push_back(std::clamp(size, 0.0f, kMaxSize));
      return true;
    }
    if (StartsWith(body, 0, U"color=")) {
      Color c;
      if (!ReadColor(body.substr(6), c)) return false;
      colors_.push_back(c);
      return true;
    }
    if (StartsWith(body, 0, U"sprite")) {
      TextItem item;
      if (!ReadSprite(body, item.sprite)) return false;
      item.kind = TextItemKind::Sprite;
      Style(item, source);
      items_.push_back(std::move(item));
      return true;
    }
    return false;
  }

  // The first c after position i. The scan only moves forward, so each search picks up where the last
  // one ended and a run of '<' costs one pass over the text, not one pass per '<'.
  size_t NextAfter(char32_t c, size_t i, size_t& cached) const {
    // A cached hit beyond i is still the nearest, as long as i never goes back between calls. The
    // starting 0 is not beyond any i, so the first call searches.
    if (cached == Text::npos || cached > i) return cached;
    cached = text_.find(c, i + 1);
    return cached;
  }

  template <class T>
  static bool Pop(std::vector<T>& stack) {
    if (stack.size() <= 1) return false;
    stack.pop_back();
    return true;
  }

  Text text_;
  TextStyle base_;
  std::vector<float> sizes_;
  std::vector<Color> colors_;
  std::vector<FontStyle> bold_;
  std::vector<TextItem> items_;
  bool noparse_ = false;
  size_t close_ = 0;  // the next '>' and '<' found so far (npos: none left)
  size_t open_ = 0;
};

}  // namespace

namespace RichText {

std::vector<TextItem> Parse(std::string_view text, const TextStyle& base, bool rich) {
  // Kept in a local because the parser only views it.
  const std::u32string decoded = Utf8::Decode(text);
  return Parser(decoded, base).Run(rich);
}

std::string Escape(std::string_view text) {
  // Inside <noparse> only its own closing tag means anything; one inside the text is split so that the
  // '<' is shown by itself (a lone '<' before a tag is not a tag).
  std::string out = "<noparse>";
  size_t at = 0;
  for (;;) {
    const size_t hit = text.find("</noparse>", at);
    if (hit == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, hit - at));
    // Closes the block, leaves a bare '<' that is shown because another '<' follows before any
    // '>', then reopens the block for the remaining "/noparse>".
    out.append("</noparse><<noparse>/noparse>");
    at = hit + 10;
  }
  out.append("</noparse>");
  return out;
}

std::string VisibleText(std::string_view text) {
  std::string out;
  // The default style does here, since only the kind and code point are used. Tabs come out as
  // spaces, as the parser emits them.
  for (const TextItem& item : Parse(text, TextStyle{}, true)) {
    if (item.kind == TextItemKind::Glyph) Utf8::Append(out, item.codepoint);
    if (item.kind == TextItemKind::LineBreak) out.push_back('\n');
  }
  return out;
}

}  // namespace RichText
}  // namespace wobble::ui
