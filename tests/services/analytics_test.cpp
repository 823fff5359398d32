// The analytics services as the splash screen creates them: a played round's events in the event log, the
// first run's crown grant, the analytics switch, the typed name kept out, and frames that never wait on the
// collector.
#include "services/analytics.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "bots/enemy_controller.hpp"
#include "characters/velk_controller.hpp"
#include "core/catalogue.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "platform/net_test_server.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/scene/objects.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/analytics_sinks.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/store_faults.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

class AnalyticsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    settings_ = Settings::Get();
    previousDataDir_ = Paths::UserDataDir();
    dataDir_ =
        fs::path(::testing::TempDir()) / ("wobble-analytics-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dataDir_);
    Paths::SetUserDataDir(dataDir_);
  }
  void TearDown() override {
    AnalyticsSink::Install(nullptr);
    Settings::Replace(settings_);
    Paths::SetUserDataDir(previousDataDir_);
    Prefs::UseMemoryOnly();
    fs::remove_all(dataDir_);
    GameTest::TearDown();
  }

  static void Configure(bool analytics, const std::string& collectorUrl) {
    Settings s = Settings::Get();
    s.analytics = analytics;
    s.analyticsCollectorUrl = collectorUrl;
    Settings::Replace(s);
  }

  // The splash screen's call on a fresh service object; with analytics on, frames run until the SDK has
  // started. Null when this copy was not the first.
  Analytics* StartServices() {
    SceneObject* services = SceneObject::Create("Services");
    AddAnalyticsServices(*services);
    Analytics* a = services->GetComponent<Analytics>();
    if (!a || Analytics::m_Instance() != a) return nullptr;
    if (Settings::Get().analytics) {
      EXPECT_TRUE(StepUntil([a] { return a->IsInitialized(); }, 300));
    }
    return a;
  }

  // A later start of the game: the services go, the store is read again from its file.
  void Restart(Analytics* a, const fs::path& store) {
    if (a) Destroy(a->gameObject());
    Frames(1);
    Prefs::Reset(store);
  }

  fs::path EventLog() const { return dataDir_ / Analytics::kEventLogName; }

  // The event log's events without their time stamps.
  std::vector<Json> LoggedEvents() const {
    std::vector<Json> events;
    std::ifstream in(EventLog());
    for (std::string line; std::getline(in, line);) {
      Json e = Json::parse(line);
      e.erase("time");
      events.push_back(e);
    }
    return events;
  }

  // Every batch the collector has received, one after the other.
  static std::string Posted(const nettest::LoopbackServer& server) {
    std::string text;
    for (const auto& r : server.Requests()) text += r.body;
    return text;
  }

  static std::vector<nettest::ScriptedReply> Accepting(int posts) {
    return std::vector<nettest::ScriptedReply>(posts, {nettest::HttpReply(200, "{}")});
  }

  static std::string TextOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Settings settings_;
  fs::path previousDataDir_;
  fs::path dataDir_;
};

// Login at start, then the round's start, the once-only level start, the play count, the level-loaded start
// and the end of the round, in that order, whether it is won or lost.
TEST_F(AnalyticsTest, APlayedRoundsEventsReachTheEventLogInOrder) {
  struct Case {
    const char* name;
    bool win;
    int status;
  };
  for (const Case& c : {Case{"won", true, 2}, Case{"lost", false, 3}}) {
    SCOPED_TRACE(c.name);
    Prefs::UseMemoryOnly();
    fs::remove_all(dataDir_);
    Analytics* a = StartServices();
    ASSERT_NE(a, nullptr);
    // As the menu leaves it for door rush, the level kind at key index 0.
    GameController& gc = LoadLevel("Test-Level", [](LevelManager& lm) {
      lm.levelIndex = 0;
      lm.SelectedLevel = MovementType::DoorDash;
    });
    gc.StartCounting();
    Seconds(2.5f);
    ASSERT_TRUE(gc.IsGameStarted);
    if (c.win) {
      gc._Player->COMP->SetPosition(Vec3(0, 1, 61));  // over the finish line
      gc._Player->Velk_Parts.clear();                 // nothing pulls the point back
      Frames(1);
      ASSERT_TRUE(gc.IsGameComplete);
    } else {
      for (VelkController* bot : Bots(gc)) {
        if (gc.IsGameOver) break;
        bot->GetComponent<EnemyController>()->QualifyBot();
      }
      ASSERT_TRUE(gc.IsGameOver);
    }
    const std::vector<Json> expected = {
        Json::parse(R"({"sdk":"secondary","event":"login"})"),
        Json::parse(R"({"sdk":"main","event":"progression","status":1,"progression01":"1",)"
                    R"("progression02":"DoorRushLevel"})"),
        Json::parse(R"({"sdk":"main","event":"design","name":"DoorRushLevelStart"})"),
        Json::parse(R"({"sdk":"main","event":"design","name":"LevelPlayCounts : 1"})"),
        Json::parse(R"({"sdk":"main","event":"progression","status":1,"progression01":"1"})"),
        Json::parse(R"({"sdk":"secondary","event":"level_start","parameters":{"GameMode":1}})"),
        Json::parse(R"({"sdk":"main","event":"progression","status":)" + std::to_string(c.status) +
                    R"(,"progression01":"1","progression02":"DoorRushLevel"})"),
    };
    EXPECT_EQ(LoggedEvents(), expected);
    Destroy(a->gameObject());
    Frames(1);
  }
}

