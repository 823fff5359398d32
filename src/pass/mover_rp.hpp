#pragma once
// The pass track: a strip of reward boxes dragged sideways. The box nearest the middle grows to full size,
// the others shrink with their distance and sit edge to edge around it, a line spans the middle box's
// neighbourhood, and a detail panel describes the middle box. A drag's end snaps the biggest box to the
// middle at once; the wheel and the keyboard or controller focus step from box to box.
//
// MoverRp::Instance() is the menu scene's one. Layout runs every frame once the track has been enabled.
#include <vector>

#include "pass/pass_rules.hpp"
#include "platform/math/math.hpp"
#include "platform/runtime/routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble {

class RpItem;
namespace ui {
class Image;
class Label;
class RectTransform;
class ScrollRect;
class Selectable;
}  // namespace ui

class MoverRp : public Component,
                public SceneSingleton<MoverRp, InstancePolicy::LastWins>,
                public ui::IEndDragHandler,
                public ui::IScrollHandler {
 public:
  static MoverRp* Instance() { return SceneSingleton::Instance(); }

  Ref<ui::RectTransform> content;  // the dragged strip holding the boxes
  Ref<SceneObject> rpExternalObj;  // shown while the track is open
  Ref<SceneObject> trailsObj;      // the trail previews, shown when the track opens
  Ref<ui::RectTransform> bgLine;
  ui::SpriteRef lockSprite, unlockSprite;
  Ref<ui::Label> xpLevelText;
  Ref<ui::Image> xpBar;
  Ref<ui::Label> xpDetailText;
  Ref<ui::Label> itemNameText, itemTypeText, rpItemMainText;
  Ref<SceneObject> rpItemCharParent, rpItemTrailParent;
  std::vector<Ref<RpItem>> rpItems;  // strip order
  float minSize = 0.4f, maxSize = 1;
  float sidePointX = 2;  // distance from the middle where a box reaches the curve's end
  PassRules::Curve curve;
  float boxesGap = 50;
  int indexOffset = 4;  // boxes on each side of the middle one that the line spans
  float currRectPos = 0, deltaDistance = 0, curveVal = 0, size = 0;
  int lastMainIndex = -1;
  bool isEnableEnd = false;
  // Ours: the shop's stand, shown again when the track closes (the pass button hid it), and menu objects
  // that would cover the live previews (the opaque menu backdrop), hidden while the track is open.
  Ref<SceneObject> standObject;
  std::vector<Ref<SceneObject>> hiddenWhileOpen;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void OnEndDrag(ui::PointerEventData& eventData) override;
  // A wheel step moves one box along, the way a drag would bring it in.
  void OnScroll(ui::PointerEventData& eventData) override;
  void UI_OnRpBoxClick(RpItem* box);

  // Puts the box on the track's origin at once.
  void SnapTo(RpItem* box);
  void SnapToIndex(int index);
  // The box with the largest current scale, the first of equals; -1 without boxes.
  int BiggestIndex() const;
  void FillDetail(RpItem& box);

 private:
  void ShowXp();
  void Layout();
  void KeepStripWithinEnds();
  void FollowFocus();
  Routine RefreshCanvasNextFrame();

  std::vector<Tween> scaleTweens_;
  ui::Selectable* lastFocused_ = nullptr;  // only compared, never followed
  int wheelTarget_ = -1;
  std::vector<bool> wasShown_;  // hiddenWhileOpen's states when the track opened
};

}  // namespace wobble
