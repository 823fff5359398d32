/*
 * Runs the live dance figures of a shop page and draws them with one camera into a shared atlas.
 * LateUpdate drives it: it tests whether the page overlaps the window, builds the stage the first
 * time it does, switches the stage with the view and dresses the figures again when the selected
 * skin changes. Build and SlotUv both take a dance's place from SlotOf, which keeps each figure
 * where its cell looks. Window, MakeFigure and Atlas have to be set before the page is first
 * visible, because Build reads the last two only once per stage.
 */
#include "shop/dance_previews.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/dances.hpp"
#include "characters/id_card.hpp"
#include "core/prefs_keys.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/render_target.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/transform.hpp"
#include "platform/ui/rect_transform.hpp"
#include "shop/menu_panels.hpp"

namespace wobble {
namespace {

// The layer is set object by object down the tree; a part left on another layer would be missed by
// the preview camera's mask.
void SetLayerOfTree(SceneObject& o, int layer) {
  o.SetLayer(layer);
  for (const auto& child : o.children()) SetLayerOfTree(*child, layer);
}

// The slot of a dance in the grid, counted along the rows from the top left.
int SlotOf(int dance) {
  return dance - Dances::kTutorialReward;
}

}  // namespace

std::shared_ptr<RenderTarget> DancePreviews::MakeAtlas() {
  // The atlas is 560 by 512 pixels. A slot's 112 by 128 pixels and its 2.45 by 2.8 metres have the
  // same ratio, 0.875, so changing one pair alone would stretch or crop the figures.
  return std::make_shared<RenderTarget>(kColumns * kSlotPixelsX, kRows * kSlotPixelsY);
}

Vec4 DancePreviews::SlotUv(int dance) {
  const int slot = SlotOf(dance);
  const int column = slot % kColumns, row = slot / kColumns;
  // Half a texel in from each edge, so the filter never reads the neighbour's slot.
  const float insetX = 0.5f / (kColumns * kSlotPixelsX), insetY = 0.5f / (kRows * kSlotPixelsY);
  // Slots count from the top but v starts at the bottom, so the row is flipped: slot 7 is column
  // 2, row 1, which gives x 0.4 and y 0.5 before the inset.
  return {static_cast<float>(column) / kColumns + insetX,
          static_cast<float>(kRows - 1 - row) / kRows + insetY, 1.0f / kColumns - 2 * insetX,
          1.0f / kRows - 2 * insetY};
}

bool DancePreviews::PageInView() const {
  const auto* page = GetComponent<ui::RectTransform>();
  if (!page || !Window || !gameObject()->activeInHierarchy()) return false;
  const ui::Rect a = page->worldRect(), b = Window->worldRect();
  // The overlap is negative when the rectangles lie apart, so width and height are each tested
  // below instead of their product.
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w >= 1 && h >= 1;
}

void DancePreviews::LateUpdate() {
  const bool inView = PageInView();
  if (inView && !Stage) Build();
  // Build leaves the stage asleep, so this line also wakes a new one.
  if (Stage && Stage->activeSelf() != inView) Stage->SetActive(inView);
  if (!inView) return;
  if (const int skin = Pref::SelectedSkin.Get(); skin != ShownSkin) Wear(skin);
}

void DancePreviews::OnDisable() {
  // The stage has no parent, so hiding the page does not hide it; it has to be put to sleep here.
  if (Stage) Stage->SetActive(false);
}

void DancePreviews::OnDestroy() {
  if (Stage) Destroy(Stage.get());
}

void DancePreviews::Build() {
  // Made asleep: each dance button wakes with its dance when the stage is first shown.
  SceneObject* stage = SceneObject::Create("DancePreviewStage");
  stage->SetActive(false);
  stage->transform().SetPosition(Vec3(0, kStageDepth, 0));
  Stage = stage;
  Buttons.assign(Dances::kLastDance + 1, nullptr);
  for (int d = Dances::kTutorialReward; d <= Dances::kLastDance && MakeFigure; ++d) {
    SceneObject* figure = MakeFigure(&stage->transform());
    if (!figure) break;
    const int slot = SlotOf(d);
    // Columns are centred on the stage: column 0 stands at -4.9 and column 4 at 4.9.
    const float x = (static_cast<float>(slot % kColumns) - (kColumns - 1) * 0.5f) * kSlotWidth;
    // This is the slot's upper edge. Row 0 gives 5.6, and the figure's origin then goes to 5.6 -
    // 2.8 + 0.2 = 3.0, just above the slot's lower edge.
    const float top = kRows * kSlotHeight * 0.5f - static_cast<float>(slot / kColumns) * kSlotHeight;
    figure->SetName("Dancer" + std::to_string(d));
    figure->transform().SetLocalPosition(Vec3(x, top - kSlotHeight + 0.2f, 0));
    figure->transform().SetLocalRotation(Math::Euler(0, 180, 0));  // faces the camera
    SetLayerOfTree(*figure, kLayer);
    auto* button = figure->AddComponent<DanceButton>();
    button->DanceIndex = d;
    Buttons[d] = button;
  }
  // A long lens from far off: every figure is seen nearly straight on.
  SceneObject* eye = SceneObject::Create("DancePreviewCamera", &stage->transform());
  eye->transform().SetLocalPosition(Vec3(0, 0, -kCameraDistance));
  auto* camera = eye->AddComponent<Camera>();
  camera->targetTexture = Atlas;
  camera->cullingMask = 1u << kLayer;
  camera->clearFlags = CameraClearFlags::kSolidColor;
  camera->backgroundColor = {0, 0, 0, 0};  // the cell shows round the figure
  camera->fogDensity = 0;
  camera->nearClipPlane = kCameraDistance - 8;
  camera->farClipPlane = kCameraDistance + 8;
  // The vertical angle just spans the grid's 11.2 metres at the figures' distance: twice atan(5.6
  // / 60), about 10.7 degrees.
  camera->fieldOfView = 2 * std::atan(kRows * kSlotHeight * 0.5f / kCameraDistance) * Math::kRad2Deg;
  View = camera;
  // Forces LateUpdate to dress the new figures, since a selection of 0 or more never equals -1.
  ShownSkin = -1;
}

void DancePreviews::Wear(int skin) {
  ShownSkin = skin;
  for (const Ref<DanceButton>& b : Buttons) {
    // Buttons is indexed by dance number, so entries before the first previewed dance are empty
    // and are skipped.
    const IdCard* card = b ? b->GetComponent<IdCard>() : nullptr;
    if (!card) continue;
    // A selection the figures have no look for shows the first, plain one.
    const size_t look = skin >= 0 && static_cast<size_t>(skin) < card->Skins.size() ? skin : 0;
    for (size_t k = 0; k < card->Skins.size(); ++k)
      if (card->Skins[k]) card->Skins[k]->SetActive(k == look);
  }
}

WOBBLE_REGISTER_COMPONENT(DancePreviews, WOBBLE_FIELD(Window), WOBBLE_FIELD(ShownSkin))

}  // namespace wobble
