// Every test runs with outside services pointed at a closed loopback port, so no test ever reaches for
// the network beyond this machine, and with outside links handed to a program that does nothing, so no
// test opens a browser.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/runtime/settings.hpp"

namespace {

class OfflineServices : public ::testing::Environment {
 public:
  void SetUp() override {
    wobble::Settings s = wobble::Settings::Get();
    s.geolocationUrl = "http://127.0.0.1:9/json";  // the discard port: nothing listens there
    s.analyticsCollectorUrl.clear();
    wobble::Settings::Replace(s);
    setenv("WOBBLE_URL_OPENER", "true", /*overwrite=*/0);
  }
};

[[maybe_unused]] ::testing::Environment* const kOffline =
    ::testing::AddGlobalTestEnvironment(new OfflineServices);

}  // namespace
