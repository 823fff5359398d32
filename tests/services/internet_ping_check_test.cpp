// The ping test: what a ping's answer makes of the check (quick, slow, none, too late), the busy rule, and
// a real ping, which asks only this machine.
#include "services/internet_ping_check.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game_fixture.hpp"

#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/services/ping.hpp"

namespace wobble {
namespace {

struct Answer {
  int calls = 0;
  bool ok = false;
  int ms = -2;
};

class PingCheckTest : public GameTest {
 protected:
  void TearDown() override {
    Ping::SetProbe(nullptr);
    GameTest::TearDown();
  }
  InternetPingCheck& Make() {
    InternetPingCheck* p = InternetPingCheck::Create();
    Frames(1);
    return *p;
  }
  bool Until(const Answer& a) {
    return StepUntil([&a] { return a.calls > 0; }, 600);
  }
};

struct ProbeCase {
  const char* name;
  int ms;       // what the probe answers
  int sleepMs;  // how long it takes to
  bool ok;
};

class PingAnswerTest : public PingCheckTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(PingAnswerTest, APassIsAQuickAnswerInTime) {
  const ProbeCase c = GetParam();
  Ping::SetProbe([c](const std::string&, int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(c.sleepMs));
    return c.ms;
  });
  InternetPingCheck& check = Make();
  Answer a;
  check.CheckInternetConnection([&a](bool ok, int ms) {
    ++a.calls;
    a.ok = ok;
    a.ms = ms;
  });
  // A probe that answers at once may be done before the call returns; one that takes a while is still out.
  if (c.sleepMs > 0) EXPECT_TRUE(check.busy);
  ASSERT_TRUE(Until(a));
  EXPECT_EQ(a.ok, c.ok);
  EXPECT_FALSE(check.busy);
  EXPECT_EQ(check.tempTime, 0);
  EXPECT_TRUE(Logger::CapturedContains("warning: Ping is : "));
}

INSTANTIATE_TEST_SUITE_P(Answers, PingAnswerTest,
                         ::testing::Values(ProbeCase{"quick", 30, 0, true}, ProbeCase{"slow", 200, 0, false},
                                           ProbeCase{"none", -1, 0, false},
                                           ProbeCase{"late", 30, 2000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PingCheckTest, ACheckWhileBusyIsIgnoredButCheckPingAlwaysRuns) {
  Ping::SetProbe([](const std::string& address, int) { return address == "10.0.0.1" ? 5 : 40; });
  InternetPingCheck& check = Make();
  // The probe answers at once, but on a worker a loaded machine may not run for many of the test's quick
  // frames: the time-out is not what this test is about.
  check.timeOut = 1e6f;
  Answer first, second, third;
  check.CheckInternetConnection([&first](bool ok) {
    ++first.calls;
    first.ok = ok;
  });
  check.CheckInternetConnection([&second](bool, int) { ++second.calls; });
  check.CheckPing("10.0.0.1", [&third](bool ok, int ms) {
    ++third.calls;
    third.ok = ok;
    third.ms = ms;
  });
  ASSERT_TRUE(Until(first));
  ASSERT_TRUE(Until(third));
  Frames(30);
  EXPECT_EQ(first.calls, 1);
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(second.calls, 0) << "ignored while busy";
  EXPECT_EQ(third.ms, 5) << "the given address";
}

TEST_F(PingCheckTest, TheRealPingAsksOnlyAnAddressAndCountsARefusalAsAnAnswer) {
  const Ping name("example.invalid");
  ASSERT_TRUE(StepUntil([&] { return name.isDone(); }, 120));
  EXPECT_EQ(name.time(), -1);
  EXPECT_TRUE(Logger::CapturedContains("is not an IP address"));
  // Nothing listens on this machine's port 443 in the tests: refused, which is an answer.
  const Ping local("127.0.0.1", 500);
  ASSERT_TRUE(StepUntil([&] { return local.isDone(); }, 600));
  EXPECT_GE(local.time(), 0);
}

}  // namespace
}  // namespace wobble
