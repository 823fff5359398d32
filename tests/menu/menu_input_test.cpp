// A whole visit from the menu through a round and its results back to the menu, with every on-screen press
// made by one kind of input through SDL's own events: the keyboard alone (Tab to the button, Enter) or the
// mouse alone (a left click at the button). The round itself is steered by the autoplayer's axes.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "game_fixture.hpp"

#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/ui_taps.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/input/event_pump.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"
#include "results/result_manager.hpp"

namespace wobble {
namespace {

enum class By { Keyboard, Mouse };

class MenuInputTest : public GameTest, public ::testing::WithParamInterface<By> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    RewardedVideo::SetProvider(std::make_shared<ScriptedRewardedVideo>());
    Autoplay::AttachToGameplayScenes(false, 1.0f);
  }
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    RewardedVideo::SetProvider(nullptr);
    RunningPlatform::Reset();
    GameTest::TearDown();
  }
  static std::string Active() { return SceneManager::GetActiveScene().name(); }
  static void Send(SDL_Event e) { EventPump::Dispatch(e); }
  static void Key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    Send(e);
    e.type = SDL_KEYUP;
    Send(e);
  }
  // The button pressed as the input kind would: Tab until it has the focus and Enter, or a click at it.
  static bool Press(ui::Button* b) {
    if (!b) return false;
    if (GetParam() == By::Keyboard) {
      for (int i = 0; i < 64 && ui::Navigation::Focused() != b; ++i) Key(SDLK_TAB);
      if (ui::Navigation::Focused() != b) return false;
      Key(SDLK_RETURN);
      return true;
    }
    const ui::UiSurface s = ui::UiSystem::Surface();
    const Vec2 at = b->GetComponent<ui::RectTransform>()->worldRect().center();
    SDL_Event e{};
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at.x / s.pixelsPerPoint);
    e.button.y = static_cast<int>((s.height - at.y) / s.pixelsPerPoint);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      e.type = type;
      Send(e);
    }
    return true;
  }
  // Frames until done() holds, with a short sleep now and then for the loads on the workers.
  bool Play(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      app.Step(1 / 60.0f);
      if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // What a player presses next on the screen in front of him, or null.
  static ui::Button* Next(bool played) {
    const std::string scene = Active();
    if (scene == "_MainMenu" && !played) return ShownButton("PLAY");
    if (scene == "_GamePlay") return ShownButton("CONTINUE");
    ResultManager* rm = ResultManager::Instance();
    if (scene != "_Result" || !rm || rm->leaving()) return nullptr;
    for (SceneObject* o : {rm->SpinBtn.get(), rm->NoSpinRewardContinueBtn.get()})
      if (ui::Button* b = ShownButton(o)) return b;
    if (ui::Button* b = ShownButton("NO THANKS")) return b;
    if (!rm->onwardButtonsShown) return nullptr;
    return ShownButton(rm->MenuBtn.get());
  }
};

TEST_P(MenuInputTest, ARoundFromTheMapReachesTheResultsAndComesBackToTheMenu) {
  EnsureTransitionCanvas();
  IdleLevelManager(100);
  SceneManager::LoadScene("_MainMenu");
  Frames(2);
  ASSERT_EQ(Active(), "_MainMenu");
  const int xpBefore = Pref::TotalXp.Get();
  bool played = false, sawResults = false;
  int sinceLastPress = 0;
  const bool done = Play(
      [&] {
        played = played || Active() == "_GamePlay";
        sawResults = sawResults || Active() == "_Result";
        if (played && sawResults && Active() == "_MainMenu" && MainMenuController::Instance()) return true;
        // A person reads the screen a moment before pressing.
        if (++sinceLastPress > 40 && Press(Next(played))) sinceLastPress = 0;
        return false;
      },
      60 * 300);
  ASSERT_TRUE(done) << "stuck in " << Active() << (played ? " after playing" : "");
  EXPECT_GT(Pref::TotalXp.Get(), xpBefore) << "the results paid the round";
}

INSTANTIATE_TEST_SUITE_P(Inputs, MenuInputTest, ::testing::Values(By::Keyboard, By::Mouse),
                         [](const auto& info) { return info.param == By::Keyboard ? "Keyboard" : "Mouse"; });

}  // namespace
}  // namespace wobble
