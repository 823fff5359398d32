// The device haptics (headless, and over SDL's virtual game controllers) and the analytics sinks.
#include <unistd.h>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/haptics.hpp"

namespace wobble {
namespace {

// The haptics request list and the log capture are static, so what an earlier test left there
// would change the counts below; both are emptied before each test. Echo is switched off for the
// run of a test and back on after it.
class DeviceHapticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
    DeviceHaptics::ClearRequests();
  }
  void TearDown() override { Logger::SetEcho(true); }
};

TEST_F(DeviceHapticsTest, HeadlessRecordsWithoutTouchingSdlAndRefusesBadDurations) {
  // Earlier window tests may have left the subsystem up; then only the recording is checked.
  const bool headless = !SDL_WasInit(SDL_INIT_GAMECONTROLLER);
  // Zero and negative lengths are logged and leave no entry, so these four calls give two
  // requests, 20 and 50, in call order.
  DeviceHaptics::Vibrate(20);
  DeviceHaptics::Vibrate(0);
  DeviceHaptics::Vibrate(-5);
  DeviceHaptics::Vibrate(50);
  ASSERT_EQ(DeviceHaptics::Requests().size(), 2u);
  EXPECT_EQ(DeviceHaptics::Requests()[0].milliseconds, 20);
  EXPECT_EQ(DeviceHaptics::Requests()[1].milliseconds, 50);
  EXPECT_TRUE(Logger::CapturedContains("vibration of 0 ms refused"));
  EXPECT_TRUE(Logger::CapturedContains("vibration of -5 ms refused"));
  if (headless) {
    // With no controller subsystem up there is nothing to rumble, yet the request is still
    // recorded, marked as not delivered.
    for (const HapticRequest& r : DeviceHaptics::Requests()) EXPECT_FALSE(r.delivered);
    // SDL_WasInit returns those of the asked flags that are up, so 0 means neither subsystem was
    // started by the calls above.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK), 0u) << "it must not start SDL itself";
  }
  DeviceHaptics::ClearRequests();
  EXPECT_TRUE(DeviceHaptics::Requests().empty());
}

// Holds what the rumble callback last received. SDL keeps only a raw pointer to it as userdata, so
// a Pad has to outlive the virtual joystick it is attached to.
struct Pad {
  int rumbles = 0;
  Uint16 low = 0, high = 0;
};

// Runs when SDL passes a rumble on to the virtual device; returning 0 reports success, which lets
// the caller count the vibration as delivered.
int SDLCALL PadRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* pad = static_cast<Pad*>(userdata);
  ++pad->rumbles;
  pad->low = low;
  pad->high = high;
  return 0;
}

// Returns the new joystick's device index, or a negative number on failure. With a null pad no
// rumble callback is set, and SDL then answers a rumble request on that device with an error.
int AttachPad(const char* name, Pad* pad) {
  SDL_VirtualJoystickDesc desc{};
  // SDL refuses a descriptor whose version differs from the one it was built with; the braces
  // above zero the fields not set here.
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = name;
  desc.userdata = pad;
  desc.Rumble = pad ? PadRumble : nullptr;
  return SDL_JoystickAttachVirtualEx(&desc);
}

