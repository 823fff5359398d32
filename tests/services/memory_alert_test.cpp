// The memory watchdog on the virtual clock: the idle rule of its periodic check, the warning path (the
// alert, the ads released, the quit 3 s later), the alert's two buttons, and MemoryFlush.
#include "services/memory_alert.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.hpp"

#include "ads/ads_manager.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/tasks.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/memory.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble {
namespace {

// Drives the memory watchdog with scripted allocator figures and hand-stepped frames, so neither
// the machine's memory nor its speed decides a result. SetUp routes allocator readings through
// stats and reads, makes the alert and runs one frame so that its panel is hidden. Tests then
// either set stats and step past the periodic check, or raise a low-memory warning and follow the
// panel, the analytics events and app.quitRequested().
constexpr uint64_t kMB = 1 << 20;
// Exact in binary: 20 frames are exactly 5 s, 12 exactly 3 s.
constexpr float kQuarter = 0.25f;

// Keeps a template in use for as long as its object lives; destroying the object drops this
// reference.
struct TemplateHolder : Component {
  std::shared_ptr<Template> held;
};

class MemoryAlertTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    AnalyticsRecorder::Default().Clear();
    // Reads stats at each call, so a test can change the figures after SetUp, and counts the call,
    // which shows whether a check ran at all.
    DeviceMemory::SetAllocatorSource([this] {
      ++reads;
      return stats;
    });
    alert = MemoryAlert::Create();
    Frames(1);
    ASSERT_FALSE(alert->AlertPanel->activeSelf()) << "hidden once it has started";
  }

  // Only the design events, in the order recorded, so a test can compare the whole sequence and
  // notice an extra one.
  std::vector<std::string> DesignEvents() const {
    std::vector<std::string> names;
    for (const AnalyticsEvent& e : AnalyticsRecorder::Default().Recorded())
      if (e.kind == AnalyticsEvent::Kind::Design) names.push_back(e.name);
    return names;
  }
  // A press and release at the centre of one of the alert's buttons, as a finger would.
  void Tap(const char* button) {
    // Tap("Exit") looks for Alert/AlertPanel/Card/Exit. The ASSERT below leaves only this helper
    // when the button is missing; the calling test goes on.
    SceneObject* o = Find(std::string("Alert/AlertPanel/Card/") + button);
    ASSERT_TRUE(o) << button;
    // The panel may have been shown since the last layout, and the press has to land on the
    // button's present rectangle.
    ui::UiSystem::UpdateLayout();
    const ui::Rect r = o->GetComponent<ui::RectTransform>()->worldRect();
    const Vec2 at(r.x + r.width / 2, r.y + r.height / 2);
    ui::EventSystem::InjectPointer(ui::PointerAction::Down, at);
    ui::EventSystem::InjectPointer(ui::PointerAction::Up, at);
  }
  static AdsManager& Ads() {
    SceneObject* o = SceneObject::Create("AdsManager");
    return *o->AddComponent<AdsManager>();
  }

  MemoryAlert* alert = nullptr;
  DeviceMemory::AllocatorStats stats;
  int reads = 0;
};

