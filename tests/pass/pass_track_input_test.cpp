// The strip follows every kind of input through SDL's own events: a mouse drag, a finger's drag, the wheel,
// the keyboard's arrows and the controller's d-pad each bring the next box to the middle.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <functional>
#include <string>

#include "pass/pass_fixture.hpp"

#include "pass/mover_rp.hpp"
#include "pass/rp_item.hpp"
#include "platform/input/event_pump.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble {
namespace {

enum class By { Mouse, Finger, Wheel, Keyboard, Controller };

// Mouse and Finger turn a screen point into an SDL event, and Drag takes either one as its maker,
// so both kinds of drag run the same path.
class PassTrackInputTest : public PassTrackTest, public ::testing::WithParamInterface<By> {
 protected:
  // Screen pixels (origin bottom-left) as the window's points and as a touch's fractions.
  static SDL_Event Mouse(Uint32 type, Vec2 at) {
    const ui::UiSurface s = ui::UiSystem::Surface();
    SDL_Event e{};
    e.type = type;
    // SDL counts y downwards from the top, so the height is flipped before scaling: at 720 high
    // and one pixel per point, y 180 becomes 540.
    const int x = static_cast<int>(at.x / s.pixelsPerPoint),
              y = static_cast<int>((s.height - at.y) / s.pixelsPerPoint);
    // Motion and button events keep their position in different members of the SDL_Event union, so
    // the type decides which one is filled.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  static SDL_Event Finger(Uint32 type, Vec2 at) {
    const ui::UiSurface s = ui::UiSystem::Surface();
    SDL_Event e{};
    e.type = type;
    // Down, motion and up carry the same finger id, which makes them one touch.
    e.tfinger.fingerId = 7;
    e.tfinger.x = at.x / static_cast<float>(s.width);
    e.tfinger.y = 1 - at.y / static_cast<float>(s.height);
    return e;
  }
  static void Send(const SDL_Event& e) { EventPump::Dispatch(e); }
  void Drag(const MoverRp& track, float canvasUnits, const std::function<SDL_Event(Uint32, Vec2)>& make,
            Uint32 down, Uint32 move, Uint32 up) {
    // At a canvas scale of 0.5, -250 units become -125 pixels.
    const float px = canvasUnits * track.content->canvas()->scaleFactor();
    Vec2 at = TrackCentre(track);
    Send(make(down, at));
    Frames(1);
    for (int i = 1; i <= 10; ++i) {
      // Each point is measured from the start, so the tenth is exactly where the button or finger
      // goes up.
      Send(make(move, at + Vec2(px * static_cast<float>(i) / 10, 0)));
      Frames(1);
    }
    Send(make(up, at + Vec2(px, 0)));
    Frames(2);
  }
  void Key(SDL_Keycode sym) {
    SDL_Event e{};
    e.key.keysym.sym = sym;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      e.type = type;
      Send(e);
    }
    Frames(2);
  }
  // Tab until a box of the strip has the focus; its index, or -1.
  int FocusABox(const MoverRp& track) {
    // Tab goes out before the check, so a box already focused is passed over; the bound ends the
    // search when no box takes the focus.
    for (int i = 0; i < 80; ++i) {
      Key(SDLK_TAB);
      for (size_t k = 0; k < track.rpItems.size(); ++k)
        if (ui::Navigation::Focused() &&
            ui::Navigation::Focused()->gameObject() == track.rpItems[k]->gameObject())
          return static_cast<int>(k);
    }
    return -1;
  }
  void TearDown() override {
    // The focus is static state, so it is dropped here before the base class tears the scene down.
    ui::Navigation::Clear();
    PassTrackTest::TearDown();
  }
};

TEST_P(PassTrackInputTest, OneStepBringsTheNextBoxToTheMiddle) {
  MoverRp& track = OpenTrack();
  track.SnapToIndex(4);
  Frames(3);
  const By by = GetParam();
  if (by == By::Keyboard || by == By::Controller) {
    ASSERT_GE(FocusABox(track), 0) << "the boxes take the focus";
    Frames(2);
  }
  // Read only after the focusing, so the step counts from whichever box is on the middle by then,
  // not necessarily 4.
  const int from = track.lastMainIndex;
  ASSERT_GE(from, 0);
  switch (by) {
    case By::Mouse:
      // Dragging left pulls the higher indices towards the middle, hence the negative distance.
      Drag(track, -250, &Mouse, SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP);
      break;
    case By::Finger:
      Drag(track, -250, &Finger, SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP);
      break;
    case By::Wheel: {
      // The wheel event below is given no position, so a motion first puts the pointer over the
      // track.
      Send(Mouse(SDL_MOUSEMOTION, TrackCentre(track)));
      SDL_Event e{};
      e.type = SDL_MOUSEWHEEL;
      e.wheel.y = 1;
      e.wheel.preciseY = 1;
      Send(e);
      Frames(2);
      break;
    }
    case By::Keyboard:
      Key(SDLK_RIGHT);
      break;
    // Only the press is sent, so the step has to come from the button going down.
    case By::Controller: {
      SDL_Event e{};
      e.type = SDL_CONTROLLERBUTTONDOWN;
      e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
      Send(e);
      Frames(2);
      break;
    }
  }
  EXPECT_EQ(track.lastMainIndex, from + 1);
  EXPECT_NEAR(OnScreen(*track.rpItems[from + 1]).center().x, TrackCentre(track).x, 1.0f) << "on the middle";
  EXPECT_EQ(track.itemNameText->text, track.rpItems[from + 1]->name);
}

// The names are indexed by the enum's value, so they must keep the order of By: Wheel is 2 and
// picks the third.
std::string InputName(const ::testing::TestParamInfo<By>& info) {
  static const char* const kNames[] = {"Mouse", "Finger", "Wheel", "Keyboard", "Controller"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(PassInputs, PassTrackInputTest,
                         ::testing::Values(By::Mouse, By::Finger, By::Wheel, By::Keyboard, By::Controller),
                         InputName);

}  // namespace
}  // namespace wobble
