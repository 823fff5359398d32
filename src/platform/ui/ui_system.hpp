#pragma once
// The UI's part of every frame: the layout pass over all canvases, the draw list, and its submission to
// GL after the world (frame system order 600; the world draws at 500 and the presenter swaps at 900).
// Without a GL window (headless, tests) layout and event routing run the same and nothing is drawn.
#include <functional>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/ui/draw_list.hpp"

namespace wobble::ui {

class Graphic;

struct UiSurface {
  int width = 1920, height = 1080;  // drawable pixels
  float pixelsPerPoint = 1;         // drawable pixels per window coordinate (high-DPI)
  bool canDraw = false;             // a GL context is current
};

// A graphic as the traversal met it, in drawing order.
struct VisitedGraphic {
  Graphic* graphic = nullptr;
  Mat4 toScreen{1};
  float alpha = 1;
  bool blocksRaycasts = true;
  bool interactable = true;
  Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
  int canvasOrder = 0;
};

class UiSystem {
 public:
  static constexpr int kDrawOrder = 600;

  // Adds the frame system and the SDL event listener (done when the first canvas wakes).
  static void EnsureRegistered();

  // The window's drawable, else the headless screen size (the renderer's Screen).
  static UiSurface Surface();
  static Vec2 ScreenSize();
  // The screen size while there is no window (Screen::SetHeadlessSize).
  static void SetScreenSize(Vec2 size);
  // Overrides where the UI draws (a harness with a context of its own); returns false to fall back to
  // the window.
  using SurfaceProvider = std::function<bool(UiSurface&)>;
  static void SetSurfaceProvider(SurfaceProvider provider);

  // Writes every element's rectangle into its Transform and collects the graphics in drawing order.
  static void UpdateLayout();
  static void CollectGraphics(std::vector<VisitedGraphic>& out);
  // World labels first, then the canvases by sort order.
  static void BuildDrawList(DrawList& out);

  // Also counted into the renderer's frame statistics (draw_calls_ui).
  static int drawCallsLastFrame();
  static int graphicsLastFrame();

  // Runs one frame's drawing now (the frame system does this at kDrawOrder).
  static void Draw();
};

}  // namespace wobble::ui
