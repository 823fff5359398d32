#pragma once
// The dance tab's live figures: a copy of the player's character for each dance cell, each made to dance by
// its DanceButton, all standing in a grid far below the menu on a layer of their own. One camera draws the
// grid into one picture, and each cell's image shows its figure's part of it, so the shop's UI stays one
// batch. The figures are made the first time the tab comes into view, and exist, move and draw only while
// any part of the tab's page is in view; they wear the selected character.
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class Camera;
class DanceButton;
class RenderTarget;
namespace ui {
class RawImage;
class RectTransform;
}  // namespace ui

class DancePreviews : public Component {
 public:
  static constexpr int kLayer = 29;  // the figures' own: only the previews' camera draws it
  static constexpr int kColumns = 5, kRows = 4;
  static constexpr int kSlotPixelsX = 112, kSlotPixelsY = 128;
  static constexpr float kSlotWidth = 2.45f, kSlotHeight = 2.8f;  // world metres of one figure's slot
  static constexpr float kCameraDistance = 60;
  static constexpr float kStageDepth = -400;  // far below the menu's world

  Ref<ui::RectTransform> Window;          // the tabs' visible area; the page shows through it
  std::vector<Ref<ui::RawImage>> Cells;   // by dance number: the figure images of the cells
  std::vector<Ref<DanceButton>> Buttons;  // by dance number, once the figures are made
  std::function<SceneObject*(Transform* parent)> MakeFigure;  // one dancer, without a dance
  std::shared_ptr<RenderTarget> Atlas;                        // what the cells' images show
  Ref<SceneObject> Stage;
  Ref<Camera> View;
  int ShownSkin = -1;  // the look the figures wear

  // The one picture of every figure, sized for the grid.
  static std::shared_ptr<RenderTarget> MakeAtlas();
  // The part of the picture (x, y, width, height in 0..1, origin bottom-left) showing the figure of a dance.
  static Vec4 SlotUv(int dance);

  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Whether the page is in view now (what LateUpdate acts on).
  bool PageInView() const;

 private:
  void Build();
  void Wear(int skin);
};

}  // namespace wobble
