// Named axes: smoothing and raw values, keyboard, controllers, mouse drag, overrides, pointers, text and
// focus loss.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <string>
#include <vector>

#include "platform/input/event_pump.hpp"
#include "platform/input/input.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

// Drives the static Input class the way a game loop would: a test injects values or hand-made SDL
// events, steps the App, then checks what axes, buttons, pointers and keys read for that frame.
// Button edges, pointer phases and easing advance with App::Step, so a read placed before the step
// still shows the frame before. Overrides and focus loss are tested as exceptions, since their
// axis values change at the call itself. The App is new for each test, while Input and the
// captured log are static, so SetUp prepares them again. The 1/60 step underlies the numbers
// expected from easing.
constexpr float kDt = 1.0f / 60.0f;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
    Input::Init();
    // A height of 500 keeps the drag sums whole: at 100 units per screen height, 5 px make one
    // unit.
    Input::SetScreenSize({1000, 500});
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app.Step(kDt);
  }
  // Axis tests leave sym at SDLK_UNKNOWN, so the keyboard axes have to answer to the scancode
  // alone. Tests of Key values pass both.
  static void Key(SDL_Scancode code, bool down, SDL_Keycode sym = SDLK_UNKNOWN) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    EventPump::Dispatch(e);
  }
  // The value uses SDL's signed 16-bit range, where 32767 is full deflection. The cast is needed
  // because SDL stores the axis as a Uint8 in the event.
  static void ControllerAxis(SDL_JoystickID which, SDL_GameControllerAxis axis, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    EventPump::Dispatch(e);
  }
  static void ControllerButton(SDL_JoystickID which, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = static_cast<Uint8>(button);
    EventPump::Dispatch(e);
  }
  static void Pointer(PointerEventType type, int id, Vec2 at) { Input::InjectPointer({type, id, at, false}); }

  // A member, so it is constructed before SetUp runs and each test steps an App of its own.
  App app;
};

TEST_F(InputTest, MovementAxesEaseTowardTheKeysAndBack) {
  struct Case {
    int frames;
    float expected;
  };
  // Three units a second toward the target: 1/20 a frame at 60 frames a second.
  Input::InjectDigital("Horizontal", 1);
  // Case frames count from the key press, so each pass steps only the difference: 1, then 4, 15
  // and 10 frames. The last case shows that the value stops at 1 instead of growing past it.
  int done = 0;
  for (const Case& c : std::vector<Case>{{1, 0.05f}, {5, 0.25f}, {20, 1.0f}, {30, 1.0f}}) {
    Frames(c.frames - done);
    done = c.frames;
    EXPECT_NEAR(Input::GetAxis("Horizontal"), c.expected, 1e-4f) << "after " << c.frames << " frames";
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  }
  // Let go: the same rate back to 0, while the raw value drops at once.
  Input::InjectDigital("Horizontal", 0);
  // Four frames at 1/20 each bring 1.0 down to 0.8.
  Frames(4);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.8f, 1e-4f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  // Only 16 frames are needed from 0.8. The spare ones, with an exact compare, show that the value
  // lands on 0 and stays there without overshooting.
  Frames(20);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, ReversingSnapsToZeroFirst) {
  Input::InjectDigital("Vertical", 1);
  Frames(10);
  ASSERT_NEAR(Input::GetAxis("Vertical"), 0.5f, 1e-4f);
  Input::InjectDigital("Vertical", -1);
  Frames(1);
  // The snap and the first step fall in the same frame: 0.5 drops to 0, then moves 0.05 toward -1.
  // Plain easing would read 0.45 here.
  EXPECT_NEAR(Input::GetAxis("Vertical"), -0.05f, 1e-4f);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
}

TEST_F(InputTest, ButtonAxesAreFullAtOnceAndCameraAxesAreNotSmoothed) {
  Input::InjectDigital("Jump", 1);
  Frames(1);
  EXPECT_EQ(Input::GetAxis("Jump"), 1.0f);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  // The second frame separates the edge from the state: GetButtonDown holds for one frame,
  // GetButton for as long as the input is down.
  Frames(1);
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  Input::InjectDigital("Jump", 0);
  Frames(1);
  EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButton("Jump"));

  Input::InjectDigital("Mouse X", 1);
  Frames(1);
  // With the easing of the movement axes this would be 0.05 after one frame.
  EXPECT_EQ(Input::GetAxis("Mouse X"), 1.0f);
  EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 1.0f);
}

