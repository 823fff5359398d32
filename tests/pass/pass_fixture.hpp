#pragma once
// The main menu with its pass track, headless: entering the menu, opening the track as its side button
// does, and pointer drags on the strip as a finger or the mouse makes them.
#include "game_fixture.hpp"

#include "platform/math/math.hpp"
#include "platform/ui/rect_transform.hpp"

namespace wobble {

class MainMenuController;
class MoverRp;
class RpItem;

class PassTrackTest : public GameTest {
 protected:
  void TearDown() override;

  MainMenuController& EnterMenu();
  // The menu entered (unless it is up) and the pass button pressed; a few frames to settle.
  MoverRp& OpenTrack();

  // The track's middle on the screen, in pixels.
  static Vec2 TrackCentre(const MoverRp& track);
  static ui::Rect OnScreen(const RpItem& box);
  // Presses at the track's middle and moves by `pixels` along x (past the drag threshold first, so the strip
  // follows the whole offset), one step a frame; the pointer stays down.
  void DragBy(const MoverRp& track, float pixels);
  void Release();
  // The strip index of the box with this rpId; -1 for none.
  static int IndexOf(const MoverRp& track, int rpId);

  Vec2 pointer_{0};
};

}  // namespace wobble
