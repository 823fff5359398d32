/*
 * Turns images, render target pictures and text into quads and fans on a draw list. Each Populate
 * takes alpha and clip from the DrawContext, works out its geometry in local space, and converts
 * the points to screen pixels just before handing them over. Labels first bring a cached layout up
 * to date, then pass it to PopulateText, which draws shadow, sprites and glyphs in that order. The
 * registrations at the end list the fields of each component.
 */
#include "platform/ui/graphic.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/render_target.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_atlas.hpp"
#include "platform/ui/ui_fields.hpp"

namespace wobble::ui {
namespace {

// Drops z and w, so the matrix must be affine.
Vec2 ToScreen(const Mat4& m, Vec2 p) {
  const Vec4 v = m * Vec4(p.x, p.y, 0, 1);
  return {v.x, v.y};
}

// Corners go bottom-left, top-left, top-right, bottom-right, and the texture coordinates must
// follow the same order. Each corner is transformed by itself, so rotated elements come out right.
void RectQuad(DrawContext& ctx, const Rect& r, Vec2 uvMin, Vec2 uvMax, const VertexStyle& style) {
  const Vec2 pos[4] = {ToScreen(ctx.toScreen, {r.x, r.y}), ToScreen(ctx.toScreen, {r.x, r.y + r.height}),
                       ToScreen(ctx.toScreen, {r.x + r.width, r.y + r.height}),
                       ToScreen(ctx.toScreen, {r.x + r.width, r.y})};
  const Vec2 uv[4] = {uvMin, {uvMin.x, uvMax.y}, uvMax, {uvMax.x, uvMin.y}};
  ctx.list.Quad(pos, uv, style);
}

// The point where a ray from the centre at angle a (radians) leaves a rectangle of half size h.
Vec2 EdgePoint(Vec2 h, float a) {
  const Vec2 d(std::cos(a), std::sin(a));
  // A direction almost parallel to an axis never meets that pair of sides; the huge value lets the
  // other axis win the minimum. For half size (50, 20) and angle 0 the result is (50, 0).
  const float tx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e9f;
  const float ty = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e9f;
  return d * std::min(tx, ty);
}

Color Mul(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// ---- Graphic

void Graphic::Awake() {
  EnsureRectTransform(*gameObject());
}

// Null when the component has no object or the object has no RectTransform; callers here check for
// it.
RectTransform* Graphic::rectTransform() const {
  return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

// Alphas multiply: colour 0.8, tint 0.5 and groups 0.5 give 0.2.
Color Graphic::DrawColor(float groupAlpha) const {
  Color c = Mul(color, tint_);
  c.a *= groupAlpha;
  return c;
}

bool Graphic::HitTest(Vec2 local) const {
  RectTransform* rt = rectTransform();
  return rt && rt->rect().Contains(local);
}

// ---- Image

void Image::SetNativeSize() {
  // An unknown sprite leaves the size as it was.
  if (const SpriteInfo* s = SpriteSheets::Find(sprite)) {
    if (RectTransform* rt = rectTransform()) rt->SetSize(Vec2(s->width, s->height));
  }
}

Rect Image::DrawnRect() const {
  RectTransform* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->rect();
  const SpriteInfo* s = sprite.empty() ? nullptr : SpriteSheets::Find(sprite);
  // Sliced images are left out, since their middle is meant to stretch.
  if (preserveAspect && s && type != ImageType::Sliced && r.width > 0 && r.height > 0) {
    const float aspect = s->aspect();
    const Vec2 pivot = rt->pivot;
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      // The spare width is shared out by the pivot, and must be taken before the width changes. A
      // square sprite in a 200 by 100 rectangle with pivot 0.5 is 100 wide and moves right by 50.
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    }
  }
  return r;
}

void RawImage::Populate(DrawContext& ctx) {
  RectTransform* rt = rectTransform();
  if (!rt || !texture || !texture->drawn()) return;
  VertexStyle style;
  style.color = DrawColor(ctx.alpha);
  style.clip = ctx.clip;
  style.mode = VertexMode::View;
  const Rect r = rt->rect();
  if (style.color.a <= 0 || r.width <= 0 || r.height <= 0) return;
  ++ctx.list.graphics;
  // The style says only that a picture is sampled; which one is set on the list, ahead of the
  // quad. The list gets a plain pointer, while this component keeps its share of the ownership.
  ctx.list.UseView(texture.get());
  // uvRect holds a size, the quad wants corners: (0.5, 0, 0.5, 1) becomes (0.5, 0) to (1, 1), the
  // right half.
  RectQuad(ctx, r, {uvRect.x, uvRect.y}, {uvRect.x + uvRect.z, uvRect.y + uvRect.w}, style);
}

void Image::Populate(DrawContext& ctx) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const SpriteInfo* s = sprite.empty() ? &SpriteSheets::White() : SpriteSheets::Find(sprite);
  // A sprite name that is not found draws as a plain rectangle rather than nothing.
  if (!s) s = &SpriteSheets::White();
  VertexStyle style;
  style.color = DrawColor(ctx.alpha);
  style.clip = ctx.clip;
  if (style.color.a <= 0) return;
  Vec2 uvMin, uvMax;
  UiAtlas::Get().SpriteUv(*s, uvMin, uvMax);
  // Solid, the plain rectangle and the sheet's "white" alike: never its filtered edge, which a stretched
  // quad would smear over its last tenths.
  const SpriteInfo& white = SpriteSheets::White();
  if (s == &white ||
      (s->x == white.x && s->y == white.y && s->width == white.width && s->height == white.height))
    uvMin = uvMax = (uvMin + uvMax) * 0.5f;
  const Rect r = DrawnRect();
  if (r.width <= 0 || r.height <= 0) return;
  ++ctx.list.graphics;

  // A sliced image without a sprite or borders falls through to the single quad below.
  if (type == ImageType::Sliced && !sprite.empty() && s->border != Vec4(0)) {
    // A multiplier of 2 draws a 20 pixel border 10 units wide; zero or less counts as 1.
    const float k = pixelsPerUnitMultiplier > 0 ? 1.0f / pixelsPerUnitMultiplier : 1.0f;
    // The border's order is left, bottom, right, top.
    float l = s->border.x * k, b = s->border.y * k, rr = s->border.z * k, t = s->border.w * k;
    // Borders wider than the rectangle shrink in proportion.
    if (l + rr > r.width) {
      // Borders of 30 and 10 in a width of 20 get factor 0.5 and become 15 and 5, leaving no
      // middle.
      const float f = r.width / (l + rr);
      l *= f;
      rr *= f;
    }
    if (b + t > r.height) {
      const float f = r.height / (b + t);
      b *= f;
      t *= f;
    }
    const float xs[4] = {r.x, r.x + l, r.x + r.width - rr, r.x + r.width};
    const float ys[4] = {r.y, r.y + b, r.y + r.height - t, r.y + r.height};
    const float du = uvMax.x - uvMin.x, dv = uvMax.y - uvMin.y;
    // Uses the sprite's own border, not the scaled one: the multiplier and the shrinking change
    // the size on screen, not which pixels belong to the border.
    const float us[4] = {uvMin.x, uvMin.x + du * s->border.x / s->width,
                         uvMax.x - du * s->border.z / s->width, uvMax.x};
    const float vs[4] = {uvMin.y, uvMin.y + dv * s->border.y / s->height,
                         uvMax.y - dv * s->border.w / s->height, uvMax.y};
    for (int iy = 0; iy < 3; ++iy)
      for (int ix = 0; ix < 3; ++ix) {
        const Rect cell{xs[ix], ys[iy], xs[ix + 1] - xs[ix], ys[iy + 1] - ys[iy]};
        // Zero borders and a squeezed-out middle give empty cells.
        if (cell.width <= 0 || cell.height <= 0) continue;
        RectQuad(ctx, cell, {us[ix], vs[iy]}, {us[ix + 1], vs[iy + 1]}, style);
      }
    return;
  }

  if (type != ImageType::Filled) {
    RectQuad(ctx, r, uvMin, uvMax, style);
    return;
  }

  const float f = Math::Clamp01(fillAmount);
  if (f <= 0) return;
  // Maps by position in the full rectangle, so a partial fill crops the sprite instead of
  // squeezing it.
  auto uvAt = [&](Vec2 p) {
    return Vec2(Math::LerpUnclamped(uvMin.x, uvMax.x, (p.x - r.x) / r.width),
                Math::LerpUnclamped(uvMin.y, uvMax.y, (p.y - r.y) / r.height));
  };
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    Rect part = r;
    if (fillMethod == FillMethod::Horizontal) {
      part.width = r.width * f;
      // At fill 0.25 a 200 wide rectangle keeps 50, here starting 150 from the left.
      if (fillOrigin == 1) part.x = r.x + r.width - part.width;
    } else {
      part.height = r.height * f;
      if (fillOrigin == 1) part.y = r.y + r.height - part.height;
    }
    RectQuad(ctx, part, uvAt(part.min()), uvAt(part.max()), style);
    return;
  }
  // Radial: a fan from the centre through the rectangle's edge, from the origin side round by f turns.
  static constexpr float kStart[4] = {-Math::kPi / 2, 0, Math::kPi / 2, Math::kPi};
  // fillOrigin is a plain int, so values beyond the table are clamped to its ends.
  const float start = kStart[std::clamp(fillOrigin, 0, 3)];
  // With y up, angles grow counterclockwise.
  const float dir = fillClockwise ? -1.0f : 1.0f;
  const float sweep = f * 2 * Math::kPi;
  const Vec2 c = r.center(), h = r.size() * 0.5f;
  // Angles run along the sweep, from 0 at the start side. Corners inside the sweep need a point of
  // their own, or the fan would cut straight across them.
  std::vector<float> angles{0};
  const float corners[4] = {std::atan2(h.y, h.x), std::atan2(h.y, -h.x), std::atan2(-h.y, -h.x),
                            std::atan2(-h.y, h.x)};
  for (float corner : corners) {
    // How far along the sweep the corner lies.
    float t = (corner - start) * dir;
    // fmod keeps the sign, so negative results are lifted into one turn. For a square filled
    // clockwise from the bottom, the top-right corner gives 45 + 90, negated to -135, which
    // becomes 225 degrees.
    t = std::fmod(t, 2 * Math::kPi);
    if (t < 0) t += 2 * Math::kPi;
    // Corners at either end of the sweep are dropped, as the end points already stand there.
    if (t > 1e-5f && t < sweep - 1e-5f) angles.push_back(t);
  }
  std::sort(angles.begin(), angles.end());
  // Larger than each corner kept, so the order holds without sorting again.
  angles.push_back(sweep);
  std::vector<Vec2> local{c};
  // Half a square clockwise from the bottom has angles 0, 45, 135 and 180 degrees: with the
  // centre, five points round the left half.
  for (float t : angles) local.push_back(c + EdgePoint(h, start + dir * t));
  std::vector<Vec2> pos, uv;
  for (const Vec2& p : local) {
    pos.push_back(ToScreen(ctx.toScreen, p));
    uv.push_back(uvAt(p));
  }
  ctx.list.Fan(pos, uv, style);
}

// ---- Label

Label::Key Label::CurrentKey() const {
  Key k;
  k.text = text;
  k.fontSize = fontSize;
  k.lineSpacing = lineSpacing;
  k.minFontSize = minFontSize;
  k.bold = bold;
  k.wrap = wrap;
  k.rich = richText;
  k.autoSize = autoSize;
  k.alignment = alignment;
  k.color = color;
  if (RectTransform* rt = rectTransform()) k.rect = rt->rect();
  return k;
}

// Parses and lays out again only when the key differs from the last one, so the accessors can call
// it freely.
void Label::Refresh() {
  Key k = CurrentKey();
  if (cached_ && k == key_) return;
  key_ = std::move(k);
  cached_ = true;
  TextLayoutOptions options;
  options.rect = key_.rect;
  options.alignment = alignment;
  options.wrap = wrap;
  options.lineSpacing = lineSpacing;
  options.emptyLineSize = fontSize;
  options.emptyLineFont = bold ? FontStyle::Bold : FontStyle::Regular;
  TextStyle style{fontSize, color, bold ? FontStyle::Bold : FontStyle::Regular};
  items_ = RichText::Parse(text, style, richText);
  layout_ = LayoutText(items_, options);
  scale_ = 1;
  // Shrinking beats cutting a word in two.
  auto fits = [&](const TextLayout& l) {
    // The small slack absorbs rounding. Width is checked only without wrapping.
    return !l.brokeWord && l.contentSize.y <= options.rect.height + 0.01f &&
           (wrap || l.contentSize.x <= options.rect.width + 0.01f);
  };
  if (autoSize && fontSize > 0 && !fits(layout_)) {
    // The largest scale that fits, to a tenth of a unit of font size.
    float lo = std::min(1.0f, std::max(minFontSize, 0.0f) / fontSize), hi = 1;
    // Sizes are always scaled from items_, so the tries do not compound and items_ keeps its
    // unscaled sizes.
    std::vector<TextItem> scaled = items_;
    auto layoutAt = [&](float s) {
      for (size_t i = 0; i < items_.size(); ++i) scaled[i].size = items_[i].size * s;
      return LayoutText(scaled, options);
    };
    // The smallest scale comes first, so there is a layout to use even when nothing fits; the text
    // then overflows.
    TextLayout best = layoutAt(lo);
    // Halves the range each round. From size 36 with a minimum of 12 the gap of 24 drops below 0.1
    // after eight rounds; twelve is the cap.
    for (int i = 0; i < 12 && (hi - lo) * fontSize > 0.1f; ++i) {
      const float mid = (lo + hi) * 0.5f;
      TextLayout l = layoutAt(mid);
      if (fits(l)) {
        // best is always the layout made at lo, so the stored scale and layout agree.
        lo = mid;
        best = std::move(l);
      } else {
        hi = mid;
      }
    }
    scale_ = lo;
    layout_ = std::move(best);
  }
}

// The reference is to the cached layout, whose contents change with the next refresh after a
// setting changes.
const TextLayout& Label::layout() {
  Refresh();
  return layout_;
}

const std::vector<TextItem>& Label::items() {
  Refresh();
  return items_;
}

float Label::drawnFontSize() {
  Refresh();
  return fontSize * scale_;
}

// Measured at the full font size, before any auto-sizing, and parsed and laid out again on each
// call.
Vec2 Label::preferredSize() {
  TextLayoutOptions options;
  options.rect = Rect{0, 0, 0, 0};
  options.wrap = false;
  options.lineSpacing = lineSpacing;
  TextStyle style{fontSize, color, bold ? FontStyle::Bold : FontStyle::Regular};
  return LayoutText(RichText::Parse(text, style, richText), options).contentSize;
}

void Label::Populate(DrawContext& ctx) {
  // Comes first because it also updates scale_, used below.
  const TextLayout& l = layout();
  if (l.glyphs.empty() && l.sprites.empty()) return;
  ++ctx.list.graphics;
  TextDrawStyle style;
  // Only the tint: the label's colour already went into the items at parsing, and DrawColor would
  // apply it twice.
  style.tint = tint();
  style.tint.a *= ctx.alpha;
  // Outline and shadow shrink with the text when auto-sizing scales it down.
  style.outlineWidth = outlineWidth * scale_;
  style.outlineColor = outlineColor;
  style.shadowOffset = shadowOffset * scale_;
  style.shadowColor = shadowColor;
  PopulateText(l, style, ctx);
}

void PopulateText(const TextLayout& layout, const TextDrawStyle& ts, DrawContext& ctx) {
  UiAtlas& atlas = UiAtlas::Get();
  // How much the field changes per atlas pixel on a 0 to 1 scale: 128 / 6 / 255, about 0.084.
  constexpr float kFieldUnitsPerPixel = static_cast<float>(Font::kSdfOnEdge) / Font::kSdfPadding / 255.0f;
  auto glyphs = [&](Vec2 offset, bool shadow) {
    for (const PlacedGlyph& g : layout.glyphs) {
      if (g.size <= 0) continue;
      // Code points the face lacks are looked up by their replacement, so they share its atlas
      // glyph.
      const char32_t cp = Font::Get(g.font).Resolve(g.codepoint);
      const AtlasGlyph* a = atlas.Glyph(g.font, cp);
      if (!a) continue;
      VertexStyle style;
      style.mode = VertexMode::Glyph;
      style.clip = ctx.clip;
      Color fill = Mul(g.color, ts.tint);
      Color outline = ts.outlineColor;
      outline.a *= g.color.a * ts.tint.a;
      // The shadow pass paints outline and fill alike, so the shadow has the outlined shape.
      if (shadow) {
        fill = ts.shadowColor;
        fill.a *= g.color.a * ts.tint.a;
        outline = fill;
      }
      // A transparent fill with a visible outline is still drawn.
      if (fill.a <= 0 && outline.a <= 0) continue;
      style.color = fill;
      style.outline = outline;
      // Outline width in distance-field units: layout units to atlas pixels to field values.
      const float atlasPixels = ts.outlineWidth / g.size * Font::kSdfSize;
      // A width of 2 at size 20 is 4 atlas pixels, about 0.33. The cap stays below the outline's
      // own value of about 0.5, where the field runs out.
      style.outlineWidth = std::min(atlasPixels * kFieldUnitsPerPixel, 0.45f);
      // Atlas origins and sizes are in em, so the glyph's size turns them into layout units.
      const Vec2 o = g.origin + offset + a->origin * g.size;
      const Rect r{o.x, o.y, a->size.x * g.size, a->size.y * g.size};
      RectQuad(ctx, r, a->uvMin, a->uvMax, style);
    }
  };
  const bool shadow = ts.shadowOffset != Vec2(0) && ts.shadowColor.a > 0;
  if (shadow) glyphs(ts.shadowOffset, true);
  for (const PlacedSprite& s : layout.sprites) {
    const SpriteInfo* info = SpriteSheets::Find(s.sprite);
    if (!info) continue;
    Vec2 uvMin, uvMax;
    atlas.SpriteUv(*info, uvMin, uvMax);
    VertexStyle style;
    // Sprites take only the alpha of the text, so they keep their own colours.
    style.color = Color{1, 1, 1, s.color.a * ts.tint.a};
    style.clip = ctx.clip;
    RectQuad(ctx, s.rect, uvMin, uvMax, style);
  }
  // Last, so the text lies over its shadow and the sprites.
  glyphs(Vec2(0), false);
}

// ---- RectMask

void RectMask::Awake() {
  EnsureRectTransform(*gameObject());
}

WOBBLE_REGISTER_COMPONENT(Image, WOBBLE_FIELD(color), WOBBLE_FIELD(raycastTarget), WOBBLE_FIELD(type),
                          WOBBLE_FIELD(fillMethod), WOBBLE_FIELD(fillOrigin), WOBBLE_FIELD(fillAmount),
                          WOBBLE_FIELD(fillClockwise), WOBBLE_FIELD(preserveAspect),
                          WOBBLE_FIELD(pixelsPerUnitMultiplier), WOBBLE_FIELD(sprite));
// The texture is not among the fields, so code has to set it.
WOBBLE_REGISTER_COMPONENT(RawImage, WOBBLE_FIELD(color), WOBBLE_FIELD(raycastTarget), WOBBLE_FIELD(uvRect));
WOBBLE_REGISTER_COMPONENT(Label, WOBBLE_FIELD(color), WOBBLE_FIELD(raycastTarget), WOBBLE_FIELD(text),
                          WOBBLE_FIELD(fontSize), WOBBLE_FIELD(bold), WOBBLE_FIELD(alignment),
                          WOBBLE_FIELD(wrap), WOBBLE_FIELD(richText), WOBBLE_FIELD(lineSpacing),
                          WOBBLE_FIELD(autoSize), WOBBLE_FIELD(minFontSize), WOBBLE_FIELD(outlineWidth),
                          WOBBLE_FIELD(outlineColor), WOBBLE_FIELD(shadowOffset), WOBBLE_FIELD(shadowColor));
// No fields: registered by name only.
[[maybe_unused]] const bool kRegisteredRectMask = (ComponentTypes::Register<RectMask>("RectMask"), true);

}  // namespace wobble::ui
