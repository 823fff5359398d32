/*
 * Handles presses, swipes and small display changes in the menu around the shop. CenterCharecter
 * casts a ray from a press and opens the shop when it hits its own object and nothing covers the
 * menu. LevelPanel sends arrows and swipes through one page index, and ApplyPage brings the strip
 * and the dots in line with it. LevelPanel and SwipeRotate measure from the press point kept in
 * startPos, so their Update records a press before it reads a release or a hold. The other
 * components act once, when enabled or when closed.
 */
#include "shop/menu_panels.hpp"

#include <algorithm>
#include <cmath>

#include "core/layers.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "shop/shop_manager.hpp"

namespace wobble {
namespace {

constexpr int kShopScreen = 4;
constexpr int kShopSideButton = 2;

bool Shown(const Ref<SceneObject>& o) {
  return o && o->activeInHierarchy();
}
void Show(const Ref<SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------- the menu character

bool CenterCharecter::MenuUncovered() {
  // Without a controller the round and screen checks are skipped, and only the back panels can
  // refuse the press.
  if (MainMenuController* mc = MainMenuController::Instance()) {
    // A round on its way (the map's or a tournament's) takes no shop on top of it.
    if (mc->LevelSelected || mc->IsStartingTournment) return false;
    if (std::any_of(mc->AddedScreens.begin(), mc->AddedScreens.end(), Shown)) return false;
    // The count starts at 1 because screen 0 may be showing without blocking the shop.
    for (size_t i = 1; i < mc->Screens.size(); ++i)
      if (Shown(mc->Screens[i])) return false;
  }
  // The daily reward, the review prompt and every other popup answer Back with a panel of their own.
  for (const ui::BackPanel* p : FindObjectsOfType<ui::BackPanel>())
    if (p->isActiveAndEnabled()) return false;
  return true;
}

bool CenterCharecter::TryOpen(Vec2 screen) {
  // A press on the UI (a button, the overlay's cover) is that element's, not the character's.
  if (!MenuUncovered() || ui::EventSystem::IsPointerOverUi(screen)) return false;
  Camera* cam = Camera::main();
  if (!cam) return false;
  const Ray ray = cam->ScreenPointToRay(screen);
  // The mask keeps colliders on other layers from blocking the ray. The object check after it is
  // still needed, as another object may share the layer.
  const auto hit =
      Physics::Raycast(ray.origin, ray.direction, Physics::kInfinity, 1 << Layers::kMenuCharacter);
  if (!hit || hit->gameObject.get() != gameObject()) return false;
  if (ShopManager* shop = ShopManager::Instance()) shop->OpenShop();
  if (MainMenuController* mc = MainMenuController::Instance()) {
    mc->SetSideButtonSprite(kShopSideButton);
    mc->OnSCreenClicked(kShopScreen);
  }
  // True means the press landed on the character, even if the shop or the controller was absent
  // and its step was skipped.
  return true;
}

void CenterCharecter::Update() {
  if (Input::GetMouseButtonDown(0)) TryOpen(Input::mousePosition());
}

// ---------------------------------------------------------------- dance buttons

void DanceButton::OnEnable() {
  if (!anim) anim = GetComponent<Animator>();
  // The number is sent only on enabling, so DanceIndex has to be set before that; a later change
  // waits for the next enable.
  if (anim) anim->SetInteger("DanceNumber", DanceIndex);
}

// ---------------------------------------------------------------- the level pages

void LevelPanel::OnEnable() {
  // Each showing starts again at the first page, and the strip slides back from wherever it was
  // left.
  slideIndex = 0;
  if (ui::RectTransform* strip = SlidingRectTrans2.get()) {
    Tweens::Kill(strip);
    if (!SlidePositions.empty()) {
      // The slide can outlive the strip, so its callbacks hold a Ref and test it at each step.
      Ref<ui::RectTransform> s = SlidingRectTrans2;
      DOAnchorPos(
          strip, [s] { return s ? s->anchoredPosition() : Vec2(0); },
          [s](Vec2 p) {
            if (s) s->SetAnchoredPosition(p);
          },
          Vec2(SlidePositions[0], strip->anchoredPosition().y), kSlideSeconds);
    }
  }
  Show(LeftBtn, false);
  Show(RightBtn, pages() > 1);
}

void LevelPanel::Update() {
  if (Input::GetMouseButtonDown(0)) startPos = Vec3(Input::mousePosition(), 0);
  if (Input::GetMouseButtonUp(0)) Release(Input::mousePosition().x);
}

void LevelPanel::Release(float pointerX) {
  // Positive when the pointer moved left: a press at 300 released at 220 gives 80, which passes
  // the default 50 and turns to the next page.
  const float dx = startPos.x - pointerX;
  if (std::abs(dx) >= minSwipeDistance) {
    // Swiping left brings the next page; the arrows' rules apply, then the page below.
    if (dx > 0)
      RightClicked();
    else
      LeftClicked();
    return;
  }
  // A tap or short drag keeps the page but still stops a running slide and starts it again towards
  // the same position.
  ApplyPage();
}

void LevelPanel::RightClicked() {
  if (pages() > 1) Show(LeftBtn, true);
  // Swipes arrive here even when the arrow is hidden, so the bound is tested again; on the last
  // page the index stays put. With three pages, going from index 1 to 2 hides the right arrow.
  if (slideIndex < pages() - 1) {
    ++slideIndex;
    if (slideIndex == pages() - 1) Show(RightBtn, false);
  }
  ApplyPage();
}

void LevelPanel::LeftClicked() {
  if (pages() > 1) Show(RightBtn, true);
  // The mirror of RightClicked: the index never drops below 0, and reaching 0 hides the left
  // arrow.
  if (slideIndex > 0) {
    --slideIndex;
    if (slideIndex == 0) Show(LeftBtn, false);
  }
  ApplyPage();
}

void LevelPanel::ApplyPage() {
  if (ui::RectTransform* strip = SlidingRectTrans2.get()) {
    // The previous slide is stopped first, so that two do not pull the strip to different pages.
    Tweens::Kill(strip);
    if (slideIndex >= 0 && slideIndex < pages()) {
      Ref<ui::RectTransform> s = SlidingRectTrans2;
      DOAnchorPos(
          strip, [s] { return s ? s->anchoredPosition() : Vec2(0); },
          [s](Vec2 p) {
            if (s) s->SetAnchoredPosition(p);
          },
          Vec2(SlidePositions[slideIndex], strip->anchoredPosition().y), kSlideSeconds);
    }
  }
  for (const Ref<ui::Image>& dot : PageImages)
    if (dot) dot->sprite = PageOff;
  // The dots are checked against their own list, which may be shorter than the list of positions;
  // such a page simply lights no dot.
  if (slideIndex >= 0 && slideIndex < static_cast<int>(PageImages.size()) && PageImages[slideIndex])
    PageImages[slideIndex]->sprite = PageOn;
}

// ---------------------------------------------------------------- small panels

void TournamentUnlockPanel::Diss() {
  if (SceneObject* o = gameObject()) o->SetActive(false);
}

void GatherongAditonalPanel::OnEnable() {
  for (const Ref<SceneObject>& b : MenuVariableButtons) Show(b, false);
  const int count = static_cast<int>(MenuVariableButtons.size());
  // The draw decides only whether button 0 shows. With five buttons it gives 1 to 4, and 1 to 3
  // show it; with one to four buttons it always shows, and an empty list shows nothing.
  const int r = count > 1 ? Random::Range(1, count) : 1;  // 1 .. count - 1
  if (r <= 3 && count > 0) Show(MenuVariableButtons[0], true);
}

// ---------------------------------------------------------------- drag to spin

void SwipeRotate::Start() {
  // Gives a pointer already held at start a point to measure from, as its press was not seen by
  // Update.
  startPos = Vec3(Input::mousePosition(), 0);
}

float SwipeRotate::HeldTurn(float pointerX, float dt) const {
  // With the defaults, a press at 500 held at 350 gives 150, which is 3 degrees over a frame of
  // 0.02 seconds. Less than 100 gives no turn, and 900 counts as 400.
  const float dx = startPos.x - pointerX;
  if (std::abs(dx) < minSwipeDistance) return 0;
  return dt * rotateSpeed * std::clamp(dx, -kMaxDistance, kMaxDistance);
}

void SwipeRotate::Update() {
  if (Input::GetMouseButtonDown(0)) startPos = Vec3(Input::mousePosition(), 0);
  if (!Input::GetMouseButton(0)) return;
  const float turn = HeldTurn(Input::mousePosition().x, Time::deltaTime());
  if (turn != 0) transform().Rotate(Vec3(0, turn, 0), true);
}

WOBBLE_REGISTER_COMPONENT(CenterCharecter)
WOBBLE_REGISTER_COMPONENT(DanceButton, WOBBLE_FIELD(DanceIndex), WOBBLE_FIELD(anim))
WOBBLE_REGISTER_COMPONENT(LevelPanel, WOBBLE_FIELD(SlidingRectTrans), WOBBLE_FIELD(SlidingRectTrans2),
                          WOBBLE_FIELD(SlidePositions), WOBBLE_FIELD(slideIndex),
                          WOBBLE_FIELD(minSwipeDistance), WOBBLE_FIELD(LeftBtn), WOBBLE_FIELD(RightBtn))
WOBBLE_REGISTER_COMPONENT(TournamentUnlockPanel)
WOBBLE_REGISTER_COMPONENT(GatherongAditonalPanel, WOBBLE_FIELD(MenuVariableButtons))
WOBBLE_REGISTER_COMPONENT(SwipeRotate, WOBBLE_FIELD(minSwipeDistance), WOBBLE_FIELD(rotateSpeed))

}  // namespace wobble
