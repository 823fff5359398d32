// On-screen touch controls: the floating stick, the buttons, the camera area, several fingers, blocking
// and the layout the UI draws from.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/input.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

// Plays fingers on the on-screen controls and reads the result twice: from TouchControls itself
// and from the Input axes it feeds. Finger injects a pointer event, Frame lets the controls take
// it up, and the checks follow. The finger's id ties a press to its later moves and release, so a
// test must keep it the same for one touch. Positions are pixels with y growing upward on a 1000
// by 500 screen. The controls are shared static state, so SetUp enables them and TearDown disables
// them again.
constexpr float kDt = 1.0f / 60.0f;

class TouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Input::Init();
    Input::SetScreenSize({1000, 500});
    Input::touchControls().SetEnabled(true);
  }
  void TearDown() override { Input::touchControls().SetEnabled(false); }
  void Frame() { app.Step(kDt); }
  // The last field is false for a finger. The mouse test below builds its event by hand because it
  // needs true there.
  static void Finger(PointerEventType type, int id, Vec2 at) { Input::InjectPointer({type, id, at, false}); }
  static TouchControls& Touch() { return Input::touchControls(); }
  // Asks the controls for the centre instead of using fixed pixels, so the tests still hit the
  // buttons if the layout changes.
  static Vec2 ButtonCentre(TouchControls::Button b) { return Touch().ButtonRect(b).center(); }

  App app;
};

TEST_F(TouchTest, StickReadsTheFingerOffsetFromWhereItWentDown) {
  const float r = Touch().stickRadiusPixels();
  // The radius is a share of the screen height, here 60 px. Other tests rely on it when they push
  // the stick to full.
  ASSERT_FLOAT_EQ(r, 0.12f * 500);
  const float dead = Touch().layout().stickDeadZone;
  struct Case {
    Vec2 offset;  // in radii
    Vec2 expected;
  };
  // Past the dead zone the value is rescaled, so it starts from 0 at the edge of the zone and
  // still reaches 1 at the ring. With a dead zone of 0.1, for example, half a radius would give
  // 0.4 / 0.9, about 0.44.
  const Case cases[] = {
      {{1, 0}, {1, 0}},
      {{0, 1}, {0, 1}},
      {{-3, 0}, {-1, 0}},  // beyond the ring: full deflection, no more
      {{0.5f, 0}, {(0.5f - dead) / (1 - dead), 0}},
      {{0.05f, 0}, {0, 0}},  // inside the dead zone
  };
  int id = 1;
  for (const Case& c : cases) {
    // Far enough from the edges that the 60 px ring fits around the finger, so the centre is the
    // exact point of the press.
    const Vec2 down{250, 200};
    Finger(PointerEventType::Down, id, down);
    Frame();
    EXPECT_TRUE(Touch().stickActive());
    EXPECT_EQ(Touch().stickCenterPixels(), down);
    // Press and move need a frame each: the press fixes the centre, and the move is then measured
    // from it.
    Finger(PointerEventType::Move, id, down + c.offset * r);
    Frame();
    EXPECT_NEAR(Touch().stickValue().x, c.expected.x, 1e-4f) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(Touch().stickValue().y, c.expected.y, 1e-4f) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), c.expected.x, 1e-4f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), c.expected.y, 1e-4f);  // analog, so not eased
    Finger(PointerEventType::Up, id, down + c.offset * r);
    // Releasing inside the loop puts the stick back to rest, so each case starts with a new finger
    // and a new centre.
    Frame();
    EXPECT_FALSE(Touch().stickActive());
    EXPECT_EQ(Touch().stickValue(), Vec2(0, 0));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    ++id;
  }
  // Back at rest, the ring is drawn where the layout puts it.
  EXPECT_EQ(Touch().stickCenterPixels(), Vec2(0.15f * 1000, 0.25f * 500));
}

TEST_F(TouchTest, StickRingStaysOnScreenNearTheEdge) {
  Finger(PointerEventType::Down, 1, {5, 5});
  Frame();
  const float r = Touch().stickRadiusPixels();
  // The press is 5 px from both edges, so the centre is pushed in by a whole radius on each axis,
  // to (60, 60).
  EXPECT_EQ(Touch().stickCenterPixels(), Vec2(r, r));
}

