// Every test runs with outside services pointed at a closed loopback port, so no test ever reaches for
// the network beyond this machine, and with outside links handed to a program that does nothing, so no
// test opens a browser. The connectivity check is scripted, connected unless a test says otherwise, so no
// test depends on the host's network.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/runtime/settings.hpp"
#include "platform/services/device_utility.hpp"

namespace {

class OfflineServices : public ::testing::Environment {
 public:
  void SetUp() override {
    wobble::Settings s = wobble::Settings::Get();
    s.geolocationUrl = "http://127.0.0.1:9/json";  // the discard port: nothing listens there
    s.analyticsCollectorUrl.clear();
    wobble::Settings::Replace(s);
    setenv("WOBBLE_URL_OPENER", "true", /*overwrite=*/0);
    wobble::DeviceUtility::SetProvider(std::make_shared<wobble::ScriptedDeviceUtility>());
  }
};

[[maybe_unused]] ::testing::Environment* const kOffline =
    ::testing::AddGlobalTestEnvironment(new OfflineServices);

}  // namespace
