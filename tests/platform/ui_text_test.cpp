// Rich-text parsing and the layout of labels: line breaks, size tags, inline sprites, malformed markup
// shown as typed, wrapping and alignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/logger.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/rich_text.hpp"
#include "platform/ui/sprites.hpp"
#include "platform/ui/text_layout.hpp"
#include "ui_fixture.hpp"

namespace wobble::ui {
namespace {

// Checks text in two layers, with 40 as the base size throughout. The parse tests turn markup into
// items, and Describe writes those back as a short string that a table row can hold. The layout
// tests pass parsed items on to LayoutText through Lay and compare positions with the font's own
// metrics times the size, so their expected values follow the font. The last tests go through
// Label, which adds shrinking to fit.
constexpr float kBase = 40;

// Glyphs as themselves, line breaks as '\n', sprites as [Sheet:index], and {N} wherever the size changes.
std::string Describe(const std::vector<TextItem>& items) {
  std::string out;
  // Starts at the base size, so text at 40 carries no marker and only a change adds one.
  float size = kBase;
  for (const TextItem& item : items) {
    if (item.size != size) {
      // The cast drops fractions, so a size of 20.5 would show as {20}; the tables use whole
      // sizes.
      out += "{" + std::to_string(static_cast<int>(item.size)) + "}";
      size = item.size;
    }
    switch (item.kind) {
      case TextItemKind::Glyph:
        Utf8::Append(out, item.codepoint);
        break;
      case TextItemKind::LineBreak:
        out += "\n";
        break;
      case TextItemKind::Sprite:
        out += "[" + item.sprite.sheet + ":" + std::to_string(item.sprite.index) + "]";
        break;
    }
  }
  return out;
}

std::string ParseToString(const std::string& text) {
  return Describe(RichText::Parse(text, TextStyle{kBase, {1, 1, 1, 1}, FontStyle::Bold}));
}

// expected is written in Describe's notation. A row whose expected equals its input holds either
// plain text or markup that does not parse and so stays as typed.
struct ParseCase {
  const char* name;
  std::string input;
  std::string expected;
};

class UiRichTextParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UiRichTextParse, ReadsMarkupAndShowsTheRestAsTyped) {
  EXPECT_EQ(ParseToString(GetParam().input), GetParam().expected);
}

// Sizes work out from 40: 50% gives 20. A signed size counts from the current one, so +10 gives 50
// and -20 then gives 30, not 20. A closing tag returns to the size outside it. In the last row
// both sizes are capped at 10000, so the second tag changes nothing and adds no marker.
INSTANTIATE_TEST_SUITE_P(
    UiTable, UiRichTextParse,
    ::testing::Values(
        ParseCase{"plain", "Hello there", "Hello there"},
        ParseCase{"line_break", "QUALIFIED \n<size=80>3/10", "QUALIFIED \n{80}3/10"},
        ParseCase{"size_closed", "a<size=20>b</size>c", "a{20}b{40}c"},
        ParseCase{"size_nested", "<size=60>a<size=30>b</size>c</size>", "{60}a{30}b{60}c"},
        ParseCase{"size_percent", "<size=50%>x", "{20}x"},
        ParseCase{"size_relative", "<size=+10>x<size=-20>y", "{50}x{30}y"},
        ParseCase{"sprite", "<sprite=\"CountryIcons\" index=12> Ali", "[CountryIcons:12] Ali"},
        ParseCase{"sprite_name_form", "<sprite name=\"CoinOutline\" index=0>", "[CoinOutline:0]"},
        ParseCase{"sprite_single_quotes", "+5 <sprite='CrownOutline' index=0>", "+5 [CrownOutline:0]"},
        ParseCase{"sprite_in_size", "<size=80><sprite=\"DefaultCountry\" index=0></size>x",
                  "{80}[DefaultCountry:0]{40}x"},
        ParseCase{"size_not_a_number", "<size=abc>x", "<size=abc>x"},
        ParseCase{"tag_not_closed", "<size=80 x", "<size=80 x"},
        ParseCase{"unknown_tag", "<wobble>hi", "<wobble>hi"},
        ParseCase{"stray_closing_tag", "a</size>b", "a</size>b"},
        ParseCase{"sprite_without_index", "<sprite=\"CountryIcons\">", "<sprite=\"CountryIcons\">"},
        ParseCase{"sprite_negative_index", "<sprite=\"CountryIcons\" index=-1>",
                  "<sprite=\"CountryIcons\" index=-1>"},
        ParseCase{"sprite_unclosed_quote", "<sprite=\"CountryIcons index=1>",
                  "<sprite=\"CountryIcons index=1>"},
        ParseCase{"sprite_extra_key", "<sprite=\"A\" index=1 tint=1>", "<sprite=\"A\" index=1 tint=1>"},
        ParseCase{"lone_angle", "a < b > c", "a < b > c"},
        ParseCase{"angle_before_tag", "<<size=10>x", "<{10}x"}, ParseCase{"empty_tag", "<>", "<>"},
        ParseCase{"noparse", "<noparse><b><size=9></noparse>!", "<b><size=9>!"},
        ParseCase{"bold_and_colour_tags_vanish", "<b>x</b><color=#FF0000>y</color>", "xy"},
        ParseCase{"utf8", "Zoë ☺", "Zoë ☺"},
        // Sizes are finite: an infinite or overflowing one is a tag that does not parse.
        ParseCase{"size_infinite", "<size=inf>x", "<size=inf>x"},
        ParseCase{"size_plus_infinite", "<size=+inf>x", "<size=+inf>x"},
        ParseCase{"size_nan", "<size=nan>x", "<size=nan>x"},
        ParseCase{"size_percent_overflows", "<size=1e38%>x", "<size=1e38%>x"},
        ParseCase{"size_huge_is_capped", "<size=3e38>x<size=+3e38>y", "{10000}xy"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UiRichTextTest, EscapedTextShowsEveryTagAsTyped) {
  // The second name holds the closing noparse tag itself. Merely wrapping it in noparse would end
  // the wrapper early, and the bold tag after it would vanish instead of being shown.
  for (const std::string name :
       {"<size=99>Bob", "</noparse><b>x", "<sprite=\"CountryIcons\" index=3>", "a<noparse>b"}) {
    EXPECT_EQ(ParseToString(RichText::Escape(name)), name) << name;
    // An escaped name can sit inside markup without changing it.
    EXPECT_EQ(ParseToString("<size=20>" + RichText::Escape(name) + "</size>!"), "{20}" + name + "{40}!")
        << name;
  }
}

TEST(UiRichTextTest, PlainModeKeepsMarkupAsGlyphs) {
  // The third argument switches markup off, so the tag's 9 characters and the 3 of Bob all become
  // glyphs at the base size.
  const auto items = RichText::Parse("<size=99>Bob", TextStyle{kBase}, false);
  ASSERT_EQ(items.size(), 12u);
  for (const auto& item : items) {
    EXPECT_EQ(item.kind, TextItemKind::Glyph);
    EXPECT_EQ(item.size, kBase);
  }
}

TEST(UiRichTextTest, ColourTagsColourTheirGlyphs) {
  // The last two of the eight hex digits are the alpha: 80 is 128 of 255, about 0.5. After the
  // closing tag, c is back to the blue of the style.
  const auto items = RichText::Parse("a<color=#FF000080>b</color>c", TextStyle{kBase, {0, 0, 1, 1}});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].color, (Color{0, 0, 1, 1}));
  EXPECT_FLOAT_EQ(items[1].color.r, 1);
  EXPECT_FLOAT_EQ(items[1].color.b, 0);
  EXPECT_NEAR(items[1].color.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(items[2].color, (Color{0, 0, 1, 1}));
}

TEST(UiRichTextTest, InvalidUtf8BecomesReplacementCharacters) {
  // The literal is split because a hex escape takes every hex digit that follows: "\xFFb" would be
  // read as a single escape that swallows the b.
  EXPECT_EQ(Utf8::Decode("a\xFF"
                         "b"),
            (std::u32string{U'a', U'\uFFFD', U'b'}));
  // The three-byte character lacks its last byte, and each of the two bytes left gives its own
  // replacement character.
  EXPECT_EQ(Utf8::Decode("\xE2\x98"), (std::u32string{U'\uFFFD', U'\uFFFD'}));  // cut short
  EXPECT_EQ(Utf8::Length("Zoë"), 3u);
}

// ---- Layout

class UiTextLayoutTest : public testing::UiTest {
 protected:
  // A rectangle is x, y, width, height with y growing upward, so the top edge is y + height and
  // lines further down have smaller baselines. emptyLineSize gives a height to text that has no
  // items to take one from.
  static TextLayout Lay(const std::string& text, Rect rect, TextAlignment alignment = TextAlignment::TopLeft,
                        bool wrap = true) {
    TextLayoutOptions o;
    o.rect = rect;
    o.alignment = alignment;
    o.wrap = wrap;
    o.emptyLineSize = kBase;
    return LayoutText(RichText::Parse(text, TextStyle{kBase}), o);
  }
  static float Advance(char32_t c, float size = kBase) {
    // The font's metrics are per unit of size, so they are multiplied by the size to get layout
    // units. The face has to be the one Lay ends up using, since expected positions are worked out
    // from it.
    return Font::Get(FontStyle::Bold).Metrics(c).advance * size;
  }
  Font& font = Font::Get(FontStyle::Bold);
};

TEST_F(UiTextLayoutTest, PlainTextIsOneLineOfItsGlyphs) {
  const TextLayout l = Lay("Hi", Rect{0, 0, 1000, 200});
  ASSERT_EQ(l.lines.size(), 1u);
  ASSERT_EQ(l.glyphs.size(), 2u);
  // Text starts at the top: the first baseline is one ascent below the top edge at 200.
  EXPECT_NEAR(l.lines[0].baseline, 200 - font.ascent() * kBase, 1e-3);
  EXPECT_NEAR(l.glyphs[0].origin.x, 0, 1e-3);
  // Asks for only 80% of the advance, which leaves room for kerning to pull the pair together.
  EXPECT_GT(l.glyphs[1].origin.x, l.glyphs[0].origin.x + Advance(U'H') * 0.8f);
  // The descent is negative, so subtracting it adds the part below the baseline. A single line has
  // no line gap.
  EXPECT_NEAR(l.contentSize.y, (font.ascent() - font.descent()) * kBase, 1e-3);
}

TEST_F(UiTextLayoutTest, LineBreaksStackLinesByTheLineHeight) {
  const TextLayout l = Lay("a\nb\n\nc", Rect{0, 0, 1000, 500});
  // Three breaks make four lines; the third is empty and still takes a full line height.
  ASSERT_EQ(l.lines.size(), 4u);
  const float lineHeight = (font.ascent() - font.descent() + font.lineGap()) * kBase;
  for (size_t i = 1; i < l.lines.size(); ++i)
    EXPECT_NEAR(l.lines[i - 1].baseline - l.lines[i].baseline, lineHeight, 1e-3) << i;
  ASSERT_EQ(l.glyphs.size(), 3u);
  EXPECT_EQ(l.glyphs[2].codepoint, U'c');
  EXPECT_NEAR(l.glyphs[2].origin.y, l.lines[3].baseline, 1e-4);
}

TEST_F(UiTextLayoutTest, SizeTagsScaleGlyphsAndTheirLine) {
  const TextLayout l = Lay("QUALIFIED \n<size=80>3/10", Rect{0, 0, 1000, 500});
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_NEAR(l.lines[0].ascent, font.ascent() * kBase, 1e-3);
  // Each line takes its ascent from its own items, so the size tag after the break leaves the
  // first line as it was.
  EXPECT_NEAR(l.lines[1].ascent, font.ascent() * 80, 1e-3);
  EXPECT_EQ(l.glyphs.back().size, 80);
  // The big second line sits lower: its own ascent below the first line's descent.
  const float gap = l.lines[0].baseline - l.lines[1].baseline;
  // Descent and line gap come from the upper line at 40, the ascent from the lower one at 80.
  EXPECT_NEAR(gap, -font.descent() * kBase + font.lineGap() * kBase + font.ascent() * 80, 1e-3);
}

TEST_F(UiTextLayoutTest, SpritesSitInlineScaledToTheLine) {
  const TextLayout l = Lay("A<sprite=\"CountryIcons\" index=5>B", Rect{0, 0, 1000, 200});
  ASSERT_EQ(l.sprites.size(), 1u);
  const SpriteInfo* flag = SpriteSheets::Find("CountryIcons", 5);
  ASSERT_NE(flag, nullptr);
  const Rect& r = l.sprites[0].rect;
  const float lineHeight = (font.ascent() - font.descent()) * kBase;
  // A sprite is as tall as its line, from descent to ascent, and its width follows from its
  // aspect: a flag of 1.5 is one and a half times as wide as it is tall.
  EXPECT_NEAR(r.height, lineHeight, 1e-3);
  EXPECT_NEAR(r.width, lineHeight * flag->aspect(), 1e-3);
  // The lower edge sits at the descent, below the baseline, not on it.
  EXPECT_NEAR(r.y, l.lines[0].baseline + font.descent() * kBase, 1e-3);
  EXPECT_NEAR(r.x, l.glyphs[0].origin.x + Advance(U'A'), 1e-2);
  // The glyph after it starts where the sprite ends.
  EXPECT_NEAR(l.glyphs[1].origin.x, r.x + r.width, 1.0);
  // A sprite on a bigger line is bigger.
  const TextLayout big = Lay("<size=80><sprite=\"CoinOutline\" index=0>", Rect{0, 0, 1000, 200});
  ASSERT_EQ(big.sprites.size(), 1u);
  EXPECT_NEAR(big.sprites[0].rect.height, (font.ascent() - font.descent()) * 80, 1e-3);
}

TEST_F(UiTextLayoutTest, AnUnknownSpriteTakesNoRoomAndIsLoggedOnce) {
  const TextLayout l =
      Lay("a<sprite=\"NoSuchSheet\" index=0>b<sprite=\"NoSuchSheet\" index=0>", Rect{0, 0, 1000, 200});
  EXPECT_TRUE(l.sprites.empty());
  EXPECT_EQ(l.glyphs.size(), 2u);
  int lines = 0;
  // The comparison gives true or false and adds 1 for each matching line. The sheet is named twice
  // in the text but must be logged once.
  for (const auto& line : Logger::Captured()) lines += line.find("NoSuchSheet") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(UiTextLayoutTest, WrapsAtSpacesWithinTheWidth) {
  const float width = Advance(U'w') * 7;
  const TextLayout l = Lay("one two three four", Rect{0, 0, width, 500});
  ASSERT_GE(l.lines.size(), 2u);
  std::string joined;
  // Each line covers the items from first up to but not including end, so its glyphs are picked by
  // item index. Spaces leave no glyph in joined, so its length after a line tells which word the
  // line ended on: 3, 6, 11 or 15.
  for (const auto& line : l.lines) {
    EXPECT_LE(line.width, width + 0.01f);
    for (const auto& g : l.glyphs)
      if (g.item >= line.first && g.item < line.end) Utf8::Append(joined, g.codepoint);
    // Lines end between words: after "one", "onetwo", "onetwothree" or the end.
    const size_t n = joined.size();
    EXPECT_TRUE(n == 3 || n == 6 || n == 11 || n == 15) << n;
  }
  EXPECT_EQ(joined, "onetwothreefour");
}

TEST_F(UiTextLayoutTest, ALongWordBreaksBetweenLetters) {
  // About four letters fit on a line, so twelve letters need at least three lines. No letter may
  // be lost at a break.
  const float width = Advance(U'a') * 4.5f;
  const TextLayout l = Lay("aaaaaaaaaaaa", Rect{0, 0, width, 500});
  EXPECT_GE(l.lines.size(), 3u);
  for (const auto& line : l.lines) EXPECT_LE(line.width, width + 0.01f);
  EXPECT_EQ(l.glyphs.size(), 12u);
  EXPECT_TRUE(l.brokeWord);
}

TEST_F(UiTextLayoutTest, AHyphenedWordBreaksAfterAHyphen) {
  // Seven letters of room take the first five characters but not all nine, so the line has to
  // break, and a break after the hyphen does not count as cutting a word.
  const float width = Advance(U'a') * 7;
  const TextLayout l = Lay("aaaa-aaaa", Rect{0, 0, width, 500});
  ASSERT_EQ(l.lines.size(), 2u);
  // end is exclusive: items 0 to 4 are the four letters and the hyphen.
  EXPECT_EQ(l.lines[0].end, 5) << "the first line ends with the hyphen";
  EXPECT_FALSE(l.brokeWord);
}

TEST_F(UiTextLayoutTest, WithoutWrappingEverythingStaysOnOneLine) {
  const TextLayout l = Lay("one two three four", Rect{0, 0, 50, 500}, TextAlignment::TopLeft, false);
  EXPECT_EQ(l.lines.size(), 1u);
  // The content may be wider than the rectangle; turning wrapping off does not clip or shrink it.
  EXPECT_GT(l.contentSize.x, 50);
}

struct AlignCase {
  TextAlignment alignment;
  float x, y;  // expected left of the line and top of the text within Rect{100, 50, 400, 300}
};

TEST_F(UiTextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
  const Rect r{100, 50, 400, 300};
  // The width and height of the text depend on the font, so they are measured first and the
  // expected places are worked out from them.
  const TextLayout probe = Lay("Hi", r);
  const float w = probe.lines[0].width, h = probe.contentSize.y;
  // The rectangle's right edge is 100 + 400 = 500 and its top 50 + 300 = 350. For the centre with
  // h = 60, the top of the text is 50 + 360 / 2 = 230, which leaves 120 above it and 120 below.
  const AlignCase cases[] = {
      {TextAlignment::TopLeft, 100, 350},
      {TextAlignment::Top, 100 + (400 - w) / 2, 350},
      {TextAlignment::TopRight, 500 - w, 350},
      {TextAlignment::Center, 100 + (400 - w) / 2, 50 + (300 + h) / 2},
      {TextAlignment::BottomLeft, 100, 50 + h},
      {TextAlignment::BottomRight, 500 - w, 50 + h},
  };
  for (const auto& c : cases) {
    const TextLayout l = Lay("Hi", r, c.alignment);
    EXPECT_NEAR(l.lines[0].left, c.x, 1e-3) << static_cast<int>(c.alignment);
    // The baseline plus the ascent is the top of the line, which is what c.y holds.
    EXPECT_NEAR(l.lines[0].baseline + l.lines[0].ascent, c.y, 1e-3) << static_cast<int>(c.alignment);
  }
}

TEST_F(UiTextLayoutTest, CaretStopsFollowTheText) {
  const TextLayout l = Lay("ab", Rect{0, 0, 1000, 100});
  // One stop before each character and one after the last.
  ASSERT_EQ(l.caret.size(), 3u);
  EXPECT_NEAR(l.caret[0].x, 0, 1e-4);
  EXPECT_NEAR(l.caret[2].x, l.lines[0].width, 1e-3);
  EXPECT_LT(l.caret[0].x, l.caret[1].x);
  EXPECT_LT(l.caret[1].x, l.caret[2].x);
  // An empty text still has a line (and a caret) of the empty-line size, centred when centred.
  const TextLayout empty = Lay("", Rect{0, 0, 1000, 100}, TextAlignment::Center);
  ASSERT_EQ(empty.lines.size(), 1u);
  EXPECT_NEAR(empty.caret[0].x, 500, 1e-3);
  EXPECT_NEAR(empty.lines[0].ascent, font.ascent() * kBase, 1e-3);
}

TEST_F(UiTextLayoutTest, LabelShrinksToFitWhenAutoSized) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = Element(canvas, "Label", {0, 0}, {300, 100});
  auto* label = rt->gameObject()->AddComponent<Label>();
  label->text = "A rather long title that cannot fit";
  label->fontSize = 60;
  label->wrap = false;
  label->autoSize = true;
  label->minFontSize = 10;
  const float size = label->drawnFontSize();
  EXPECT_LT(size, 60);
  EXPECT_GE(size, 10);
  // Checks the layout itself and not only the size, with a hundredth of a unit allowed for
  // rounding.
  EXPECT_LE(label->layout().contentSize.x, 300.01f);
  EXPECT_GT(label->layout().contentSize.x, 300 * 0.9f);  // as big as fits, not smaller
  label->text = "Ok";
  // The size is worked out again once the text changes, and it stops at fontSize however much room
  // is left.
  EXPECT_EQ(label->drawnFontSize(), 60);
}

TEST_F(UiTextLayoutTest, AnAutoSizedLabelShrinksRatherThanCutAWord) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = Element(canvas, "Label", {0, 0}, {176, 56});
  auto* label = rt->gameObject()->AddComponent<Label>();
  label->text = "SUPERCALIFRAGILISTIC";  // two lines of room, but one word
  label->fontSize = 26;
  label->autoSize = true;
  label->minFontSize = 8;
  EXPECT_LT(label->drawnFontSize(), 26);
  // Wrapping is not turned off here, so cutting the word over two lines would have been one way to
  // fit it; the smaller size must win.
  EXPECT_FALSE(label->layout().brokeWord);
  EXPECT_EQ(label->layout().lines.size(), 1u);
}

}  // namespace
}  // namespace wobble::ui