// A phone's notch and bars: the stick, its ring and the buttons lay out inside what they leave.
TEST_F(TouchTest, ControlsStayInsideTheSafeArea) {
  // As the rectangle below shows, the arguments are the left, bottom, right and top insets. They
  // leave 860 by 450 pixels with the corner at (80, 30).
  Touch().SetSafeInsets(80, 30, 60, 20);
  const PixelRect safe{80, 30, 1000 - 80 - 60, 500 - 30 - 20};
  // The layout's fractions now apply to the safe area: 80 + 0.15 * 860 = 209 and 30 + 0.25 * 450 =
  // 142.5. No frame is stepped, so the new insets must count at once.
  EXPECT_EQ(Touch().stickCenterPixels(), Vec2(80 + 0.15f * safe.width, 30 + 0.25f * safe.height));
  for (TouchControls::Button b :
       {TouchControls::Button::Jump, TouchControls::Button::Grab, TouchControls::Button::Dive}) {
    const PixelRect r = Touch().ButtonRect(b);
    // Two opposite corners inside the rectangle mean that the whole button is inside.
    EXPECT_TRUE(safe.Contains({r.x, r.y}) && safe.Contains({r.x + r.width, r.y + r.height}))
        << TouchControls::AxisName(b);
    Finger(PointerEventType::Down, 4, r.center());
    Frame();
    EXPECT_TRUE(Touch().IsPressed(b)) << "the hit circle moved with the button";
    Finger(PointerEventType::Up, 4, r.center());
    Frame();
  }
  // A finger in the notch's corner: the ring comes whole into the safe area.
  Finger(PointerEventType::Down, 1, {5, 5});
  Frame();
  // Read again after the insets are set, so the check does not assume that the radius stayed the
  // same.
  const float radius = Touch().stickRadiusPixels();
  EXPECT_EQ(Touch().stickCenterPixels(), Vec2(80 + radius, 30 + radius));
  Finger(PointerEventType::Up, 1, {5, 5});
  Frame();
  // Insets that would leave nothing are not applied.
  Touch().SetSafeInsets(600, std::nanf(""), 600, -3);
  // Left and right together ask for 1200 of 1000 px. The result is the whole screen's rest point
  // (150, 125), not the (209, 142.5) of the earlier insets, so a refused call does not keep the
  // old ones.
  EXPECT_EQ(Touch().stickCenterPixels(), Vec2(0.15f * 1000, 0.25f * 500));
  // The insets live in the shared controls, and TearDown only disables those, so the test clears
  // them itself.
  Touch().SetSafeInsets(0, 0, 0, 0);
}

TEST_F(TouchTest, ButtonsFeedJumpGrabAndDive) {
  const TouchControls::Button buttons[] = {TouchControls::Button::Jump, TouchControls::Button::Grab,
                                           TouchControls::Button::Dive};
  for (TouchControls::Button b : buttons) {
    const char* axis = TouchControls::AxisName(b);
    Finger(PointerEventType::Down, 3, ButtonCentre(b));
    Frame();
    EXPECT_TRUE(Touch().IsPressed(b)) << axis;
    EXPECT_TRUE(Input::GetButtonDown(axis)) << axis;
    EXPECT_EQ(Input::GetAxis(axis), 1.0f) << axis;
    for (TouchControls::Button other : buttons) {
      if (other == b) continue;
      EXPECT_FALSE(Touch().IsPressed(other)) << axis;
    }
    // A finger that lands on a button belongs to it and must not turn the camera as well.
    EXPECT_FALSE(Input::touchControls().cameraActive());
    // Sliding off keeps the button held until the finger lifts.
    Finger(PointerEventType::Move, 3, ButtonCentre(b) + Vec2(0, 200));
    Frame();
    EXPECT_TRUE(Input::GetButton(axis)) << axis;
    Finger(PointerEventType::Up, 3, ButtonCentre(b));
    // The release has to pass through a frame before the next button is pressed, as all three
    // presses use finger id 3.
    Frame();
    EXPECT_TRUE(Input::GetButtonUp(axis)) << axis;
    EXPECT_FALSE(Touch().IsPressed(b));
  }
}

TEST_F(TouchTest, CameraAreaDragFeedsBothCameraPairs) {
  Finger(PointerEventType::Down, 1, {600, 400});  // right half, away from the buttons
  Frame();
  EXPECT_TRUE(Touch().cameraActive());
  EXPECT_EQ(Input::GetAxis("Horizontal2"), 0.0f);
  Finger(PointerEventType::Move, 1, {625, 390});
  Frame();
  // Here y already grows upward, so moving down from 400 to 390 gives a negative delta with no
  // flip. 25 px of 500 is 5 units and -10 px is -2.
  EXPECT_EQ(Touch().cameraDelta(), Vec2(25, -10));
  // 100 units per screen height (500 px).
  EXPECT_NEAR(Input::GetAxis("Horizontal2"), 5.0f, 1e-4f);
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 5.0f, 1e-4f);
  EXPECT_NEAR(Input::GetAxis("Verticle2"), -2.0f, 1e-4f);
  EXPECT_NEAR(Input::GetAxis("Mouse Y"), -2.0f, 1e-4f);
  // The delta covers one frame only, so a finger that rests without lifting stops the turning.
  Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal2"), 0.0f);  // held still: no turning
}