// The first controller that can rumble gets it; one that cannot is passed over; none left, nothing sent.
TEST_F(DeviceHapticsTest, RumblesTheFirstControllerThatCan) {
  // SDL counts subsystem starts, so this start and its quit below leave any earlier user's untouched.
  SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");  // keep real devices out of the count
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    GTEST_SKIP() << "no joystick support: " << SDL_GetError();
  const int realDevices = SDL_NumJoysticks();
  if (realDevices > 0) {
    // GTEST_SKIP returns from the test, so the subsystem start has to be balanced before it.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    GTEST_SKIP() << "a real controller is connected";
  }
  Pad first, second;
  // Attach order is part of the test: the pad without motors comes first and must be passed over,
  // and A stands before B. With no real devices the indices are 0, 1 and 2.
  const int mute = AttachPad("No motors", nullptr);
  const int a = AttachPad("Pad A", &first);
  const int b = AttachPad("Pad B", &second);
  ASSERT_GE(mute, 0) << SDL_GetError();
  ASSERT_GE(a, 0) << SDL_GetError();
  ASSERT_GE(b, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(mute) && SDL_IsGameController(a));

  DeviceHaptics::Vibrate(35);
  DeviceHaptics::Vibrate(50);
  // SDL passes the same strength on to the motors once and lengthens the rumble for the second request.
  EXPECT_EQ(first.rumbles, 1);
  EXPECT_GT(first.low, 0);
  EXPECT_GT(first.high, 0);
  EXPECT_EQ(second.rumbles, 0);

  // Nothing has been detached yet, so the index from attaching still names Pad A. Its removal
  // moves Pad B from index 2 to 1.
  SDL_JoystickDetachVirtual(a);
  SDL_JoystickUpdate();
  DeviceHaptics::Vibrate(20);
  EXPECT_EQ(second.rumbles, 1) << "the next one takes over when the first is unplugged";

  // The index kept in b is stale after that shift. Two joysticks remain and B is the last, so 2 -
  // 1 = 1 finds it.
  const int bIndex = SDL_NumJoysticks() - 1;
  SDL_JoystickDetachVirtual(bIndex);
  SDL_JoystickUpdate();
  // Only the pad without motors is left, so this request is recorded but reaches nobody.
  DeviceHaptics::Vibrate(20);

  ASSERT_EQ(DeviceHaptics::Requests().size(), 4u);
  // One entry for each Vibrate call so far: two to Pad A, one to Pad B, and the last with no pad
  // able to rumble.
  const bool delivered[] = {true, true, true, false};
  const int ms[] = {35, 50, 20, 20};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(DeviceHaptics::Requests()[i].milliseconds, ms[i]);
    EXPECT_EQ(DeviceHaptics::Requests()[i].delivered, delivered[i]) << "request " << i;
  }
  // The pad without motors never moved from index 0 and is the last virtual device to remove.
  SDL_JoystickDetachVirtual(0);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_ResetHint(SDL_HINT_JOYSTICK_HIDAPI);
  // After the subsystem is gone the held controller is forgotten, not touched.
  DeviceHaptics::Vibrate(20);
  EXPECT_FALSE(DeviceHaptics::Requests().back().delivered);
}

// ---- analytics

class AnalyticsSinkTest : public ::testing::Test {
 protected:
  // Installing null brings the default recorder back. That recorder is shared by the whole
  // process, so its events are cleared too.
  void SetUp() override {
    AnalyticsSink::Install(nullptr);
    AnalyticsRecorder::Default().Clear();
  }
  void TearDown() override { AnalyticsSink::Install(nullptr); }
};

// The order of these nine calls matches expected[0] to expected[8] in the test below; a call added
// or moved here needs the same change there. The calls with fewer arguments check what is recorded
// for the omitted ones.
void SendOneOfEach(AnalyticsSink& sink) {
  sink.DesignEvent("LevelPlayCounts : 3");
  sink.ProgressionEvent(ProgressionStatus::Complete, "3", "Tournament");
  sink.ProgressionEvent(ProgressionStatus::Fail, "4");
  sink.LoginEvent();
  sink.LevelUp(2);
  sink.LevelStart(5, "normal");
  sink.LevelStart(6);
  sink.LevelEnd(5);
  sink.CustomEvent("MoregamesLink", "https://example.test/games", 0);
}

