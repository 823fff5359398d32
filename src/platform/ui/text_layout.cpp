/*
 * LayoutText turns a flat list of parsed items into placed glyphs, sprites, lines and caret
 * positions. It measures the items, cuts them greedily into spans, stacks the baselines downwards
 * from zero and then shifts the block into the rectangle by the alignment. Measurements, spans and
 * caret entries share the item index, so a placed glyph or sprite can be traced back to its item.
 * With y pointing up, baselines are negative until the block's top is added.
 */
#include "platform/ui/text_layout.hpp"

#include <algorithm>

namespace wobble::ui {
namespace {

struct Measured {
  float width = 0;    // advance, kerning with the previous glyph included
  float ascent = 0;   // extent above the baseline
  float descent = 0;  // below (negative)
  float gap = 0;
  float kern = 0;  // shift from the previous glyph, part of width
  bool space = false;
  bool lineBreak = false;
  const SpriteInfo* sprite = nullptr;
};

// Font metrics are per unit of size and are scaled by the item's own size, so styles can mix on a
// line. A line break gets ascent, descent and gap but no width, which gives a line holding just a
// break its normal height.
Measured Measure(const TextItem& item, const TextItem* previous) {
  Measured m;
  Font& font = Font::Get(item.font);
  m.ascent = font.ascent() * item.size;
  m.descent = font.descent() * item.size;
  m.gap = font.lineGap() * item.size;
  switch (item.kind) {
    case TextItemKind::LineBreak:
      m.lineBreak = true;
      break;
    case TextItemKind::Glyph: {
      m.width = font.Metrics(item.codepoint).advance * item.size;
      // A pair is kerned when both glyphs share font and size; across a style change or a sprite,
      // kern stays 0.
      if (previous && previous->kind == TextItemKind::Glyph && previous->font == item.font &&
          previous->size == item.size)
        m.kern = font.Kerning(previous->codepoint, item.codepoint) * item.size;
      m.width += m.kern;
      m.space = item.codepoint == U' ';
      break;
    }
    case TextItemKind::Sprite: {
      m.sprite = SpriteSheets::Find(item.sprite);
      // A sprite that is not found keeps width 0 and a null pointer, so it takes no room and is
      // skipped when placing.
      if (m.sprite) m.width = SpriteLineHeight(item.size, item.font) * m.sprite->aspect();
      break;
    }
  }
  return m;
}

}  // namespace

float SpriteLineHeight(float size, FontStyle font) {
  const Font& f = Font::Get(font);
  // Descent is negative, so subtracting it adds the part below the baseline.
  return (f.ascent() - f.descent()) * size;
}

TextLayout LayoutText(const std::vector<TextItem>& items, const TextLayoutOptions& options) {
  TextLayout out;
  const int n = static_cast<int>(items.size());
  std::vector<Measured> m(n);
  for (int i = 0; i < n; ++i) m[i] = Measure(items[i], i > 0 ? &items[i - 1] : nullptr);

  // Break into lines: [first, end), a line break item ends its line and belongs to it.
  struct Span {
    int first, end;
  };
  std::vector<Span> spans;
  const float maxWidth = options.rect.width;
  int first = 0;
  float width = 0;
  int lastBreak = -1;  // items after a space: a line may start there
  for (int i = 0; i < n; ++i) {
    if (m[i].lineBreak) {
      spans.push_back({first, i + 1});
      first = i + 1;
      width = 0;
      lastBreak = -1;
      continue;
    }
    // Spaces may hang over the edge, and the first item of a line is taken however wide it is, so
    // a narrow rectangle cannot cause an endless run of empty lines. The 0.01 absorbs rounding
    // when the text fits exactly.
    const bool overflows = options.wrap && !m[i].space && i > first && width + m[i].width > maxWidth + 0.01f;
    if (overflows) {
      // With items 10 wide and room for 50, "aaa bbb" overflows at item 5; lastBreak is 4, so the
      // line is [0, 4). The new line's width is then summed again from item 4 up to the current
      // one.
      const int cut = lastBreak > first ? lastBreak : i;
      out.brokeWord = out.brokeWord || cut == i;
      spans.push_back({first, cut});
      first = cut;
      width = 0;
      for (int k = first; k < i; ++k) width += m[k].width;
      lastBreak = -1;
    }
    width += m[i].width;
    // A line may start after a space or after a hyphen inside a word.
    if (m[i].space || (items[i].kind == TextItemKind::Glyph && items[i].codepoint == U'-')) lastBreak = i + 1;
  }
  // This closing span is added even when empty, so an empty text, or one ending in a break, still
  // has a last line for the caret.
  spans.push_back({first, n});

  // Vertical metrics of each line, then the baselines from the top.
  const TextItem* lastStyle = n > 0 ? &items[n - 1] : nullptr;
  const FontStyle endFont = lastStyle ? lastStyle->font : options.emptyLineFont;
  const float endSize = lastStyle ? lastStyle->size : options.emptyLineSize;
  const float baseAscent = Font::Get(endFont).ascent() * endSize;
  const float baseDescent = Font::Get(endFont).descent() * endSize;
  float y = 0;
  float previousDescent = 0, previousGap = 0;
  for (size_t s = 0; s < spans.size(); ++s) {
    TextLine line;
    line.first = spans[s].first;
    line.end = spans[s].end;
    float gap = 0;
    bool any = false;
    for (int i = line.first; i < line.end; ++i) {
      // The first item replaces the zero defaults; later ones can just widen the extent.
      line.ascent = any ? std::max(line.ascent, m[i].ascent) : m[i].ascent;
      line.descent = any ? std::min(line.descent, m[i].descent) : m[i].descent;
      gap = std::max(gap, m[i].gap);
      any = true;
    }
    if (!any) {  // an empty last line takes the style of the text's end
      line.ascent = baseAscent;
      line.descent = baseDescent;
    }
    // Trailing spaces and the break do not count towards the width.
    int visibleEnd = line.end;
    while (visibleEnd > line.first && (m[visibleEnd - 1].space || m[visibleEnd - 1].lineBreak)) --visibleEnd;
    for (int i = line.first; i < visibleEnd; ++i) line.width += m[i].width;
    if (s == 0) {
      y = -line.ascent;
    } else {
      // Ascent 30, descent -10 and gap 4 give a step of -44 at spacing 1: baselines -30 and -74,
      // height 84.
      y += (previousDescent - previousGap - line.ascent) * options.lineSpacing;
    }
    line.baseline = y;
    previousDescent = line.descent;
    previousGap = gap;
    out.lines.push_back(line);
  }
  const float height = out.lines.empty() ? 0 : -(out.lines.back().baseline + out.lines.back().descent);
  float widest = 0;
  for (const auto& l : out.lines) widest = std::max(widest, l.width);
  out.contentSize = Vec2(widest, height);

  // Place the block and each line.
  const Rect& r = options.rect;
  // The enum runs row by row, three columns each: BottomLeft is 6, so column 0 and row 2.
  const int a = static_cast<int>(options.alignment);
  const int column = a % 3, row = a / 3;
  float top;
  if (row == 0) {
    top = r.y + r.height;
  } else if (row == 1) {
    top = r.y + (r.height + height) * 0.5f;
  } else {
    top = r.y + height;
  }
  // One entry more than there are items, for the caret behind the last one.
  out.caret.assign(n + 1, Vec2(0));
  out.caretLine.assign(n + 1, 0);
  for (size_t li = 0; li < out.lines.size(); ++li) {
    TextLine& line = out.lines[li];
    line.baseline += top;
    if (column == 0) {
      line.left = r.x;
    } else if (column == 1) {
      line.left = r.x + (r.width - line.width) * 0.5f;
    } else {
      line.left = r.x + r.width - line.width;
    }
    float x = line.left;
    for (int i = line.first; i < line.end; ++i) {
      out.caret[i] = Vec2(x, line.baseline);
      out.caretLine[i] = static_cast<int>(li);
      const TextItem& item = items[i];
      if (item.kind == TextItemKind::Glyph && !Font::Get(item.font).Metrics(item.codepoint).empty) {
        // The kerning is part of the item's width but lies before the glyph, so the glyph is drawn
        // that much further along than its caret.
        out.glyphs.push_back(
            {item.codepoint, item.font, item.size, Vec2(x + m[i].kern, line.baseline), item.color, i});
      } else if (item.kind == TextItemKind::Sprite && m[i].sprite) {
        const float h = SpriteLineHeight(item.size, item.font);
        out.sprites.push_back({item.sprite, Rect{x, line.baseline + m[i].descent, m[i].width, h},
                               Color{1, 1, 1, item.color.a}, i});
      }
      if (!m[i].lineBreak) x += m[i].width;
    }
    if (li + 1 == out.lines.size()) {
      out.caret[n] = Vec2(x, line.baseline);
      out.caretLine[n] = static_cast<int>(li);
    }
  }
  return out;
}

}  // namespace wobble::ui
