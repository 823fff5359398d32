/*
 * Checks how a JSON file becomes a Settings value, and what is kept when the file or one of its
 * fields is unusable. Tests write settings.json into a folder of their own, load it and compare
 * the whole result with defaults changed only where the file should change them, so a field
 * altered by mistake is caught too. The captured log is the second result: a good file leaves it
 * empty, and each bad input tried here adds exactly one line. Loops therefore clear the capture
 * before each load.
 */
#include "platform/runtime/settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"

namespace wobble {
namespace {
namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
    // Process id and test name together give each test its own folder, even when tests run in
    // parallel processes.
    dir_ = fs::path(::testing::TempDir()) / ("wobble-settings-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    Logger::SetEcho(true);
  }

  // A second call in the same test replaces the earlier file. The stream is a temporary that ends
  // with its statement, so the text is flushed and closed before the path is returned.
  fs::path WriteFile(const std::string& text) {
    const fs::path p = dir_ / "settings.json";
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  fs::path dir_;
};

TEST_F(SettingsTest, TheShippedFileEqualsTheBuiltInDefaults) {
  const Settings shipped = Settings::LoadFrom(Paths::AssetsDir() / "settings.json");
  EXPECT_TRUE(Logger::Captured().empty());
  // Ties the shipped file to the defaults in code: changing a value in one place means changing it
  // in the other.
  EXPECT_EQ(shipped, Settings{});
  EXPECT_EQ(shipped.productName, "Wobble Party");
  EXPECT_EQ(shipped.applicationIdentifier, "com.wobbleparty.game");
  EXPECT_TRUE(shipped.analyticsCollectorUrl.empty());
  EXPECT_TRUE(shipped.connectivityCheck);
  EXPECT_TRUE(shipped.analytics);
  EXPECT_EQ(shipped.lowMemoryMB, 0) << "the desktop check is off unless configured";
  // Equal addresses show that Get hands out one shared object instead of loading anew.
  EXPECT_EQ(&Settings::Get(), &Settings::Get());
  // The test run points the geolocation service at loopback; everything else is as shipped.
  Settings expected = shipped;
  expected.geolocationUrl = Settings::Get().geolocationUrl;
  EXPECT_EQ(Settings::Get(), expected);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(Settings::Get().geolocationUrl.rfind("http://127.0.0.1:", 0), 0u);
}

TEST_F(SettingsTest, AGoodFileSetsEveryField) {
  const Settings s = Settings::LoadFrom(WriteFile(R"({
    "geolocationUrl": "https://geo.wobbleparty.example/json",
    "rewardedAdUnitIdIos": "0123456789abcdef",
    "rewardedAdUnitIdAndroid": "fedcba9876543210",
    "moreGamesLink": "https://wobbleparty.example/more",
    "privacyPolicyLink": "https://wobbleparty.example/p",
    "termsOfUseLink": "https://wobbleparty.example/t",
    "facebookPageLink": "",
    "instagramPageLink": "https://wobbleparty.example/i",
    "storeReviewLinkIos": "https://wobbleparty.example/r",
    "supportEmail": "help@wobbleparty.example",
    "productName": "Wobble Party Beta",
    "applicationIdentifier": "com.wobbleparty.beta",
    "analyticsCollectorUrl": "https://collect.wobbleparty.example/events",
    "connectivityCheck": false,
    "analytics": false,
    "lowMemoryMB": 512
  })"));
  EXPECT_TRUE(Logger::Captured().empty());
  // Starts from the defaults, so a field newly added to Settings passes unnoticed until it is
  // given a value both in the JSON above and here.
  Settings expected;
  expected.geolocationUrl = "https://geo.wobbleparty.example/json";
  expected.rewardedAdUnitIdIos = "0123456789abcdef";
  expected.rewardedAdUnitIdAndroid = "fedcba9876543210";
  expected.moreGamesLink = "https://wobbleparty.example/more";
  expected.privacyPolicyLink = "https://wobbleparty.example/p";
  expected.termsOfUseLink = "https://wobbleparty.example/t";
  expected.facebookPageLink = "";
  expected.instagramPageLink = "https://wobbleparty.example/i";
  expected.storeReviewLinkIos = "https://wobbleparty.example/r";
  expected.supportEmail = "help@wobbleparty.example";
  expected.productName = "Wobble Party Beta";
  expected.applicationIdentifier = "com.wobbleparty.beta";
  expected.analyticsCollectorUrl = "https://collect.wobbleparty.example/events";
  expected.connectivityCheck = false;
  expected.analytics = false;
  expected.lowMemoryMB = 512;
  EXPECT_EQ(s, expected);
}

TEST_F(SettingsTest, AMissingOrMalformedFileGivesTheDefaultsWithOneLine) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file at all
  };
  // The last two rows are valid JSON whose top level is not an object; the three before them do
  // not parse.
  const Case cases[] = {
      {"missing", nullptr},
      {"empty", ""},
      {"not json", "productName = Other"},
      {"cut short", R"({"productName": "Other")"},
      {"an array", R"(["productName", "Other"])"},
      {"a string", R"("productName")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the file of the row before, so a row without text really finds none; a file already
    // absent is no error.
    fs::remove_all(dir_ / "settings.json");
    const fs::path path = c.text ? WriteFile(c.text) : dir_ / "settings.json";
    Logger::ClearCapture();
    // The row that is cut short names a product before it breaks off, and even that must not be
    // applied.
    EXPECT_EQ(Settings::LoadFrom(path), Settings{});
    const auto lines = Logger::Captured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path.string()), std::string::npos) << lines[0];
  }
}

