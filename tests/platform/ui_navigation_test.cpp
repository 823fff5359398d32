// Keyboard and controller focus: arrows and the d-pad move to the nearest element that way, Tab walks the
// reading order, Enter / Space / A press, B is Back; the focus only reaches what a tap could reach now.
#include "platform/ui/navigation.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <string>
#include <vector>

#include "platform/input/event_pump.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/text_field.hpp"
#include "ui_fixture.hpp"

namespace wobble::ui {
namespace {

// Tests the focus from the outside: Key, Pad and Stick build SDL events and hand them to
// EventPump, so the mapping of inputs and the movement rules are checked together, and Navigation
// is then asked where the focus ended. SetUp lays out a grid of three columns and two rows, whose
// click listeners append to clicks, so a test can tell a move from a press. EventSystem is reached
// through static calls, so it is reset at both ends of a test.
class UiNavigationTest : public testing::UiTest {
 protected:
  // Six buttons in two rows, A B C above D E F, 400 px apart, each noting its clicks.
  void SetUp() override {
    UiTest::SetUp();
    EventSystem::Reset();
    canvas = MakeCanvas();
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    // i % 3 picks the column and i < 3 the row: E (i = 4) gets x = -400 + 400 * 1 = 0 and y =
    // -150. Scene y grows upward, so 150 is the top row.
    for (int i = 0; i < 6; ++i)
      buttons.push_back(MakeButton(canvas, names[i], {-400.0f + 400.0f * (i % 3), i < 3 ? 150.0f : -150.0f}));
    app.Step(1.0f / 60);
  }
  void TearDown() override {
    EventSystem::Reset();
    UiTest::TearDown();
  }
  Button* MakeButton(Component* parent, std::string name, Vec2 at, Vec2 size = {240, 120}) {
    RectTransform* rt = Element(parent, name, at, size);
    AddImage(rt);
    auto* b = rt->gameObject()->AddComponent<Button>();
    // The name is captured by value because the parameter is gone when a click comes. The fixture
    // is captured as a bare pointer, so the button must not be clicked after the fixture has
    // ended.
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  static void Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    EventPump::Dispatch(e);
  }
  static void Pad(SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(button);
    EventPump::Dispatch(e);
  }
  static void Stick(SDL_GameControllerAxis axis, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    // SDL reports an axis as a signed 16-bit number, so 1.0 becomes 32767 and 0.9 becomes 29490.
    // Keep value within -1 to 1, or the cast no longer fits.
    e.caxis.value = static_cast<Sint16>(value * 32767);
    EventPump::Dispatch(e);
  }
  static std::string FocusedName() {
    Selectable* s = Navigation::Focused();
    return s ? s->gameObject()->name() : "";
  }
  // With no focus, the next move lands on the element marked focusFirst, so marking just the
  // wanted button puts the focus there from anywhere. The ASSERT leaves only this helper on
  // failure; the calling test goes on.
  void FocusOn(const char* name) {
    Navigation::Clear();
    for (Button* b : buttons) b->focusFirst = b->gameObject()->name() == name;
    Navigation::Move(NavMove::Next);
    ASSERT_EQ(FocusedName(), name);
  }