TEST_F(MemoryAlertTest, MoreThanNinetyMegabytesIdleAfterMoreThanFiveSecondsUnloadsAndTrims) {
  struct Case {
    const char* name;
    float reservedMB, allocatedMB;
    bool handlingWarning;
    int reads;            // 2 when cleaning: measured again after
    const char* figures;  // logged after cleaning
  };
  const Case cases[] = {
      {"nothing idle", 100, 100, false, 1, nullptr},
      {"exactly 90 MB idle", 190, 100, false, 1, nullptr},
      {"90.5 MB idle", 190.5f, 100, false, 2, "Allocated 100Mb / Reserved 190.5MB"},
      {"300 MB idle", 400, 100, false, 2, "Allocated 100Mb / Reserved 400MB"},
      {"300 MB idle while a warning is handled", 400, 100, true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both products are whole numbers of bytes, so the cast loses nothing: 190.5 MB is 199753728
    // bytes, which puts the case exactly half a megabyte over the 90 MB limit.
    stats = {static_cast<uint64_t>(c.reservedMB * kMB), static_cast<uint64_t>(c.allocatedMB * kMB)};
    alert->lowMemory = c.handlingWarning;
    // Each case starts its own five seconds, free of what SetUp or the case before has added.
    alert->time_ = 0;
    ASSERT_TRUE(Templates::LoadNow("SmokePuff"));  // cached, held by nobody
    Logger::ClearCapture();
    reads = 0;

    // 20 frames of 0.25 s make 5.0 s, which is not yet more than 5; the 21st makes 5.25 s and
    // triggers the check.
    Frames(20, kQuarter);
    EXPECT_EQ(reads, 0) << "5 s exactly is not more than 5 s";
    Frames(1, kQuarter);
    EXPECT_EQ(reads, c.reads);
    const bool cleans = c.figures != nullptr;
    EXPECT_EQ(Logger::CapturedContains("Memory Cleaned"), cleans);
    // The cached template is the witness for the unload: nobody holds it, so it goes exactly when
    // the check cleans.
    EXPECT_EQ(Templates::Cached("SmokePuff") == nullptr, cleans);
    if (cleans) {
      EXPECT_TRUE(Logger::CapturedContains(c.figures)) << Logger::Captured().back();
    }
    // The timer has to restart from zero after a check. Had it kept the 0.25 s left over, these 20
    // frames would reach 5.25 s and measure again.
    Frames(20, kQuarter);
    EXPECT_EQ(reads, c.reads) << "the next check is more than 5 s on";
  }
}

TEST_F(MemoryAlertTest, AWarningReleasesTheAdsShowsTheAlertAndQuitsThreeRealSecondsLater) {
  AdsManager& ads = Ads();
  bool ran = false;
  const Task<void> done = Tasks::Run([] {});
  // The task runs on a real worker thread, which stepped frames do not advance, so this waits in
  // real time, for at least 2 s before giving up.
  for (int i = 0; i < 2000 && !done.IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(done.IsDone());
  // Continuations that the next frame would run.
  ads.RShoDis = done.ObserveOnMainThread().Subscribe([&ran] { ran = true; });
  ads.REarnedDis = done.ObserveOnMainThread().Subscribe([&ran] { ran = true; });
  ASSERT_TRUE(ads.RShoDis.IsActive());

  // The effects are checked with no frame in between: the warning has to be handled within this
  // call.
  DeviceMemory::RaiseLowMemory();
  EXPECT_TRUE(alert->AlertPanel->activeSelf());
  EXPECT_TRUE(alert->LowerOnce);
  EXPECT_TRUE(alert->lowMemory);
  EXPECT_FALSE(ads.RShoDis.IsActive());
  EXPECT_FALSE(ads.REarnedDis.IsActive());
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"LowMemory:EngineReported1"});
  EXPECT_TRUE(Logger::CapturedContains("Lower Cleaned"));

  Time::SetTimeScale(0);  // a pause screen holding game time still does not hold the quit
  // 11 frames make 2.75 s and the 12th makes 3.0 s, when the quit is due.
  Frames(11, kQuarter);
  EXPECT_FALSE(app.quitRequested());
  Frames(1, kQuarter);
  EXPECT_TRUE(app.quitRequested());
  EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"LowMemory:EngineReported1", "Exit By Timer"}));
  // Meaningful only after the frames above: a subscription still active would have run its
  // continuation in one of them.
  EXPECT_FALSE(ran) << "the ads' continuations were cancelled";
}

