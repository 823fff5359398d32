/*
 * Runs a carousel whose middle box is found from the boxes' current scales rather than stored as a
 * selection. Each frame Update handles a focus change, clamps the strip, then sizes and places the
 * boxes and refreshes the detail panel if the middle box changed. Dragging, the wheel and focus
 * all end in SnapTo, which moves the strip and sets the scales together so that BiggestIndex
 * agrees with the snap at once. Box positions are relative to the strip, so a box's distance from
 * the middle is its own x plus the strip's x.
 */
#include "pass/mover_rp.hpp"

#include <algorithm>
#include <cmath>

#include "core/prefs_keys.hpp"
#include "core/xp_level.hpp"
#include "menu/menu_rules.hpp"
#include "pass/rp_item.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/scroll_rect.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

namespace {

void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void ShowLabel(const Ref<ui::Label>& l, bool on) {
  if (l) l->gameObject()->SetActive(on);
}

float Width(const RpItem& box) {
  return box.rectTrans ? box.rectTrans->rect().width : 0;
}

float ScaleX(const RpItem& box) {
  return box.rectTrans ? box.rectTrans->transform().localScale().x : 0;
}

}  // namespace

void MoverRp::Awake() {
  ClaimSceneInstance(this);
}

void MoverRp::OnEnable() {
  isEnableEnd = false;
  Show(trailsObj, true);
  Show(rpExternalObj, true);
  // Hidden for as long as the track is open, each put back as it was.
  wasShown_.clear();
  for (const Ref<SceneObject>& o : hiddenWhileOpen) {
    // Missing objects get an entry too, which keeps wasShown_ parallel to hiddenWhileOpen for the
    // restore in OnDisable.
    wasShown_.push_back(o && o->activeSelf());
    Show(o, false);
  }
  ShowXp();
  // No box has index -1, so the next layout refills the detail panel even if the middle box is the
  // same as before.
  lastMainIndex = -1;
  for (const Ref<RpItem>& box : rpItems)
    if (box) box->SetItemData();
  isEnableEnd = true;
}

void MoverRp::OnDisable() {
  Show(rpExternalObj, false);
  Show(standObject, true);
  // Only objects that were active on opening are shown again; one that was already hidden stays
  // hidden.
  for (size_t i = 0; i < hiddenWhileOpen.size() && i < wasShown_.size(); ++i)
    if (wasShown_[i]) Show(hiddenWhileOpen[i], true);
}

void MoverRp::Start() {
  SnapToIndex(0);
}

void MoverRp::ShowXp() {
  const XpLevel level = XpLevelOf(Pref::TotalXp.Get());
  if (xpLevelText) xpLevelText->text = std::to_string(level.level);
  if (xpBar) xpBar->fillAmount = static_cast<float>(level.within) / static_cast<float>(level.span);
  if (xpDetailText) xpDetailText->text = MenuRules::XpDetailText(level);
}

void MoverRp::Update() {
  if (!isEnableEnd || !content) return;
  FollowFocus();
  KeepStripWithinEnds();
  Layout();
  // Wheel steps add up only until the layout has run; after that lastMainIndex is the starting
  // point again.
  wheelTarget_ = -1;
}

// The strip stops with its first or last box on the middle: dragged further, every box would sit past
// the curve's end at the same small size, and the drag's end would snap back to the first box.
void MoverRp::KeepStripWithinEnds() {
  float lo = 0, hi = 0;
  bool any = false;
  for (const Ref<RpItem>& box : rpItems) {
    if (!box || !box->rectTrans) continue;
    const float x = box->rectTrans->anchoredPosition().x;
    lo = any ? std::min(lo, x) : x;
    hi = any ? std::max(hi, x) : x;
    any = true;
  }
  if (!any) return;
  Vec2 p = content->anchoredPosition();
  // A box at x is on the middle when the strip is at -x, so the bounds swap and change sign. With
  // boxes from 0 to 900 the strip may range from -900 to 0.
  const float clamped = std::clamp(p.x, -hi, -lo);
  if (clamped == p.x) return;
  p.x = clamped;
  content->SetAnchoredPosition(p);
  // Without this, leftover scroll movement would keep pushing the strip against the limit.
  if (auto* scroll = GetComponent<ui::ScrollRect>()) scroll->StopMovement();
}