TEST_F(InputTest, KeyboardFeedsTheNamedAxes) {
  struct Case {
    std::vector<SDL_Scancode> keys;
    const char* axis;
    float raw;
  };
  const std::vector<Case> cases{
      {{SDL_SCANCODE_W}, "Vertical", 1},
      {{SDL_SCANCODE_UP}, "Vertical", 1},
      {{SDL_SCANCODE_S}, "Vertical", -1},
      {{SDL_SCANCODE_A}, "Horizontal", -1},
      {{SDL_SCANCODE_RIGHT}, "Horizontal", 1},
      {{SDL_SCANCODE_A, SDL_SCANCODE_D}, "Horizontal", 0},  // both ways cancel
      {{SDL_SCANCODE_SPACE}, "Jump", 1},
      {{SDL_SCANCODE_LSHIFT}, "Grab", 1},
      {{SDL_SCANCODE_RCTRL}, "Dive", 1},
      {{SDL_SCANCODE_Q}, "q", 1},
      {{SDL_SCANCODE_E}, "e", 1},
  };
  for (const Case& c : cases) {
    // A case's keys all go down before the step, so one frame sees them together. That is what
    // lets A and D add up to 0.
    for (SDL_Scancode k : c.keys) Key(k, true);
    Frames(1);
    EXPECT_EQ(Input::GetAxisRaw(c.axis), c.raw) << c.axis << " with " << c.keys.size() << " keys";
    for (SDL_Scancode k : c.keys) Key(k, false);
    // Several cases share an axis. Thirty frames outlast any easing back to 0, so no case starts
    // from the remains of the one before.
    Frames(30);
    EXPECT_EQ(Input::GetAxisRaw(c.axis), 0.0f) << c.axis << " released";
  }
}

TEST_F(InputTest, ControllerSticksPassThroughAndUnplugLetsGo) {
  constexpr SDL_JoystickID kPad = 7;
  // Both left stick axes go to full in one frame. SDL's stick y grows downward, so -32767 has to
  // read as +1 on Vertical.
  ControllerAxis(kPad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  ControllerAxis(kPad, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // up on the stick is forward
  ControllerAxis(kPad, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  ControllerButton(kPad, SDL_CONTROLLER_BUTTON_A, true);
  Frames(1);
  EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), 1.0f, 1e-4f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 1.0f, 1e-4f);  // analog: no easing in
  EXPECT_NEAR(Input::GetAxis("Vertical"), 1.0f, 1e-4f);
  // The right stick drives both camera axes at 1.5 for full deflection, so these axes are not
  // limited to 1.
  EXPECT_NEAR(Input::GetAxis("Horizontal2"), 1.5f, 1e-4f);
  EXPECT_NEAR(Input::GetAxis("Mouse X"), 1.5f, 1e-4f);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));

  // 3000 of 32767 is about 0.09 of full deflection. The raw value must be exactly 0, not merely
  // small.
  ControllerAxis(kPad, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
  Frames(1);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

  // No centring or button-up event is sent first: the left stick y, the right stick x and button A
  // are still held, and the removal alone has to release them.
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = kPad;
  EventPump::Dispatch(removed);
  Frames(1);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Horizontal2"), 0.0f);
  EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(InputTest, RightMouseDragTurnsBothCameraPairs) {
  auto motion = [](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    EventPump::Dispatch(e);
  };
  auto button = [](bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = x;
    e.button.y = y;
    EventPump::Dispatch(e);
  };
  // Puts the pointer in place before the press, so the later drag is measured from a known point.
  motion(500, 250);
  Frames(1);
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);  // hovering turns nothing
  button(true, 500, 250);
  motion(550, 200);  // 50 px right and, with y down on screen, 50 px up
  Frames(1);
  // 100 units per screen height (500 px): 50 px is 10 units.
  for (const char* axis : {"Mouse X", "Horizontal2"}) EXPECT_NEAR(Input::GetAxis(axis), 10.0f, 1e-3f) << axis;
  // SDL's y went from 250 to 200, and the axis reads +10: upward motion is positive although SDL
  // counts y downward.
  for (const char* axis : {"Mouse Y", "Verticle2"}) EXPECT_NEAR(Input::GetAxis(axis), 10.0f, 1e-3f) << axis;
  // Input numbers the right button 1, which is not the value of SDL_BUTTON_RIGHT.
  EXPECT_TRUE(Input::GetMouseButton(1));
  Frames(1);
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);  // no movement this frame
  button(false, 550, 200);
  // Another 50 px to the right, now with the button up, so it must not count as a drag.
  motion(600, 200);
  Frames(1);
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
}