  Canvas* canvas = nullptr;
  // In creation order, so index 0 is A and index 5 is F; the tests rely on this.
  std::vector<Button*> buttons;
  std::vector<std::string> clicks;
};

TEST_F(UiNavigationTest, ArrowsAndTheDpadGoToTheNearestElementThatWay) {
  struct Case {
    const char* from;
    SDL_Keycode key;
    SDL_GameControllerButton pad;
    const char* to;
  };
  const Case cases[] = {
      {"A", SDLK_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "B"},
      {"B", SDLK_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "E"},
      {"E", SDLK_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "D"},
      {"F", SDLK_UP, SDL_CONTROLLER_BUTTON_DPAD_UP, "C"},
      {"C", SDLK_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "C"},  // nothing further right: it stays
      {"D", SDLK_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    FocusOn(c.from);
    Key(c.key);
    EXPECT_EQ(FocusedName(), c.to);
    // The key has already moved the focus. Without going back, the pad would carry on from B to C
    // in the first row instead of repeating A to B.
    FocusOn(c.from);
    Pad(c.pad);
    EXPECT_EQ(FocusedName(), c.to);
  }
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiNavigationTest, TabWalksTheReadingOrderAndTheFirstKeyLandsOnTheSceneDefault) {
  buttons[4]->focusFirst = true;  // E
  // The first Tab only brings up the focus, on the marked E rather than on A, the first in reading
  // order.
  Key(SDLK_TAB);
  EXPECT_EQ(FocusedName(), "E");
  std::string walked;
  for (int i = 0; i < 6; ++i) {
    Key(SDLK_TAB);
    walked += FocusedName();
  }
  // From E the walk reaches F, wraps round to A and after six steps is back on E.
  EXPECT_EQ(walked, "FABCDE");
  Key(SDLK_TAB, KMOD_LSHIFT);
  Key(SDLK_TAB, KMOD_LSHIFT);
  EXPECT_EQ(FocusedName(), "C");
}

TEST_F(UiNavigationTest, TheStickMovesOncePerPush) {
  FocusOn("A");
  Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.9f);
  Stick(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);  // still held: no second move
  EXPECT_EQ(FocusedName(), "B");
  // Letting the stick return to the centre arms it again; otherwise the next 0.9 would count as
  // the same push.
  Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
  Stick(SDL_CONTROLLER_AXIS_LEFTX, 0.9f);
  EXPECT_EQ(FocusedName(), "C");
  // X is still held at 0.9 here, yet Y moves the focus: a held axis does not block the other one.
  Stick(SDL_CONTROLLER_AXIS_LEFTY, 0.9f);  // the stick's y grows downward
  EXPECT_EQ(FocusedName(), "F");
}

TEST_F(UiNavigationTest, EnterSpaceAndAPressTheFocusedElementOnlyOnceItIsShown) {
  Key(SDLK_RETURN);  // nothing focused: the first press shows the focus, it presses nothing
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(FocusedName(), "A");
  Key(SDLK_RETURN);
  Key(SDLK_RIGHT);
  Key(SDLK_SPACE);
  Key(SDLK_RIGHT);
  Pad(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(UiNavigationTest, BIsBack) {
  int backs = 0;
  // The handler counts the call and returns true at once, since backs is at least 1 after the
  // increment.
  const int id = BackKey::AddHandler(buttons[0], [&backs] { return ++backs > 0; });
  Pad(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(backs, 1);
  // The handler refers to the local backs, so it has to go before that variable does.
  BackKey::RemoveHandler(id);
}

TEST_F(UiNavigationTest, OnlyWhatATapCouldReachTakesTheFocus) {
  buttons[0]->interactable = false;                                     // A: greyed out
  buttons[1]->gameObject()->SetActive(false);                           // B: hidden
  buttons[2]->navigable = false;                                        // C: answers the game's own keys
  auto* group = buttons[3]->gameObject()->AddComponent<CanvasGroup>();  // D: in a faded-out group
  group->interactable = false;
  EXPECT_EQ(Navigation::Candidates().size(), 2u);  // E, F

  // A panel over the middle covers E: the focus stays among what is left in view.
  DestroyImmediate(group);
  Canvas* top = MakeCanvas(5, "Panel");
  // The cover shares E's position and is larger, 300 by 200 against 240 by 120. D and F lie 400 px
  // to the sides, beyond the 150 + 120 px at which they would touch it.
  AddImage(Element(top, "Cover", {0, -150}, {300, 200}));
  MakeButton(top, "OK", {0, 350});
  app.Step(1.0f / 60);
  std::vector<std::string> names;
  for (Selectable* s : Navigation::Candidates()) names.push_back(s->gameObject()->name());
  // OK sits highest and so comes first. D is back because its group was destroyed, while A, B and
  // C are still ruled out from above.
  EXPECT_EQ(names, (std::vector<std::string>{"OK", "D", "F"}));
}

TEST_F(UiNavigationTest, APointerPressHidesTheFocusAndTheFocusedElementStandsOut) {
  FocusOn("B");
  for (int i = 0; i < 30; ++i) app.Step(1.0f / 60);
  EXPECT_NEAR(buttons[1]->gameObject()->transform().localScale().x, buttons[1]->focusedScale,
              buttons[1]->focusPulse + 0.01f)
      << "it grows and pulses gently";
  // Needed beside the check above, which a focusedScale of 1 could also satisfy without any
  // growth.
  EXPECT_GT(buttons[1]->gameObject()->transform().localScale().x, 1.03f);
  EXPECT_NEAR(buttons[0]->gameObject()->transform().localScale().x, 1.0f, 1e-3);
  // The tap lands near a corner, off the buttons: using the pointer is enough to hide the focus,
  // whatever it hits.
  EventSystem::InjectPointer(PointerAction::Down, {10, 10});
  EventSystem::InjectPointer(PointerAction::Up, {10, 10});
  EXPECT_EQ(Navigation::Focused(), nullptr);
  for (int i = 0; i < 30; ++i) app.Step(1.0f / 60);
  EXPECT_NEAR(buttons[1]->gameObject()->transform().localScale().x, 1.0f, 1e-3);
}

TEST_F(UiNavigationTest, EnterStartsEditingAFocusedFieldAndTheFieldKeepsItsOwnEnter) {
  // With the six buttons hidden, the field is the only place the first arrow can land.
  for (Button* b : buttons) b->gameObject()->SetActive(false);
  RectTransform* box = Element(canvas, "Name", {0, 0}, {500, 100});
  AddImage(box);
  auto* field = box->gameObject()->AddComponent<TextField>();
  std::vector<std::string> submitted;
  field->onSubmit.AddListener([&submitted](const std::string& s) { submitted.push_back(s); });
  app.Step(1.0f / 60);
  Key(SDLK_DOWN);
  Key(SDLK_RETURN);
  ASSERT_TRUE(field->isFocused());
  EventSystem::InjectText("Ann");
  Key(SDLK_LEFT);  // the caret's, not the focus's
  EXPECT_EQ(field->caretPosition(), 2);
  Key(SDLK_RETURN);  // ends the edit; it does not start it again
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(submitted, (std::vector<std::string>{"Ann"}));
}

}  // namespace
}  // namespace wobble::ui
