// The app leaving the screen and coming back, through SDL's own events as a phone sends them (and the
// desktop's minimise and restore): a running round pauses and finds its pause screen on return, except over
// the skip offer and the end screens; sound stops and comes back; fingers are let go; the preference file
// alone holds every value while the app is away; the system's low-memory warning reaches the watchdog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "game_fixture.hpp"

#include "core/level_manager.hpp"
#include "platform/audio/audio.hpp"
#include "platform/audio/clip_bank.hpp"
#include "platform/input/event_pump.hpp"
#include "platform/input/input.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/analytics.hpp"
#include "platform/store/preference_store.hpp"
#include "round/game_controller.hpp"
#include "round/ui_controller.hpp"
#include "services/memory_alert.hpp"

namespace wobble {
namespace {

void Send(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  EventPump::Dispatch(e);
}

void SendWindow(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  EventPump::Dispatch(e);
}

// How the app is sent away and brought back.
struct Trip {
  const char* name;
  std::function<void()> leave;
  std::function<void()> back;
  friend void PrintTo(const Trip& t, std::ostream* os) { *os << t.name; }
};

const Trip kTrips[] = {
    {"PhoneHomeButton",
     [] {
       Send(SDL_APP_WILLENTERBACKGROUND);
       Send(SDL_APP_DIDENTERBACKGROUND);
     },
     [] {
       Send(SDL_APP_WILLENTERFOREGROUND);
       Send(SDL_APP_DIDENTERFOREGROUND);
     }},
    // A phone may suspend the process right after the first notice.
    {"OnlyTheWillNotice", [] { Send(SDL_APP_WILLENTERBACKGROUND); },
     [] { Send(SDL_APP_DIDENTERFOREGROUND); }},
    {"DesktopMinimise", [] { SendWindow(SDL_WINDOWEVENT_MINIMIZED); },
     [] { SendWindow(SDL_WINDOWEVENT_RESTORED); }},
};

class AppLifecycleTest : public GameTest {
 protected:
  void TearDown() override {
    app.EnterForeground();
    Input::SetFocus(true);
    GameTest::TearDown();
  }
  GameController& Play(bool tournament = false) {
    GameController& gc = LoadLevel("Test-Level", [tournament](LevelManager& lm) {
      lm.IsTournmentMode = tournament;
      lm.SectionNumber = 1;
      lm.SelectedLevel = MovementType::DoorDash;
    });
    gc.StartCounting();
    Seconds(2.5f);
    EXPECT_TRUE(gc.IsGameStarted);
    return gc;
  }
  static bool PauseShown() { return UIController::Instance()->PauseScreen->activeSelf(); }
};

class AppTripTest : public AppLifecycleTest, public ::testing::WithParamInterface<Trip> {};

TEST_P(AppTripTest, ARunningRoundPausesAwayAndShowsThePauseScreenOnReturn) {
  GameController& gc = Play();
  Input::InjectPointer({PointerEventType::Down, 3, {100, 100}, false});  // a finger on the stick
  Frames(1);
  ASSERT_TRUE(Input::touchControls().stickActive());
  ASSERT_FALSE(PauseShown());
  ASSERT_FALSE(Audio::suspended());

  GetParam().leave();
  EXPECT_TRUE(app.inBackground());
  EXPECT_TRUE(Audio::suspended()) << "sound stops with the notice, before any frame";
  EXPECT_FALSE(Input::hasFocus());
  EXPECT_FALSE(Input::touchControls().stickActive()) << "the finger that never lifts is let go";
  Frames(1);
  EXPECT_TRUE(PauseShown());
  EXPECT_EQ(Time::timeScale(), 0);
  const float gameTime = Time::time();
  Frames(30);  // a desktop keeps running frames while minimised
  EXPECT_EQ(Time::time(), gameTime);

  GetParam().back();
  EXPECT_FALSE(app.inBackground());
  EXPECT_FALSE(Audio::suspended());
  EXPECT_TRUE(Input::hasFocus());
  Frames(5);
  EXPECT_TRUE(PauseShown()) << "the player comes back to the pause screen, not to a round in play";
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(gc.IsGameStarted);
  EXPECT_FALSE(gc.IsGameOver);
  gc.GameResume();
  Frames(2);
  EXPECT_FALSE(PauseShown());
  EXPECT_EQ(Time::timeScale(), 1);
}

INSTANTIATE_TEST_SUITE_P(Round, AppTripTest, ::testing::ValuesIn(kTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// Android blocks the game's loop while the app is away, so the frame after the return reads the trip there
// and back at once: the round still comes back paused.
TEST_F(AppLifecycleTest, ATripReadInOneFrameStillPausesTheRound) {
  GameController& gc = Play();
  Frames(1);
  kTrips[0].leave();
  kTrips[0].back();
  EXPECT_FALSE(app.inBackground());
  Frames(1);
  EXPECT_TRUE(PauseShown());
  EXPECT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(gc.IsGameStarted);
}

// SDL's application events raised on the thread that runs the frames (iOS raises them inside the pump, and
// may suspend the process before the frame reads its queue) are answered at once, and only once; raised on
// another thread (Android's Java side), they wait for the frame.
TEST_F(AppLifecycleTest, AppEventsOnTheFramesThreadAreAnsweredAtOnceAndOnce) {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) GTEST_SKIP() << SDL_GetError();
  int heard = 0;
  const int listener = EventPump::Subscribe(
      [&heard](const SDL_Event& e) { heard += e.type == SDL_APP_DIDENTERBACKGROUND; }, 50);
  Frames(1);
  SDL_Event e{};
  e.type = SDL_APP_DIDENTERBACKGROUND;
  SDL_PushEvent(&e);
  EXPECT_TRUE(app.inBackground()) << "answered inside the call that raised it";
  EXPECT_TRUE(Audio::suspended());
  Frames(2);
  EXPECT_EQ(heard, 1) << "its queued copy is not heard again";

  std::thread([] {
    SDL_Event back{};
    back.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&back);
  }).join();
  EXPECT_TRUE(app.inBackground()) << "from another thread it waits for the frame";
  Frames(1);
  EXPECT_FALSE(app.inBackground());
  EventPump::Unsubscribe(listener);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Over the skip offer and the end screens the game never pauses itself; the sound still stops.
struct EndCase {
  const char* name;
  bool tournament;
  std::function<void(GameController&)> reach;
  std::function<SceneObject*()> screen;
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class AppAwayOverEndScreenTest : public AppLifecycleTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AppAwayOverEndScreenTest, NoPauseScreenComesOverIt) {
  const EndCase& c = GetParam();
  GameController& gc = Play(c.tournament);
  c.reach(gc);
  Frames(2);
  ASSERT_TRUE(c.screen()->activeSelf());
  kTrips[0].leave();
  EXPECT_TRUE(Audio::suspended());
  Frames(3);
  kTrips[0].back();
  Frames(3);
  EXPECT_FALSE(PauseShown());
  EXPECT_TRUE(c.screen()->activeSelf());
  EXPECT_FALSE(Audio::suspended());
}

INSTANTIATE_TEST_SUITE_P(
    Round, AppAwayOverEndScreenTest,
    ::testing::Values(EndCase{"SkipOffer", true, [](GameController& gc) { gc.DoGameOver(); },
                              [] { return UIController::Instance()->TournamentLevelSkipScreen.get(); }},
                      EndCase{"WinScreen", false, [](GameController& gc) { gc.DoGameWin(); },
                              [] { return UIController::Instance()->GameWinScreen.get(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The game never asks for a flush: going to the background is what folds the store's log into its file,
// so a process ended there without another word (as phones do) keeps every value in the file alone.
TEST_F(AppLifecycleTest, InTheBackgroundTheStoreFileAloneHoldsEveryValue) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("wobble-away-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "copy");
  Prefs::Reset(dir / "prefs.db");
  Prefs::SetInt("coins", 1234);
  Prefs::SetString("name", "Wobbler");
  // Only what the file holds, as after a kill: the log beside it is left behind.
  auto fileAlone = [&] {
    std::filesystem::copy_file(dir / "prefs.db", dir / "copy" / "prefs.db",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(dir / "copy" / "prefs.db-wal");
    PreferenceStore copy(dir / "copy" / "prefs.db");
    return copy.GetInt("coins", -1) == 1234 && copy.GetString("name", "") == "Wobbler";
  };
  Send(SDL_APP_WILLENTERBACKGROUND);
  EXPECT_TRUE(fileAlone());
  Send(SDL_APP_DIDENTERFOREGROUND);
  Prefs::UseMemoryOnly();
  std::filesystem::remove_all(dir);
}

// On the real mixer (SDL's dummy driver): every channel holds while away, one started meanwhile too, and all
// go on at the return.
TEST_F(AppLifecycleTest, TheMixerHoldsEveryChannelWhileAway) {
  if (!Audio::OpenDevice()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
  Audio::PlayMusic(ClipBank::Get("MenuMusic1"));
  auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->PlayOneShot(ClipBank::Get("WinSound"));
  ASSERT_EQ(Mix_Paused(-1), 0);
  const int playing = Mix_Playing(-1);
  ASSERT_GE(playing, 2);

  Send(SDL_APP_WILLENTERBACKGROUND);
  EXPECT_EQ(Mix_Paused(-1), playing);
  source->PlayOneShot(ClipBank::Get("Jump"));
  EXPECT_EQ(Mix_Paused(-1), playing + 1) << "a sound asked for while away waits too";
  Frames(3);
  Send(SDL_APP_DIDENTERFOREGROUND);
  EXPECT_EQ(Mix_Paused(-1), 0);
  EXPECT_TRUE(Audio::musicPlaying());
  Audio::CloseDevice();
}

TEST_F(AppLifecycleTest, TheSystemsLowMemoryWarningReachesTheWatchdog) {
  AnalyticsRecorder::Default().Clear();
  MemoryAlert* alert = MemoryAlert::Create();
  Frames(1);
  ASSERT_FALSE(alert->AlertPanel->activeSelf());
  Send(SDL_APP_LOWMEMORY);
  EXPECT_TRUE(alert->lowMemory);
  EXPECT_TRUE(alert->AlertPanel->activeSelf());
  bool reported = false;
  for (const AnalyticsEvent& e : AnalyticsRecorder::Default().Recorded())
    reported = reported || e.name == "LowMemory:EngineReported1";
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace wobble