TEST_F(MemoryAlertTest, ASecondWarningSendsTheSecondNameAndSchedulesAnotherQuit) {
  DeviceMemory::RaiseLowMemory();
  // One second between the warnings, so their quits fall due at 3 s and 4 s and can be told apart.
  Frames(4, kQuarter);
  Logger::ClearCapture();
  DeviceMemory::RaiseLowMemory();
  EXPECT_TRUE(Logger::CapturedContains("Lower Cleaned2"));
  EXPECT_TRUE(alert->AlertPanel->activeSelf());
  Frames(8, kQuarter);  // 3 s after the first
  EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"LowMemory:EngineReported1",
                                                      "LowMemory:EngineReported2", "Exit By Timer"}));
  Frames(4, kQuarter);  // 3 s after the second
  EXPECT_EQ(DesignEvents().back(), "Exit By Timer");
  // Two warnings and two timed exits: the second warning neither replaces nor delays the first
  // one's quit.
  EXPECT_EQ(DesignEvents().size(), 4u);
}

TEST_F(MemoryAlertTest, TheExitButtonQuitsAtOnce) {
  DeviceMemory::RaiseLowMemory();
  Frames(1);
  Tap("Exit");
  // Only one frame has passed since the warning, so this quit comes from the button and not from
  // the 3 s timer.
  EXPECT_TRUE(app.quitRequested());
  EXPECT_EQ(DesignEvents().back(), "Exit By Button");
}

TEST_F(MemoryAlertTest, TheReloadButtonGoesBackToTheSplashInsteadOfQuitting) {
  SceneObject::Create("Flash")->SetTag("Flash");
  DeviceMemory::RaiseLowMemory();
  // Stands for a paused game; the reload has to set the scale back to 1, or the splash would start
  // with its time stopped.
  Time::SetTimeScale(0);
  Frames(1);
  Tap("Reload");
  EXPECT_EQ(Time::timeScale(), 1);
  Frames(1);
  EXPECT_FALSE(FindWithTag("Flash"));
  Frames(4, kQuarter);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "SplashScreen");
  EXPECT_FALSE(alert->AlertPanel->activeSelf());
  EXPECT_FALSE(alert->lowMemory);
  EXPECT_EQ(MemoryAlert::Instance(), alert) << "the watchdog survives the splash's own";
  // Five more seconds, well past the 3 s at which the quit would have come had the reload not
  // cancelled it.
  Frames(20, kQuarter);
  EXPECT_FALSE(app.quitRequested()) << "the player chose to go on";
  EXPECT_TRUE(alert->LowerOnce) << "the ads stay off for the rest of the process";
}

TEST_F(MemoryAlertTest, MemoryFlushSparesOnlyTheAlert) {
  // What the level holds counts as unused once the level has gone.
  SceneObject::Create("Level")->AddComponent<TemplateHolder>()->held = Templates::LoadNow("SmokePuff");
  ASSERT_TRUE(Templates::Cached("SmokePuff"));
  SceneObject* parked = SceneObject::Create("Parked");
  parked->SetActive(false);
  // Moved to the persistent scene to show that the flush reaches objects there too, not just those
  // of the active scene.
  SceneManager::DontDestroyOnLoad(SceneObject::Create("LevelManager"));
  SceneObject::Create("Flush")->AddComponent<MemoryFlush>();
  Frames(2);
  std::vector<std::string> left;
  for (Scene* s : {&SceneManager::GetActiveScene(), &SceneManager::PersistentScene()})
    for (SceneObject* root : s->GetRootGameObjects()) left.push_back(root->name());
  // The active scene is listed first, hence the order. Level, LevelManager and the Flush object
  // itself are gone.
  EXPECT_EQ(left, (std::vector<std::string>{"Parked", "Alert"})) << "inactive objects are not live";
  EXPECT_EQ(MemoryAlert::Instance(), alert);
  ASSERT_TRUE(alert->AlertPanel) << "the alert keeps its panel";
  EXPECT_EQ(alert->AlertPanel->children().size(), 1u);
  EXPECT_FALSE(Templates::Cached("SmokePuff"));
}

}  // namespace
}  // namespace wobble