TEST_F(InputTest, OverridesReadExactlyAndDriveButtonsFromTheNextFrame) {
  Input::SetAxisOverride("Horizontal", 0.37f);
  Input::SetAxisOverride("Grab", 1);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.37f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.37f);
  // The axis value is already overridden, but button edges are worked out during a step, so the
  // press is not seen yet.
  EXPECT_FALSE(Input::GetButtonDown("Grab"));
  Frames(1);
  EXPECT_TRUE(Input::GetButtonDown("Grab"));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.37f);
  Input::ClearAxisOverrides();
  Frames(1);
  // The override leaves no eased value behind. Easing down from 0.37 would still read about 0.32
  // after one frame.
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_TRUE(Input::GetButtonUp("Grab"));
}

TEST_F(InputTest, UnknownAxisReadsZeroWithOneLogLine) {
  EXPECT_EQ(Input::GetAxis("Horizontal3"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal3"), 0.0f);
  EXPECT_FALSE(Input::GetButton("Horizontal3"));
  // Three reads through three different calls must share one line, so a bad name read every frame
  // cannot flood the log. SetUp cleared the capture, so only lines from this test are counted.
  int lines = 0;
  for (const std::string& l : Logger::Captured()) lines += l.find("Horizontal3") != std::string::npos;
  EXPECT_EQ(lines, 1);
  // The odd spelling is the lookup key itself, so it has to stay the same wherever this axis is
  // read.
  EXPECT_TRUE(Input::HasAxis("Verticle2"));
  // Reading Horizontal3 above must not have added it to the names.
  EXPECT_EQ(Input::AxisNames().size(), 11u);
}

TEST_F(InputTest, PointerPhasesFollowPressMoveAndRelease) {
  Pointer(PointerEventType::Down, 1, {100, 100});
  Frames(1);
  ASSERT_EQ(Input::pointers().size(), 1u);
  EXPECT_EQ(Input::pointers()[0].phase, PointerPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the first finger is the primary pointer
  EXPECT_EQ(Input::mousePosition(), Vec2(100, 100));

  Pointer(PointerEventType::Move, 1, {130, 90});
  Frames(1);
  EXPECT_EQ(Input::pointers()[0].phase, PointerPhase::Moved);
  // The delta is the move since the last frame, (130 - 100, 90 - 100), while pressPosition stays
  // where the finger went down.
  EXPECT_EQ(Input::pointers()[0].delta, Vec2(30, -10));
  EXPECT_EQ(Input::pointers()[0].pressPosition, Vec2(100, 100));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));

  Frames(1);
  EXPECT_EQ(Input::pointers()[0].phase, PointerPhase::Stationary);

  Pointer(PointerEventType::Up, 1, {130, 90});
  Frames(1);
  // An ended pointer stays in the list for one frame so that callers can see the release. The next
  // step removes it.
  EXPECT_EQ(Input::pointers()[0].phase, PointerPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Frames(1);
  EXPECT_TRUE(Input::pointers().empty());
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, QuickTapAndSecondFingerAreBothSeen) {
  Pointer(PointerEventType::Down, 1, {10, 10});
  Pointer(PointerEventType::Up, 1, {10, 10});  // down and up between two frames
  Pointer(PointerEventType::Down, 2, {900, 400});
  Frames(1);
  // This has to stop the test on failure, because the FindPointer results below are dereferenced
  // without a null check.
  ASSERT_EQ(Input::pointers().size(), 2u);
  EXPECT_EQ(Input::FindPointer(1)->phase, PointerPhase::Began);
  EXPECT_EQ(Input::FindPointer(2)->phase, PointerPhase::Began);
  Frames(1);
  // The release of finger 1 was held back by a frame, so even a tap shorter than a frame shows
  // Began and then Ended.
  EXPECT_EQ(Input::FindPointer(1)->phase, PointerPhase::Ended);
  EXPECT_EQ(Input::FindPointer(2)->phase, PointerPhase::Stationary);
  Frames(1);
  EXPECT_EQ(Input::FindPointer(1), nullptr);
  ASSERT_NE(Input::FindPointer(2), nullptr);
}

TEST_F(InputTest, TypedTextAndKeysLastOneFrame) {
  Input::InjectText("ab");
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The two bytes are the UTF-8 form of one character, so inputString is compared as bytes.
  std::snprintf(text.text.text, sizeof(text.text.text), "%s", "\xC3\xA9");  // é
  EventPump::Dispatch(text);
  Key(SDL_SCANCODE_BACKSPACE, true, SDLK_BACKSPACE);
  Frames(1);
  // Injected and SDL text join in the order they arrived, and the Backspace press neither adds a
  // character nor removes one.
  EXPECT_EQ(Input::inputString(), "ab\xC3\xA9");
  // The fixture's static Key function does not get in the way here: a name before :: is looked up
  // without regard to functions.
  EXPECT_TRUE(Input::GetKeyDown(Key::Backspace));
  EXPECT_TRUE(Input::GetKey(Key::Backspace));
  EXPECT_EQ(Input::GetKeyPresses(Key::Backspace), 1);

  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
  repeat.key.keysym.sym = SDLK_BACKSPACE;
  repeat.key.repeat = 1;
  EventPump::Dispatch(repeat);
  EventPump::Dispatch(repeat);
  Frames(1);
  EXPECT_EQ(Input::inputString(), "");
  EXPECT_FALSE(Input::GetKeyDown(Key::Backspace));
  // Auto-repeats count as presses but are not a new key-down, so holding Backspace can delete
  // repeatedly while GetKeyDown fires once.
  EXPECT_EQ(Input::GetKeyPresses(Key::Backspace), 2);
  Key(SDL_SCANCODE_BACKSPACE, false, SDLK_BACKSPACE);
  Input::InjectKey(Key::Return, true);
  Frames(1);
  EXPECT_FALSE(Input::GetKey(Key::Backspace));
  EXPECT_TRUE(Input::GetKeyDown(Key::Return));
}

TEST_F(InputTest, LosingFocusReleasesEverything) {
  Input::InjectDigital("Horizontal", 1);
  Key(SDL_SCANCODE_SPACE, true);
  Pointer(PointerEventType::Down, 1, {100, 100});
  // Easing to full takes 20 frames, so 30 make sure the axis is at 1 before the focus goes.
  Frames(30);
  ASSERT_EQ(Input::GetAxis("Horizontal"), 1.0f);
  ASSERT_TRUE(Input::GetButton("Jump"));

  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EventPump::Dispatch(lost);
  EXPECT_FALSE(Input::hasFocus());
  // Read before any step, so the focus event itself has to clear the eased value.
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);  // at once, not easing out
  Frames(1);
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  // The button edge still comes with the next frame, so code waiting for a release gets one.
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  ASSERT_EQ(Input::pointers().size(), 1u);
  EXPECT_EQ(Input::pointers()[0].phase, PointerPhase::Canceled);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));  // a canceled press is never a click

  Key(SDL_SCANCODE_W, true);  // an unfocused window hears nothing
  Input::SetAxisOverride("Dive", 1);
  Frames(1);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
  // An override normally reads at once, but without focus it gives 0. It is kept, not dropped, as
  // the last check shows.
  EXPECT_EQ(Input::GetAxis("Dive"), 0.0f);
  EXPECT_TRUE(Input::pointers().empty());

  Input::SetFocus(true);
  Frames(1);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);  // the held keys were dropped
  EXPECT_FALSE(Input::GetButton("Jump"));
  EXPECT_EQ(Input::GetAxis("Dive"), 1.0f);  // overrides come back with the focus
}

}  // namespace
}  // namespace wobble
