/*
 * Draws text that follows a point in the world, as part of the UI's draw list. Labels join a
 * shared list when enabled and leave it when disabled. PopulateAll goes through that list once per
 * draw list, projects each label to the screen, sorts them from far to near, scales them by
 * distance and adds their text. The projection is a function set from outside or, without one, the
 * main camera. Each label caches its text layout and redoes it only when an input changes.
 */
#include "platform/ui/world_label.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble::ui {
namespace {

// The references read as null once their label is gone, and such entries are erased when the list
// is next touched.
struct State {
  WorldLabel::Projection projection;
  std::vector<Ref<WorldLabel>> enabled;
};
State& S() {
  static State s;
  return s;
}

}  // namespace

void WorldLabel::SetProjection(Projection projection) {
  S().projection = std::move(projection);
}

bool WorldLabel::hasProjection() {
  return static_cast<bool>(S().projection);
}

void WorldLabel::OnEnable() {
  UiSystem::EnsureRegistered();
  auto& list = S().enabled;
  // Removing itself first keeps a single entry per label, so it cannot be drawn twice.
  std::erase_if(list, [this](const Ref<WorldLabel>& r) { return !r || r.get() == this; });
  list.push_back(this);
}

void WorldLabel::OnDisable() {
  std::erase_if(S().enabled, [this](const Ref<WorldLabel>& r) { return !r || r.get() == this; });
}

Vec3 WorldLabel::anchor() const {
  return gameObject()->transform().renderPosition() + worldOffset;  // where its object is drawn
}

// A projection that was set has the last word: if it gives nothing, the camera is not tried.
std::optional<Vec3> WorldLabel::Project() const {
  std::optional<Vec3> p;
  if (S().projection) {
    p = S().projection(anchor());
  } else if (Camera* camera = Camera::main()) {
    p = camera->WorldToScreenPoint(anchor());
  }
  // Written as !(z > 0) so that NaN is rejected along with points at or behind the viewer.
  if (!p || !(p->z > 0) || !std::isfinite(p->x) || !std::isfinite(p->y)) return std::nullopt;
  return p;
}

// With a referenceDistance of 10, a label 20 away gets 0.5 and one 5 away gets 2, before clamping.
// A referenceDistance of 0 turns distance scaling off. The limits apply before the screen factor,
// so they mean the same at any resolution.
float WorldLabel::ScaleAt(float distance) const {
  const float ui = ScaleFactorFor(UiSystem::ScreenSize(), Vec2(1920, 1080), 0.5f);
  const float k = referenceDistance > 0 && distance > 0 ? referenceDistance / distance : 1.0f;
  return ui * Math::Clamp(k, minScale, maxScale);
}

// The key holds every input of the layout, so a new input must be added to it or changes will not
// show. The outline is left out because it is applied at draw time. The returned reference points
// at the cache, which a later call may overwrite.
const TextLayout& WorldLabel::layout() {
  Key k{text, fontSize, maxWidth, bold, richText, color};
  if (cached_ && k == key_) return layout_;
  key_ = std::move(k);
  cached_ = true;
  TextLayoutOptions options;
  // Centred on the anchor: a maxWidth of 200 spans -100 to 100. A maxWidth of 0 turns wrapping
  // off.
  options.rect = Rect{-maxWidth * 0.5f, 0, maxWidth, 0};
  options.alignment = TextAlignment::Bottom;
  options.wrap = maxWidth > 0;
  options.emptyLineSize = fontSize;
  const TextStyle style{fontSize, color, bold ? FontStyle::Bold : FontStyle::Regular};
  layout_ = LayoutText(RichText::Parse(text, style, richText), options);
  return layout_;
}

void WorldLabel::PopulateAll(DrawList& list) {
  State& s = S();
  // The loop below uses each reference without a null check and relies on this.
  std::erase_if(s.enabled, [](const Ref<WorldLabel>& r) { return !r; });
  if (s.enabled.empty()) return;
  struct Entry {
    WorldLabel* label;
    Vec3 at;
  };
  std::vector<Entry> visible;
  for (const auto& r : s.enabled) {
    WorldLabel* l = r.get();
    if (!l->isActiveAndEnabled() || l->text.empty()) continue;
    if (auto p = l->Project()) visible.push_back({l, *p});
  }
  // Larger z is farther away and is drawn first, so nearer labels cover it. The stable sort keeps
  // labels at equal distance in the order they were enabled, so they do not swap between frames.
  std::stable_sort(visible.begin(), visible.end(),
                   [](const Entry& a, const Entry& b) { return a.at.z > b.at.z; });
  for (const Entry& e : visible) {
    const float k = e.label->ScaleAt(e.at.z);
    // The text is scaled about its anchor and then moved. The offset is part of the move, so it
    // has to be multiplied by k itself.
    Mat4 m = glm::translate(Mat4(1), Vec3(e.at.x, e.at.y, 0) + Vec3(e.label->screenOffset * k, 0));
    m = glm::scale(m, Vec3(k, k, 1));
    DrawContext ctx{list, m, 1, Vec4(-1e9f, -1e9f, 1e9f, 1e9f)};
    TextDrawStyle style;
    style.outlineWidth = e.label->outlineWidth;
    style.outlineColor = e.label->outlineColor;
    const TextLayout& layout = e.label->layout();
    // Text that is not empty can still lay out to nothing; such a label is not counted.
    if (layout.glyphs.empty() && layout.sprites.empty()) continue;
    ++list.graphics;
    PopulateText(layout, style, ctx);
  }
}

// Only text, fontSize, color, bold, richText and maxWidth lead to a new layout; the others are
// read afresh at each draw.
WOBBLE_REGISTER_COMPONENT(WorldLabel, WOBBLE_FIELD(text), WOBBLE_FIELD(fontSize), WOBBLE_FIELD(color),
                          WOBBLE_FIELD(bold), WOBBLE_FIELD(richText), WOBBLE_FIELD(maxWidth),
                          WOBBLE_FIELD(outlineWidth), WOBBLE_FIELD(outlineColor), WOBBLE_FIELD(worldOffset),
                          WOBBLE_FIELD(referenceDistance), WOBBLE_FIELD(minScale), WOBBLE_FIELD(maxScale),
                          WOBBLE_FIELD(screenOffset));

}  // namespace wobble::ui