TEST_F(TouchTest, SeveralFingersWorkTogether) {
  const float r = Touch().stickRadiusPixels();
  Finger(PointerEventType::Down, 1, {200, 200});
  Finger(PointerEventType::Down, 2, ButtonCentre(TouchControls::Button::Jump));
  Finger(PointerEventType::Down, 3, {600, 450});
  Finger(PointerEventType::Down, 4, {300, 300});  // a second finger on the stick side does nothing
  Frame();
  // One radius straight up, which is full deflection on Vertical and exactly nothing on
  // Horizontal.
  Finger(PointerEventType::Move, 1, {200, 200 + r});
  Finger(PointerEventType::Move, 3, {650, 450});
  Finger(PointerEventType::Move, 4, {400, 400});
  Frame();
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1.0f, 1e-4f);
  // Finger 4 moved 100 px sideways on the stick's side. Any influence from it would show here.
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 10.0f, 1e-4f);
  EXPECT_TRUE(Touch().OwnsPointer(1));
  // A finger that found the stick taken stays unowned, even while it moves.
  EXPECT_FALSE(Touch().OwnsPointer(4));
  Finger(PointerEventType::Up, 2, ButtonCentre(TouchControls::Button::Jump));
  Frame();
  EXPECT_FALSE(Input::GetButton("Jump"));
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1.0f, 1e-4f);  // the stick finger is still down
}

TEST_F(TouchTest, BlockedFingersAndDisabledControlsDoNothing) {
  Touch().SetBlocker([](Vec2 p) { return p.y > 450; });  // a bar of UI along the top
  // Without the blocker this press would start the stick, and the move of 100 px would push it
  // past the 60 px ring.
  Finger(PointerEventType::Down, 1, {100, 480});
  Frame();
  Finger(PointerEventType::Move, 1, {200, 480});
  Frame();
  EXPECT_FALSE(Touch().stickActive());
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  Finger(PointerEventType::Up, 1, {200, 480});
  Frame();
  // Removed before the second half, so that there only the disabled state can stop the press.
  Touch().SetBlocker(nullptr);

  Touch().SetEnabled(false);
  Finger(PointerEventType::Down, 2, ButtonCentre(TouchControls::Button::Jump));
  Frame();
  EXPECT_FALSE(Input::GetButton("Jump"));
  EXPECT_FALSE(Touch().IsPressed(TouchControls::Button::Jump));
}

TEST_F(TouchTest, TheLeftMouseButtonWorksTheControlsLikeAFinger) {
  Input::InjectPointer(
      {PointerEventType::Down, Pointer::kMouseId, ButtonCentre(TouchControls::Button::Dive), true});
  Frame();
  EXPECT_TRUE(Input::GetButton("Dive"));
}

TEST_F(TouchTest, LosingFocusLetsGoOfTheControls) {
  Finger(PointerEventType::Down, 1, {200, 200});
  Finger(PointerEventType::Down, 2, ButtonCentre(TouchControls::Button::Grab));
  Frame();
  // 60 px is a full radius, so both the stick and a button are in use when the focus goes.
  Finger(PointerEventType::Move, 1, {260, 200});
  Frame();
  ASSERT_TRUE(Input::GetButton("Grab"));
  Input::SetFocus(false);
  Frame();
  EXPECT_FALSE(Touch().stickActive());
  EXPECT_FALSE(Touch().IsPressed(TouchControls::Button::Grab));
  // Neither finger was lifted. Getting the focus back must not revive their old holds, so a new
  // press is needed.
  Input::SetFocus(true);
  Frame();
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_FALSE(Input::GetButton("Grab"));
}

TEST_F(TouchTest, ButtonRectsFollowTheScreenAndStayRound) {
  for (Vec2 screen : {Vec2(1000, 500), Vec2(1920, 1080)}) {
    Input::SetScreenSize(screen);
    Frame();
    // Radii scale with the height alone while centres scale with width and height, which keeps the
    // buttons round at any aspect ratio. The checks on index 0 of the layout arrays stand for
    // Jump.
    const auto& layout = Touch().layout();
    const PixelRect jump = Touch().ButtonRect(TouchControls::Button::Jump);
    EXPECT_FLOAT_EQ(jump.width, jump.height);
    EXPECT_FLOAT_EQ(jump.width, 2 * layout.buttonRadius[0] * screen.y);
    EXPECT_NEAR(jump.center().x, layout.buttonCenter[0].x * screen.x, 1e-3f);
    EXPECT_NEAR(jump.center().y, layout.buttonCenter[0].y * screen.y, 1e-3f);
    EXPECT_FLOAT_EQ(Touch().stickRadiusPixels(), layout.stickRadius * screen.y);
    // Buttons sit inside the screen and apart from each other.
    for (int b = 0; b < TouchControls::kButtonCount; ++b) {
      const PixelRect r = Touch().ButtonRect(static_cast<TouchControls::Button>(b));
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.width, screen.x);
      EXPECT_LE(r.y + r.height, screen.y);
      // Starting at b + 1 compares each pair once and never a button with itself.
      for (int o = b + 1; o < TouchControls::kButtonCount; ++o) {
        const PixelRect q = Touch().ButtonRect(static_cast<TouchControls::Button>(o));
        // The buttons are circles, so they are apart when the distance between centres exceeds the
        // sum of the radii. Their rectangles could still overlap at the corners.
        EXPECT_GT(glm::length(r.center() - q.center()), r.width / 2 + q.width / 2) << b << " and " << o;
      }
    }
  }
}

}  // namespace
}  // namespace wobble