void MoverRp::Layout() {
  const int count = static_cast<int>(rpItems.size());
  if (count == 0) return;
  scaleTweens_.resize(rpItems.size());
  const float strip = content->anchoredPosition().x;
  for (int i = 0; i < count; ++i) {
    RpItem* box = rpItems[i].get();
    if (!box || !box->rectTrans) continue;
    currRectPos = box->rectTrans->anchoredPosition().x + strip;
    const PassRules::BoxSizing sizing = PassRules::SizeAt(currRectPos, sidePointX, curve, minSize, maxSize);
    deltaDistance = sizing.deltaDistance;
    curveVal = sizing.curveVal;
    size = sizing.size;
    // A fresh tween per frame smooths the size changes; the previous one would fight it.
    scaleTweens_[i].Kill();
    scaleTweens_[i] = DOScale(&box->rectTrans->transform(), size, 0.02f).SetUpdate(true);
  }

  // The middle box is the fixed point of the placement: it keeps its position, and the others are
  // chained outwards from it using the scales reached so far, not the tween targets.
  const int m = BiggestIndex();
  if (m < 0 || !rpItems[m] || !rpItems[m]->rectTrans) return;
  for (int i = 0; i < count; ++i)
    if (rpItems[i]) Show(rpItems[i]->outline, i == m);

  auto place = [](RpItem& box, float x) {
    Vec2 p = box.rectTrans->anchoredPosition();
    p.x = x;
    box.rectTrans->SetAnchoredPosition(p);
    box.targetPos = p;
    Show(box.watchAdBtn, false);
  };
  // Each centre is the previous centre plus both scaled half widths and the gap. Two boxes 200
  // wide at scales 1 and 0.5 with a gap of 50 lie 100 + 50 + 50 = 200 apart. A missing box ends
  // the chain, as the next one has nothing to be measured from.
  for (int j = m + 1; j < count; ++j) {
    RpItem *prev = rpItems[j - 1].get(), *box = rpItems[j].get();
    if (!prev || !box || !prev->rectTrans || !box->rectTrans) break;
    place(*box, prev->rectTrans->anchoredPosition().x + Width(*prev) * ScaleX(*prev) / 2 + boxesGap +
                    Width(*box) * ScaleX(*box) / 2);
  }
  for (int j = m - 1; j >= 0; --j) {
    RpItem *next = rpItems[j + 1].get(), *box = rpItems[j].get();
    if (!next || !box || !next->rectTrans || !box->rectTrans) break;
    place(*box, next->rectTrans->anchoredPosition().x - Width(*next) * ScaleX(*next) / 2 -
                    Width(*box) * ScaleX(*box) / 2 - boxesGap);
  }

  if (bgLine) {
    // Near an end the line gets shorter on that side: with ten boxes, m = 1 and an offset of 4, it
    // runs from box 0 to box 5 and is centred between those two.
    const int a = std::clamp(m - indexOffset, 0, count - 1), b = std::clamp(m + indexOffset, 0, count - 1);
    if (rpItems[a] && rpItems[b] && rpItems[a]->rectTrans && rpItems[b]->rectTrans) {
      const Vec2 pa = rpItems[a]->rectTrans->anchoredPosition(),
                 pb = rpItems[b]->rectTrans->anchoredPosition();
      bgLine->SetSize({std::fabs(pb.x - pa.x), bgLine->rect().height});
      bgLine->SetAnchoredPosition({(pa.x + pb.x) / 2, bgLine->anchoredPosition().y});
    }
  }

  if (m != lastMainIndex) {
    lastMainIndex = m;
    FillDetail(*rpItems[m]);
    Show(rpItems[m]->watchAdBtn, false);
  }
}

int MoverRp::BiggestIndex() const {
  std::vector<float> scales;
  scales.reserve(rpItems.size());
  // A missing box still takes a slot, so the result can be used directly as an index into rpItems;
  // -1 ranks it below boxes with a normal scale.
  for (const Ref<RpItem>& box : rpItems) scales.push_back(box ? ScaleX(*box) : -1.0f);
  return PassRules::FirstLargest(scales);
}

void MoverRp::FillDetail(RpItem& box) {
  if (itemNameText) itemNameText->text = box.name;
  if (itemTypeText) itemTypeText->text = PassRules::TypeName(box.itemType);
  const bool character = box.itemType == RpItemType::Character, trail = box.itemType == RpItemType::Trail;
  if (character || trail) {
    Show(rpItemCharParent, character);
    Show(rpItemTrailParent, trail);
    ShowLabel(rpItemMainText, false);
    // Previews of one type share a parent, so the siblings must be hidden before this box's own is
    // shown. Previews of the other type disappear with their parent.
    for (const Ref<RpItem>& other : rpItems)
      if (other && other.get() != &box && other->itemType == box.itemType) Show(other->mainObj, false);
    Show(box.mainObj, true);
    return;
  }
  ShowLabel(rpItemMainText, true);
  Show(rpItemCharParent, false);
  Show(rpItemTrailParent, false);
  if (rpItemMainText) rpItemMainText->text = PassRules::MainText(box.itemType, box.shopItemId);
}

