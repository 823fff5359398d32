/*
 * Enters the menu scene, opens the pass track on it and plays a pointer drag over the strip for
 * the pass tests. OpenTrack enters the menu by itself when none is up. DragBy and Release share
 * pointer_, so a release comes after a drag and lands where that drag stopped.
 */
#include "pass/pass_fixture.hpp"

#include <cmath>

#include "core/level_manager.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "pass/mover_rp.hpp"
#include "pass/rp_item.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/event_system.hpp"

namespace wobble {

void PassTrackTest::TearDown() {
  if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
  RunningPlatform::Reset();
  GameTest::TearDown();
}

MainMenuController& PassTrackTest::EnterMenu() {
  EnsureTransitionCanvas();
  // An existing level manager is kept, so a test may set up its own before entering.
  if (!LevelManager::Instance()) IdleLevelManager(100);
  SceneManager::LoadScene("_MainMenu");
  Frames(30);
  return *MainMenuController::Instance();
}

MoverRp& PassTrackTest::OpenTrack() {
  MainMenuController* mc = MainMenuController::Instance();
  if (!mc) mc = &EnterMenu();
  mc->UI_OnRpBtn();
  Frames(10);
  return *MoverRp::Instance();
}

Vec2 PassTrackTest::TrackCentre(const MoverRp& track) {
  return track.GetComponent<ui::RectTransform>()->worldRect().center();
}

ui::Rect PassTrackTest::OnScreen(const RpItem& box) {
  return box.rectTrans->worldRect();
}

void PassTrackTest::DragBy(const MoverRp& track, float pixels) {
  pointer_ = TrackCentre(track);
  ui::EventSystem::InjectPointer(ui::PointerAction::Down, pointer_);
  Frames(1);
  // The lead takes the sign of the drag, and zero counts as rightward, so even a drag of 0 passes
  // the threshold. For -240 the pointer first goes left by the threshold plus 2, then makes 12
  // steps of -20.
  const float lead = std::copysign(ui::EventSystem::dragThreshold() + 2, pixels == 0 ? 1.0f : pixels);
  pointer_.x += lead;
  ui::EventSystem::InjectPointer(ui::PointerAction::Move, pointer_);
  Frames(1);
  constexpr int kSteps = 12;
  for (int i = 0; i < kSteps; ++i) {
    pointer_.x += pixels / kSteps;
    ui::EventSystem::InjectPointer(ui::PointerAction::Move, pointer_);
    Frames(1);
  }
}

void PassTrackTest::Release() {
  ui::EventSystem::InjectPointer(ui::PointerAction::Up, pointer_);
}

int PassTrackTest::IndexOf(const MoverRp& track, int rpId) {
  for (size_t i = 0; i < track.rpItems.size(); ++i)
    if (track.rpItems[i] && track.rpItems[i]->rpId == rpId) return static_cast<int>(i);
  return -1;
}

}  // namespace wobble
