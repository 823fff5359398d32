#pragma once
// Values the shipped build is configured with (service endpoints, outside links, ad unit ids), read once
// from assets/settings.json. Every field has a built-in default equal to the shipped file's value.
#include <filesystem>
#include <string>

namespace wobble {

struct Settings {
  std::string geolocationUrl = "http://ip-api.com/json";
  // Sixteen lowercase hex digits each.
  std::string rewardedAdUnitIdIos = "3f9a1c7e5b2d4086";
  std::string rewardedAdUnitIdAndroid = "8e41b0d62c9f7a35";
  // An empty link hides the button that opens it.
  std::string moreGamesLink = "https://wobbleparty.example/games";
  std::string privacyPolicyLink = "https://wobbleparty.example/privacy";
  std::string termsOfUseLink = "https://wobbleparty.example/terms";
  std::string facebookPageLink = "https://wobbleparty.example/follow/facebook";
  std::string instagramPageLink = "https://wobbleparty.example/follow/instagram";
  std::string storeReviewLinkIos = "https://wobbleparty.example/review/ios";
  std::string supportEmail = "support@wobbleparty.example";
  std::string productName = "Wobble Party";
  std::string applicationIdentifier = "com.wobbleparty.game";
  // The server the ping test asks (an IP address: nothing is resolved).
  std::string pingServerAddress = "1.1.1.1";
  // Where the analytics event log is shipped; empty keeps it local.
  std::string analyticsCollectorUrl;
  bool connectivityCheck = true;
  // False sends no analytics event anywhere: neither the local event log nor the collector.
  bool analytics = true;
  // On desktops, the system's memory counts as low when MemAvailable drops below this many MB; 0 is off.
  int lowMemoryMB = 0;

  bool operator==(const Settings&) const = default;

  // The settings of this run, loaded from Paths::AssetsDir()/settings.json on first use.
  static const Settings& Get();
  // Main thread, before anyone reads them: tests point the outside services at loopback addresses.
  static void Replace(const Settings& settings);
  // Reads a settings file: a missing or malformed file gives the defaults, a bad field keeps its default,
  // each with one log line.
  static Settings LoadFrom(const std::filesystem::path& path);
};

}  // namespace wobble
