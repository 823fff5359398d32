// Back (Esc, a phone's Back key): which keys it is, the topmost open panel first, blocking panels, the
// scenes' handlers newest first when no panel is open, and a text field keeping the press while edited.
#include "platform/ui/back_key.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <string>
#include <vector>

#include "platform/input/event_pump.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/text_field.hpp"
#include "platform/ui/ui_builder.hpp"
#include "ui_fixture.hpp"

namespace wobble::ui {
namespace {

// Presses Back and checks who took it: a panel shows it by closing or running its action, a
// handler by adding its name to `asked`. Key sends a made-up SDL event through EventPump, for
// tests of which keys count or of a text field getting in first; the other tests call
// BackKey::Press directly and also check its result. Handlers are registered outside the fixture
// and capture it or a test's locals, so each test removes its own by id or destroys the owner
// before it ends.
class BackKeyTest : public testing::UiTest {
 protected:
  // A panel shown on the canvas; shown later means on top among panels of one sort order.
  BackPanel* Panel(Canvas* canvas, const char* name) {
    RectTransform* rt = Element(canvas, name, {0, 0}, {400, 300});
    AddImage(rt);
    return rt->gameObject()->AddComponent<BackPanel>();
  }
  static bool Open(const BackPanel* p) { return p->gameObject()->activeSelf(); }
  // A handler owned by its own object, noting each time it is asked.
  int Handler(const char* name, bool takes) {
    // Each owner gets an element on a canvas of its own and no BackPanel, so registering a handler
    // adds no panel that could take the press.
    Component* owner = Element(MakeCanvas(), name, {0, 0}, {1, 1});
    return BackKey::AddHandler(owner, [this, name, takes] {
      asked.push_back(name);
      return takes;
    });
  }
  static void Key(SDL_Keycode sym, SDL_Scancode code, bool repeat = false, Uint32 type = SDL_KEYDOWN) {
    // Zeroed first, so the fields not set here hold no stray values.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    EventPump::Dispatch(e);
  }

  std::vector<std::string> asked;
};

TEST_F(BackKeyTest, EscAndThePhonesBackKeyAreBackOnlyWhenFirstPressed) {
  const int id = Handler("scene", true);
  struct Case {
    const char* name;
    SDL_Keycode sym;
    SDL_Scancode code;
    bool repeat;
    Uint32 type;
    bool back;
  };
  const Case cases[] = {
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false, SDL_KEYDOWN, true},
      {"the phone's Back", SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, false, SDL_KEYDOWN, true},
      {"Esc held (a repeat)", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true, SDL_KEYDOWN, false},
      {"Esc released", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false, SDL_KEYUP, false},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false, SDL_KEYDOWN, false},
      {"F11", SDLK_F11, SDL_SCANCODE_F11, false, SDL_KEYDOWN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for every case, so the size below is the count for this key alone: 1 if it was Back,
    // otherwise 0.
    asked.clear();
    Key(c.sym, c.code, c.repeat, c.type);
    EXPECT_EQ(asked.size(), c.back ? 1u : 0u);
  }
  // The handler captures this fixture, so it must not outlive the test.
  BackKey::RemoveHandler(id);
}

TEST_F(BackKeyTest, TheTopPanelClosesFirstThenTheHandlersAreAskedNewestFirst) {
  Canvas* hud = MakeCanvas(10, "Hud");
  Canvas* low = MakeCanvas(5, "Low");
  BackPanel* first = Panel(hud, "First");
  BackPanel* under = Panel(low, "Under");  // shown later, but on a lower canvas
  BackPanel* last = Panel(hud, "Last");
  const int older = Handler("older", true);
  // Refuses the press, so it must travel on to the older handler; that is why both names are
  // expected below, newest first.
  const int newer = Handler("newer", false);

  // Canvas order decides first, then which was shown later: both panels on Hud (10) go before
  // Under on Low (5), and Last goes before First. Each press closes just one panel.
  for (BackPanel* expected : {last, first, under}) {
    SCOPED_TRACE(expected->gameObject()->name());
    EXPECT_TRUE(Open(expected));
    EXPECT_TRUE(BackKey::Press());
    EXPECT_FALSE(Open(expected));
  }
  EXPECT_TRUE(asked.empty()) << "no handler hears a press while a panel is open";
  EXPECT_TRUE(BackKey::Press());
  EXPECT_EQ(asked, (std::vector<std::string>{"newer", "older"}));

  // Shown again, a panel is on top again.
  first->gameObject()->SetActive(true);
  asked.clear();
  BackKey::Press();
  EXPECT_FALSE(Open(first));
  EXPECT_TRUE(asked.empty());
  BackKey::RemoveHandler(older);
  BackKey::RemoveHandler(newer);
}

TEST_F(BackKeyTest, ABlockingPanelTakesThePressAndAnOnBackPanelRunsItsActionInstead) {
  Canvas* canvas = MakeCanvas(10);
  BackPanel* pause = Panel(canvas, "Pause");
  int resumed = 0;
  // With an action set, the press runs it and doesn't close the panel. It also counts as taken, so
  // the scene's handler isn't asked.
  pause->onBack = [&] { ++resumed; };
  const int id = Handler("scene", true);

  EXPECT_TRUE(BackKey::Press());
  EXPECT_EQ(resumed, 1);
  EXPECT_TRUE(Open(pause)) << "its action decides what happens to it";

  // Sort order 1000 puts the alert above the pause panel's canvas at 10.
  BackPanel* alert = Panel(MakeCanvas(1000, "AlertCanvas"), "Alert");
  alert->blocksBack = true;
  // Pressed twice to show that blocking doesn't wear off: each press is taken, yet the alert stays
  // open and `resumed` keeps the 1 from before.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(BackKey::Press());
    EXPECT_TRUE(Open(alert));
  }
  EXPECT_EQ(resumed, 1) << "nothing under a blocking panel hears it";
  EXPECT_TRUE(asked.empty());
  BackKey::RemoveHandler(id);
}

TEST_F(BackKeyTest, AHandlerGoesWithItsOwnerAndNobodyTakingThePressIsFalse) {
  Component* owner = Element(MakeCanvas(), "Owner", {0, 0}, {1, 1});
  int calls = 0;
  // Counts the call and takes the press, as the count is above 0 from the first call on.
  BackKey::AddHandler(owner, [&] { return ++calls > 0; });
  EXPECT_TRUE(BackKey::Press());
  Destroy(owner->gameObject());
  // Gives Destroy a frame to take effect. No RemoveHandler is needed, because the handler goes
  // with its owner; `calls` staying at 1 shows it wasn't asked again.
  app.Step(1 / 60.0f);
  EXPECT_FALSE(BackKey::Press());
  EXPECT_EQ(calls, 1);
}

TEST_F(BackKeyTest, EscWhileATextFieldIsEditedOnlyEndsTheEdit) {
  Canvas* canvas = MakeCanvas(10);
  BackPanel* settings = Panel(canvas, "Settings");
  TextField* name = MakeTextField(&settings->transform(), "Name", {{0, 0}, {300, 80}}, "Your name", 16);
  app.Step(1 / 60.0f);
  name->ActivateInputField();
  ASSERT_TRUE(name->isFocused());

  // Sent as a key event, not through BackKey::Press, so that the field being edited can take it
  // first. This press ends the edit and leaves the panel open; the same key again, with nothing
  // focused, closes the panel.
  Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(name->isFocused());
  EXPECT_TRUE(Open(settings));
  Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(Open(settings));
}

}  // namespace
}  // namespace wobble::ui
