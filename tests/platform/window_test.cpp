// The sizes the UI draws at follow the window through a resize and both fullscreen keys (F11, Alt+Enter),
// leaving fullscreen gives back the resized window, not the size it opened with, and closing the window
// quits with the preferences saved; nothing is drawn while the app is in the background; phones get landscape
// only. Under SDL's offscreen driver (or a display when there is one); skipped
// only when no GL window can be made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/input/event_pump.hpp"
#include "platform/input/input.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Logger::SetEcho(false);
    window = Window::Create({.width = 640, .height = 360, .vsync = false});
    if (!window) {
      Logger::SetEcho(true);
      GTEST_SKIP() << "no GL window";
    }
    app = std::make_unique<App>();
    Input::Init();
    canvas = SceneObject::Create("Canvas")->AddComponent<ui::Canvas>();
  }
  void TearDown() override {
    app.reset();
    window.reset();
    Logger::SetEcho(true);
  }

  SDL_Window* Sdl() const { return static_cast<SDL_Window*>(window->sdlWindow()); }
  static void Key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    EventPump::Dispatch(e);
  }
  // A few frames, for the window system's own events to come through the pump.
  void Settle() {
    for (int i = 0; i < 5; ++i) {
      app->Step(1 / 60.0f);
      SDL_Delay(5);
    }
  }
  // What the window's drawable, the UI, the canvas and the touch input all use now.
  void ExpectEverythingAt(int width, int height) {
    EXPECT_EQ(window->drawableWidth(), width);
    EXPECT_EQ(window->drawableHeight(), height);
    const Vec2 size(width, height);
    EXPECT_EQ(ui::UiSystem::ScreenSize(), size);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), ui::ExpandScaleFor(size, canvas->referenceResolution));
    EXPECT_FLOAT_EQ(canvas->canvasSize().x, width / canvas->scaleFactor());
    EXPECT_EQ(Input::screenSize(), size);
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<App> app;
  ui::Canvas* canvas = nullptr;
};

TEST_F(WindowTest, FullscreenBothWaysAfterAResizeKeepsEverySizeInStep) {
  SDL_SetWindowSize(Sdl(), 800, 500);
  Settle();
  {
    SCOPED_TRACE("resized");
    ExpectEverythingAt(800, 500);
  }

  Key(SDLK_F11);
  Settle();
  ASSERT_TRUE(window->isFullscreen());
  int screenW = 0, screenH = 0;
  SDL_GL_GetDrawableSize(Sdl(), &screenW, &screenH);
  if (screenW == 800 && screenH == 500) GTEST_SKIP() << "the screen is the window's size";
  {
    SCOPED_TRACE("fullscreen");
    ExpectEverythingAt(screenW, screenH);
  }

  Key(SDLK_RETURN, KMOD_LALT);
  Settle();
  EXPECT_FALSE(window->isFullscreen());
  {
    SCOPED_TRACE("back from fullscreen");
    ExpectEverythingAt(800, 500);
  }
}

TEST_F(WindowTest, ClosingTheWindowQuitsWithThePreferencesInTheStoreFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("wobble-window-close-" + std::to_string(getpid()));
  fs::remove_all(dir);
  Prefs::Reset(dir / "prefs.db");
  Prefs::SetInt("TotalCoins", 40);
  ASSERT_GT(fs::file_size(dir / "prefs.db-wal"), 0u);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(Sdl());
  EventPump::Dispatch(e);
  EXPECT_TRUE(app->quitRequested());
  EXPECT_EQ(fs::file_size(dir / "prefs.db-wal"), 0u) << "every write is in the store file";
  Prefs::Reset();
  fs::remove_all(dir);
}

// A phone forbids GL in the background: nothing is drawn while away, and a screenshot asked for then is
// written from the first frame back.
TEST_F(WindowTest, NothingIsDrawnInTheBackgroundAndAScreenshotWaitsForTheReturn) {
  namespace fs = std::filesystem;
  app->Step(1 / 60.0f);
  ASSERT_TRUE(Renderer::LastFrame().drawn);
  SDL_Event e{};
  e.type = SDL_APP_DIDENTERBACKGROUND;
  EventPump::Dispatch(e);
  const fs::path shot = fs::path(::testing::TempDir()) / ("wobble-away-" + std::to_string(getpid()) + ".png");
  bool called = false, written = false;
  Screenshot::Request(shot.string(), [&](bool ok) {
    called = true;
    written = ok;
  });
  for (int i = 0; i < 3; ++i) {
    app->Step(1 / 60.0f);
    EXPECT_FALSE(Renderer::LastFrame().drawn);
  }
  EXPECT_FALSE(called);
  e.type = SDL_APP_DIDENTERFOREGROUND;
  EventPump::Dispatch(e);
  app->Step(1 / 60.0f);
  EXPECT_TRUE(Renderer::LastFrame().drawn);
  EXPECT_TRUE(written);
  fs::remove(shot);
}

TEST_F(WindowTest, APhoneShowsTheGameInLandscapeOnly) {
  const char* orientations = SDL_GetHint(SDL_HINT_ORIENTATIONS);
  EXPECT_STREQ(orientations ? orientations : "", "LandscapeLeft LandscapeRight");
}

}  // namespace
}  // namespace wobble