TEST_F(SettingsTest, ABadFieldKeepsItsDefaultWithOneLineNamingIt) {
  struct Case {
    const char* field;
    const char* value;
  };
  // Types are not converted: 0 or "false" is no boolean, and "512" is no number. An ad unit id
  // needs 16 lowercase hex digits, so the rows try capitals, 15 digits, 17 digits and a g.
  // 4294967296 is 2^32, which cut to 32 bits would be 0, the same as the default, so only the log
  // line shows it was refused.
  const Case cases[] = {
      {"geolocationUrl", "42"},
      {"productName", "null"},
      {"supportEmail", R"(["help@wobbleparty.example"])"},
      {"connectivityCheck", R"("false")"},
      {"connectivityCheck", "0"},
      {"analytics", R"("no")"},
      {"analytics", "null"},
      {"rewardedAdUnitIdIos", R"("0123456789ABCDEF")"},
      {"rewardedAdUnitIdAndroid", R"("0123456789abcde")"},
      {"rewardedAdUnitIdAndroid", R"("0123456789abcdefa")"},
      {"rewardedAdUnitIdIos", R"("0123456789abcdeg")"},
      {"lowMemoryMB", "-1"},
      {"lowMemoryMB", "1.5"},
      {"lowMemoryMB", R"("512")"},
      {"lowMemoryMB", "4294967296"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    Logger::ClearCapture();
    // A good field stands before the bad one, as in {"termsOfUseLink": "...", "lowMemoryMB": -1},
    // to show that one refused field does not discard the others.
    const Settings s =
        Settings::LoadFrom(WriteFile(std::string(R"({"termsOfUseLink": "https://wobbleparty.example/x", ")") +
                                     c.field + "\": " + c.value + "}"));
    Settings expected;
    expected.termsOfUseLink = "https://wobbleparty.example/x";
    EXPECT_EQ(s, expected);
    const auto lines = Logger::Captured();
    ASSERT_EQ(lines.size(), 1u);
    // The quotes belong to the search; without them "analytics" would also match a line about
    // "analyticsCollectorUrl".
    EXPECT_NE(lines[0].find(std::string("\"") + c.field + "\""), std::string::npos) << lines[0];
  }
}

TEST_F(SettingsTest, AnUnknownFieldIsIgnoredWithOneLine) {
  // Field names are case-sensitive: this one differs from geolocationUrl only in its last letters,
  // so the default stays, while the known field beside it is still read.
  const Settings s =
      Settings::LoadFrom(WriteFile(R"({"geolocationURL": "https://other.example", "productName": "P"})"));
  Settings expected;
  expected.productName = "P";
  EXPECT_EQ(s, expected);
  const auto lines = Logger::Captured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"geolocationURL\""), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace wobble
