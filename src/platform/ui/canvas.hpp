#pragma once
// The root of a UI tree: a screen-space overlay with a reference resolution, scaled to the screen, drawn
// in sort order (higher on top). CanvasGroup fades and locks a subtree.
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble::ui {

// Expand: the reference rectangle always fits whole, and the canvas grows along the screen's longer side
// (a 21:9 phone gets a wider canvas, a 4:3 tablet a taller one), so a layout made at 16:9 never overlaps.
// ScaleWithScreenSize blends the width and height ratios by match.
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize, Expand };

// The scale of a canvas on a screen: the width and height ratios blended in log space by match (0 follows
// the width, 1 the height, 0.5 the geometric mean of both).
float ScaleFactorFor(Vec2 screen, Vec2 reference, float match);
// The larger scale at which the whole reference still fits the screen.
float ExpandScaleFor(Vec2 screen, Vec2 reference);

class Canvas : public Component {
 public:
  int sortOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;  // ScaleWithScreenSize
  float constantScaleFactor = 1;    // ConstantPixelSize

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // A canvas with no canvas above it; nested canvases are plain parts of their root's tree.
  bool isRootCanvas() const;
  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // The screen in canvas units.
  Vec2 canvasSize() const;
  Vec2 ScreenToCanvas(Vec2 screen) const;

  // Centres the canvas on the screen at its scale (the layout pass does this every frame).
  void PlaceOnScreen();

  // Enabled root canvases in drawing order: by sort order, then by when they were enabled.
  static std::vector<Canvas*> RootCanvases();
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// What the canvas groups above an object (itself included) add up to.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const SceneObject& object);

}  // namespace wobble::ui
