#pragma once
// What a UI element draws: Image (a sprite, plain, nine-sliced or filled), RawImage (a picture the renderer
// drew) and Label (rich text).
// RectMask clips its subtree to its rectangle, for drawing and for pointer hits alike.
#include <memory>
#include <string>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/draw_list.hpp"
#include "platform/ui/rich_text.hpp"
#include "platform/ui/sprites.hpp"
#include "platform/ui/text_layout.hpp"

namespace wobble {
class RenderTarget;
}

namespace wobble::ui {

class RectTransform;

// Where a graphic draws: its local space to screen pixels, the alpha of the canvas groups above it and the
// clip rectangle of the masks above it.
struct DrawContext {
  DrawList& list;
  Mat4 toScreen{1};
  float alpha = 1;
  Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
};

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  void Awake() override;
  RectTransform* rectTransform() const;

  // Multiplies the colour (selectables tint their target graphic with it).
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }
  // The colour drawn: colour times tint, alpha times the canvas groups' alpha.
  Color DrawColor(float groupAlpha) const;

  virtual void Populate(DrawContext& context) = 0;
  // Pointer hits: by default the rectangle.
  virtual bool HitTest(Vec2 local) const;

 private:
  Color tint_{1, 1, 1, 1};
};

enum class ImageType : uint8_t { Simple, Sliced, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };
// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: where the sweep starts: 0 bottom,
// 1 right, 2 top, 3 left.
enum class FillOrigin : uint8_t { Origin0, Origin1, Origin2, Origin3 };

class Image : public Graphic {
 public:
  SpriteRef sprite;  // empty: a plain rectangle in the colour
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float pixelsPerUnitMultiplier = 1;  // nine-slice borders are divided by it

  void SetSprite(SpriteRef s) { sprite = std::move(s); }
  // Sized to the sprite's pixels.
  void SetNativeSize();
  void Populate(DrawContext& context) override;

  // The drawn area in local space (after preserve-aspect), for tests and layout.
  Rect DrawnRect() const;
};

// A render target's picture, or the part of it in uvRect (x, y, width, height in 0..1, origin bottom-left),
// over the rectangle, tinted by the colour. It stays in the UI's batch (a second picture in one frame costs
// a call). Draws nothing until the target holds a picture of the current context.
class RawImage : public Graphic {
 public:
  RawImage() { raycastTarget = false; }
  RawImage(const RawImage&) = default;

  std::shared_ptr<RenderTarget> texture;
  Vec4 uvRect{0, 0, 1, 1};

  void Populate(DrawContext& context) override;
};

class Label : public Graphic {
 public:
  Label() { raycastTarget = false; }
  Label(const Label&) = default;

  std::string text;
  float fontSize = 36;
  bool bold = true;
  TextAlignment alignment = TextAlignment::Center;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1;
  bool autoSize = false;  // shrinks (down to minFontSize) until the text fits the rectangle
  float minFontSize = 12;
  float outlineWidth = 0;  // canvas units
  Color outlineColor{0, 0, 0, 1};
  Vec2 shadowOffset{0, 0};  // canvas units; zero draws no shadow
  Color shadowColor{0, 0, 0, 0.45f};

  void SetText(std::string t) { text = std::move(t); }
  // Laid out in the current rectangle (cached until text, settings or size change).
  const TextLayout& layout();
  const std::vector<TextItem>& items();
  // The font size after auto-sizing.
  float drawnFontSize();
  // The size the text needs without wrapping.
  Vec2 preferredSize();

  void Populate(DrawContext& context) override;

 private:
  struct Key {
    std::string text;
    float fontSize = 0, lineSpacing = 0, minFontSize = 0;
    bool bold = false, wrap = false, rich = false, autoSize = false;
    TextAlignment alignment = TextAlignment::Center;
    Color color;
    Rect rect;
    bool operator==(const Key&) const = default;
  };
  Key CurrentKey() const;
  void Refresh();

  Key key_;
  bool cached_ = false;
  float scale_ = 1;
  std::vector<TextItem> items_;
  TextLayout layout_;
};

// Populates glyph and sprite quads of a laid out text (labels and world labels share it).
struct TextDrawStyle {
  Color tint{1, 1, 1, 1};  // multiplies each item's colour
  float outlineWidth = 0;  // in the layout's units
  Color outlineColor{0, 0, 0, 1};
  Vec2 shadowOffset{0};
  Color shadowColor{0, 0, 0, 0};
};
void PopulateText(const TextLayout& layout, const TextDrawStyle& style, DrawContext& context);

class RectMask : public Component {
 public:
  void Awake() override;
};

}  // namespace wobble::ui
