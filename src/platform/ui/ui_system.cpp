/*
 * Runs the UI's share of a frame: it places the elements of each canvas, gathers their graphics in
 * drawing order, turns them into a draw list and hands that to GL. Draw asks Surface where to draw
 * and then either does the layout alone, when nothing can be shown, or builds and submits the
 * list. Place and Visit walk the object tree from parent to child, and Visit passes alpha, input
 * flags and the clip down with it. The surface provider, the draw list and the last counts are
 * shared through one state record.
 */
#include "platform/ui/ui_system.hpp"

#include <algorithm>

#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/frame_system.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_gl.hpp"
#include "platform/ui/world_label.hpp"

namespace wobble::ui {
namespace {

struct State {
  UiSystem::SurfaceProvider provider;
  int drawCalls = 0;
  int graphics = 0;
  DrawList list;
};
// Built on first use, so it is ready even for calls made during static initialization.
State& S() {
  static State s;
  return s;
}

class UiFrameSystem : public FrameSystem {
 public:
  void Draw() override { UiSystem::Draw(); }
  // The surface provider is kept; only event routing and the counts start over.
  void Reset() override {
    EventSystem::Reset();
    S().drawCalls = 0;
    S().graphics = 0;
  }
};
UiFrameSystem gSystem;

// What an object inherits from its ancestors. It is passed by value, so changes made for one
// branch do not reach its siblings. The clip is min x, min y, max x, max y and starts out
// practically unlimited.
struct VisitState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
};

// Layout alone (nothing drawn): groups and masks only matter to what is drawn.
void Place(SceneObject& o) {
  if (!o.activeInHierarchy()) return;
  if (auto* rt = o.GetComponent<RectTransform>()) rt->ApplyToTransform();
  for (const auto& child : o.children()) Place(*child);
}

// Depth first, an object before its children and siblings in order, so what is collected later
// draws on top. An inactive object ends its whole branch.
void Visit(SceneObject& o, VisitState st, int canvasOrder, std::vector<VisitedGraphic>* out) {
  if (!o.activeInHierarchy()) return;
  RectTransform* rt = nullptr;
  // Groups are handled in a pass of their own, so they affect graphics on the same object whatever
  // the component order.
  for (const auto& c : o.components()) {
    if (!rt) rt = dynamic_cast<RectTransform*>(c.get());
    auto* g = dynamic_cast<CanvasGroup*>(c.get());
    if (!g || !g->enabled()) continue;
    // Drops the inherited alpha and flags but keeps the clip. Under a parent at 0.5, a group at
    // 0.8 gives 0.4, or 0.8 when it ignores its parents.
    if (g->ignoreParentGroups) st = VisitState{1, true, true, st.clip};
    st.alpha *= g->alpha;
    st.interactable = st.interactable && g->interactable;
    st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts;
  }
  // Must come before the matrix is read below, which would otherwise still hold the previous
  // placement.
  if (rt) rt->ApplyToTransform();
  if (rt) {
    if (auto* mask = o.GetComponent<RectMask>(); mask && mask->enabled()) {
      const Rect r = rt->worldRect();
      // Intersects with the inherited clip: 0 to 100 inside 50 to 200 leaves 50 to 100. Rectangles
      // that do not meet give a minimum at or above the maximum, which BuildDrawList skips.
      st.clip = Vec4(std::max(st.clip.x, r.x), std::max(st.clip.y, r.y), std::min(st.clip.z, r.x + r.width),
                     std::min(st.clip.w, r.y + r.height));
    }
  }
  if (out) {
    // The matrix is fetched at most once per object, and only if it has an enabled graphic.
    bool haveMatrix = false;
    Mat4 m{1};
    for (const auto& c : o.components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->enabled()) continue;
      if (!haveMatrix) {
        m = o.transform().localToWorldMatrix();
        haveMatrix = true;
      }
      out->push_back({g, m, st.alpha, st.blocksRaycasts, st.interactable, st.clip, canvasOrder});
    }
  }
  for (const auto& child : o.children()) Visit(*child, st, canvasOrder, out);
}

}  // namespace

// Runs each time a world label is enabled, so both calls have to be harmless when repeated.
void UiSystem::EnsureRegistered() {
  FrameSystems::Add(&gSystem, kDrawOrder);
  EventSystem::EnsureListening();
}

UiSurface UiSystem::Surface() {
  UiSurface s;
  if (S().provider && S().provider(s)) return s;
  // A provider that returned false may already have written to s.
  s = UiSurface{};
  if (Window* window = Window::Current()) {
    s.width = window->drawableWidth();
    s.height = window->drawableHeight();
    s.pixelsPerPoint = window->pixelScale();
    // A window with no drawable area still reports its size, but drawing is skipped.
    s.canDraw = s.width > 0 && s.height > 0;
    return s;
  }
  s.width = Screen::width();
  s.height = Screen::height();
  return s;
}

Vec2 UiSystem::ScreenSize() {
  const UiSurface s = Surface();
  return Vec2(s.width, s.height);
}

// Fractions are cut off: 1279.9 becomes 1279.
void UiSystem::SetScreenSize(Vec2 size) {
  Screen::SetHeadlessSize(static_cast<int>(size.x), static_cast<int>(size.y));
}

void UiSystem::SetSurfaceProvider(SurfaceProvider provider) {
  S().provider = std::move(provider);
}

void UiSystem::CollectGraphics(std::vector<VisitedGraphic>& out) {
  out.clear();
  const auto canvases = Canvas::RootCanvases();
  for (size_t i = 0; i < canvases.size(); ++i) {
    canvases[i]->PlaceOnScreen();
    Visit(*canvases[i]->gameObject(), VisitState{}, static_cast<int>(i), &out);
  }
}

void UiSystem::UpdateLayout() {
  for (Canvas* c : Canvas::RootCanvases()) {
    c->PlaceOnScreen();
    Place(*c->gameObject());
  }
}

void UiSystem::BuildDrawList(DrawList& out) {
  out.Clear();
  // Added before the canvas graphics, so canvases cover world labels.
  WorldLabel::PopulateAll(out);
  std::vector<VisitedGraphic> graphics;
  CollectGraphics(graphics);
  for (const VisitedGraphic& v : graphics) {
    DrawContext ctx{out, v.toScreen, v.alpha, v.clip};
    // Fully transparent or fully clipped graphics add nothing to the list, though CollectGraphics
    // still reports them.
    if (v.alpha <= 0 || v.clip.x >= v.clip.z || v.clip.y >= v.clip.w) continue;
    v.graphic->Populate(ctx);
  }
  out.Finish();
}

void UiSystem::Draw() {
  State& s = S();
  const UiSurface surface = Surface();
  if (!surface.canDraw || App::InBackground()) {  // no GL out of sight
    // Element rectangles stay current even though no frame is shown.
    UpdateLayout();
    s.drawCalls = 0;
    s.graphics = 0;
    return;
  }
  BuildDrawList(s.list);
  s.graphics = s.list.graphics;
  // SubmitGl draws into whatever framebuffer is bound, so the frame's target has to be bound
  // first.
  Renderer::BindFrameTarget();
  s.drawCalls = detail::SubmitGl(s.list, surface);
  Renderer::AddUiDrawCalls(s.drawCalls);
}

int UiSystem::drawCallsLastFrame() {
  return S().drawCalls;
}

int UiSystem::graphicsLastFrame() {
  return S().graphics;
}

}  // namespace wobble::ui