// 20 crowns and the A/B flag on the first start only, however many starts follow; the two writes are
// saved together, so a grant the store could not save is made again at the next start.
TEST_F(AnalyticsTest, TheFirstRunGrantIsMadeOnceAndSavedInOneTransaction) {
  const fs::path store = dataDir_ / "prefs.db";
  Prefs::Reset(store);
  ASSERT_FALSE(Pref::LevelAbTested.Exists());  // opens the file
  storetest::RefuseWritesOf(store, Pref::TotalCrowns.key.data());
  Analytics* a = StartServices();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->LevelAbTestValue, 1);
  EXPECT_EQ(Pref::TotalCrowns.Get(), 20) << "this run has its crowns even though they were not saved";

  Restart(a, store);
  EXPECT_FALSE(Pref::LevelAbTested.Exists()) << "the marker was saved without the crowns";
  storetest::AllowAllWrites(store);
  a = StartServices();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->LevelAbTestValue, 1);
  EXPECT_EQ(Pref::TotalCrowns.Get(), 20);
  EXPECT_EQ(StartServices(), nullptr) << "a second copy is not the instance";
  Pref::TotalCrowns.Set(7);  // crowns spent

  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE("later start " + std::to_string(start + 1));
    Restart(a, store);
    EXPECT_EQ(Pref::LevelAbTested.Get(), 1);
    a = StartServices();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->LevelAbTestValue, 0);
    EXPECT_EQ(Pref::TotalCrowns.Get(), 7);
  }
}

// With the switch off neither the event log nor the collector receives anything; on, both do.
TEST_F(AnalyticsTest, TheAnalyticsSwitchOffSendsNothingAnywhere) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    fs::remove_all(dataDir_);
    nettest::LoopbackServer server(Accepting(3));
    Configure(on, server.Url("/collect"));
    Analytics* a = StartServices();
    ASSERT_NE(a, nullptr);
    AnalyticsSink::Current().DesignEvent("MainMenuView");
    SecondaryAnalytics::instance()->CustomEvent("MoregamesLink", "https://wobbleparty.example/games", 0);
    // Off, these frames are the time the posts would have taken to land.
    EXPECT_EQ(StepUntil([&] { return Posted(server).find("MoregamesLink") != std::string::npos; }, 100), on);
    EXPECT_EQ(server.Requests().empty(), !on);
    EXPECT_EQ(fs::exists(EventLog()), on);
    if (on) {
      EXPECT_EQ(LoggedEvents().size(), 3u) << "login, design, custom";
    }
    Destroy(a->gameObject());
    Frames(1);
  }
}

// A typed name that shows up in an event's text is masked in the event log, the collector's batches and the
// log line of a custom event.
TEST_F(AnalyticsTest, NoEventCarriesThePlayersTypedName) {
  const std::string name = "Zanzibar Quux";
  Pref::UserName.Set(name);
  nettest::LoopbackServer server(Accepting(3));
  Configure(true, server.Url("/collect"));
  Analytics* a = StartServices();
  ASSERT_NE(a, nullptr);
  SecondaryAnalytics::instance()->CustomEvent("Hello " + name, name, 0);
  AnalyticsSink::Current().DesignEvent("Tutorial : Play");
  AnalyticsSink::Current().ProgressionEvent(ProgressionStatus::Start, name);
  SecondaryAnalytics::instance()->LevelStart(1, name);
  ASSERT_TRUE(StepUntil([&] { return Posted(server).find("level_start") != std::string::npos; }, 300));

  const std::string logged = TextOf(EventLog());
  const std::string posted = Posted(server);
  ASSERT_EQ(LoggedEvents().size(), 5u);
  for (const std::string& text : {logged, posted}) {
    EXPECT_EQ(text.find("Zanzibar"), std::string::npos) << text;
    EXPECT_NE(text.find("Hello ***"), std::string::npos) << text;
    EXPECT_NE(text.find("Tutorial : Play"), std::string::npos) << "other events keep their text";
  }
  for (const std::string& line : Logger::Captured())
    EXPECT_EQ(line.find("Zanzibar"), std::string::npos) << line;
  EXPECT_TRUE(Logger::CapturedContains("CustomEvent===Hello ***-***-0"));
}

// The frame that hands a batch to the collector returns at once, and frames go on while the collector
// holds the post unanswered; when it breaks off, the events are still queued.
TEST_F(AnalyticsTest, AFrameNeverWaitsOnTheCollector) {
  std::optional<nettest::LoopbackServer> server;
  server.emplace(std::vector<nettest::ScriptedReply>{{"", true}});
  Configure(true, server->Url("/collect"));
  Analytics* a = StartServices();
  ASSERT_NE(a, nullptr);
  CollectorSink* collector = a->Collector();
  ASSERT_NE(collector, nullptr);
  EXPECT_TRUE(collector->Posting()) << "the frame that posted the login returned before any answer";
  ASSERT_TRUE(StepUntil([&] { return !server->Requests().empty(); }, 300));
  AnalyticsSink::Current().DesignEvent("MainMenuView");
  Frames(10);
  EXPECT_TRUE(collector->Posting()) << "frames ran while the collector kept the post waiting";
  server.reset();  // the connection breaks off
  ASSERT_TRUE(StepUntil([&] { return !collector->Posting(); }, 300));
  EXPECT_EQ(collector->Queued(), 2u) << "login and the design event wait for the retry";
}

}  // namespace
}  // namespace wobble