void MoverRp::OnEndDrag(ui::PointerEventData&) {
  SnapToIndex(BiggestIndex());
}

void MoverRp::OnScroll(ui::PointerEventData& e) {
  // As the strip's scroll reads the wheel: turned up (or right) brings later boxes in.
  const Vec2 d = e.scrollDelta;
  const float along = std::fabs(d.y) > std::fabs(d.x) ? -d.y : d.x;
  if (along == 0 || rpItems.empty()) return;
  // Steps within one frame add up before the layout names the new middle box.
  const int from = wheelTarget_ >= 0 ? wheelTarget_ : lastMainIndex >= 0 ? lastMainIndex : BiggestIndex();
  // With the middle at box 3, two upward steps in one frame go to 4 and then 5; counting both from
  // lastMainIndex would stop at 4.
  wheelTarget_ = std::clamp(from + (along < 0 ? 1 : -1), 0, static_cast<int>(rpItems.size()) - 1);
  SnapToIndex(wheelTarget_);
}

void MoverRp::UI_OnRpBoxClick(RpItem*) {
  Logger::Info("use this");
  PlayButtonClick();
}

void MoverRp::SnapToIndex(int index) {
  if (index >= 0 && index < static_cast<int>(rpItems.size())) SnapTo(rpItems[index].get());
}

void MoverRp::SnapTo(RpItem* box) {
  if (!box || !box->rectTrans || !content) return;
  // Drops a refresh still pending from an earlier snap, so that repeated snaps leave just one
  // queued.
  StopAllCoroutines();
  if (auto* scroll = GetComponent<ui::ScrollRect>()) scroll->StopMovement();
  // Both in the track's own frame: the strip where it is, the box where the strip carries it.
  const Vec2 strip = content->anchoredPosition();
  const Vec2 boxInTrack = strip + box->rectTrans->anchoredPosition();
  // The strip's own offset cancels out, leaving the negated box position: strip -300 and box 500
  // put the box at 200, and the strip moves to -500.
  content->SetAnchoredPosition(strip - boxInTrack);
  // The sizes jump to where the snap put the boxes, so the snapped box is the middle one at once and the
  // layout never moves it off the origin while it grows.
  const float now = content->anchoredPosition().x;
  for (size_t i = 0; i < rpItems.size(); ++i) {
    RpItem* b = rpItems[i].get();
    if (!b || !b->rectTrans) continue;
    // A running tween would overwrite the scale set below. The list is still empty before the
    // first layout, hence the bounds check.
    if (i < scaleTweens_.size()) scaleTweens_[i].Kill();
    const float x = b->rectTrans->anchoredPosition().x + now;
    // Other boxes are capped just below maxSize because BiggestIndex takes the first of equal
    // scales, so an earlier box at full size would win over the snapped one.
    b->rectTrans->transform().SetLocalScale(Vec3(
        b == box ? maxSize
                 : std::min(PassRules::BoxScale(x, sidePointX, curve, minSize, maxSize), maxSize - 1e-3f)));
  }
  StartCoroutine(RefreshCanvasNextFrame());
}

Routine MoverRp::RefreshCanvasNextFrame() {
  co_await WaitForNextFrame();
  ui::UiSystem::UpdateLayout();
}

// The keyboard or controller focus on a box brings that box to the middle.
void MoverRp::FollowFocus() {
  ui::Selectable* focused = ui::Navigation::Focused();
  if (focused == lastFocused_) return;
  // Remembered even when it is not a box, so focus acts only at the moment it changes and a
  // focused box does not pull the strip back during a drag.
  lastFocused_ = focused;
  if (!focused) return;
  for (int i = 0; i < static_cast<int>(rpItems.size()); ++i) {
    const RpItem* box = rpItems[i].get();
    if (box && box->rectTrans && box->rectTrans->gameObject() == focused->gameObject()) {
      if (i != lastMainIndex) SnapToIndex(i);
      return;
    }
  }
}

WOBBLE_REGISTER_COMPONENT(MoverRp, WOBBLE_FIELD(minSize), WOBBLE_FIELD(maxSize), WOBBLE_FIELD(sidePointX),
                          WOBBLE_FIELD(boxesGap), WOBBLE_FIELD(indexOffset), WOBBLE_FIELD(lastMainIndex),
                          WOBBLE_FIELD(isEnableEnd))

}  // namespace wobble