TEST_F(AnalyticsSinkTest, TheDefaultRecorderKeepsEveryEventAndWritesNothing) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("wobble_analytics_test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The user data folder is a process-wide setting, so the old one is kept and put back at the
  // end.
  const auto previousDir = Paths::UserDataDir();
  Paths::SetUserDataDir(dir);

  ASSERT_EQ(&AnalyticsSink::Current(), &AnalyticsRecorder::Default());
  SendOneOfEach(AnalyticsSink::Current());
  using K = AnalyticsEvent::Kind;
  // Sets the kind alone. Since whole events are compared, a recorder that filled a field unrelated
  // to the call would fail too.
  auto event = [](K kind) {
    AnalyticsEvent e;
    e.kind = kind;
    return e;
  };
  std::vector<AnalyticsEvent> expected(9);
  expected[0] = event(K::Design);
  expected[0].name = "LevelPlayCounts : 3";
  expected[1] = event(K::Progression);
  expected[1].status = ProgressionStatus::Complete;
  expected[1].progression01 = "3";
  expected[1].progression02 = "Tournament";
  expected[2] = event(K::Progression);
  expected[2].status = ProgressionStatus::Fail;
  expected[2].progression01 = "4";
  expected[3] = event(K::Login);
  expected[4] = event(K::LevelUp);
  expected[4].level = 2;
  expected[5] = event(K::LevelStart);
  expected[5].level = 5;
  expected[5].gameMode = "normal";
  expected[6] = event(K::LevelStart);
  expected[6].level = 6;
  expected[7] = event(K::LevelEnd);
  expected[7].level = 5;
  expected[8] = event(K::Custom);
  expected[8].name = "MoregamesLink";
  // The second argument of CustomEvent is kept in percent, even when it is a link as here.
  expected[8].percent = "https://example.test/games";
  const auto& got = AnalyticsRecorder::Default().Recorded();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(got[i] == expected[i]) << "event " << i;
  // Pins the numeric values, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(ProgressionStatus::Start), 1);
  EXPECT_EQ(static_cast<int>(ProgressionStatus::Complete), 2);
  EXPECT_EQ(static_cast<int>(ProgressionStatus::Fail), 3);

  // This has to come before the folder is removed, since is_empty throws for a path that does not
  // exist.
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "the recorder sends nothing anywhere";
  Paths::SetUserDataDir(previousDir);
  std::filesystem::remove_all(dir);

  AnalyticsRecorder::Default().Clear();
  EXPECT_TRUE(AnalyticsRecorder::Default().Recorded().empty());
}

TEST_F(AnalyticsSinkTest, AnInstalledSinkTakesOverUntilRemoved) {
  // Sharing ownership keeps the recorder alive after it is uninstalled, so its count can still be
  // read.
  auto mine = std::make_shared<AnalyticsRecorder>();
  AnalyticsSink::Install(mine);
  EXPECT_EQ(&AnalyticsSink::Current(), mine.get());
  AnalyticsSink::Current().LevelUp(4);
  EXPECT_EQ(mine->Recorded().size(), 1u);
  EXPECT_TRUE(AnalyticsRecorder::Default().Recorded().empty());
  AnalyticsSink::Install(nullptr);
  // Goes to the default recorder again: mine stays at one event, and the default holds just level
  // 5.
  AnalyticsSink::Current().LevelUp(5);
  EXPECT_EQ(mine->Recorded().size(), 1u);
  ASSERT_EQ(AnalyticsRecorder::Default().Recorded().size(), 1u);
  EXPECT_EQ(AnalyticsRecorder::Default().Recorded()[0].level, 5);
}

TEST_F(AnalyticsSinkTest, TheRecorderKeepsTheNewestEvents) {
  AnalyticsRecorder rec;
  // The recorder holds at most 4096 events and drops the oldest first. Of levels 0 to 4999 the
  // first 5000 - 4096 = 904 are gone, so the front is level 904 and the back 4999.
  for (int i = 0; i < 5000; ++i) rec.LevelEnd(i);
  ASSERT_EQ(rec.Recorded().size(), 4096u);
  EXPECT_EQ(rec.Recorded().front().level, 5000 - 4096);
  EXPECT_EQ(rec.Recorded().back().level, 4999);
}

}  // namespace
}  // namespace wobble
