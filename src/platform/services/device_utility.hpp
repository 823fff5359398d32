#pragma once
// The device utility: whether some network is connected, whether the device is a TV, the share sheet, and
// the phone's OS level. A phone build plugs its own implementation in behind the same interface; on a
// desktop the system's interfaces answer, and tests and headless runs install a scripted one so that no run
// depends on the host's network.
//
// Desktop rule: connected when some interface other than loopback is up and running with a routable
// address (IPv4 outside 169.254/16, IPv6 outside fe80::/10). An error reading the interfaces counts as
// connected: a check that cannot tell must not lock the player out. One read costs a netlink dump (tens of
// microseconds), cheap enough for the main thread every few seconds.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wobble {

class DeviceUtility {
 public:
  virtual ~DeviceUtility() = default;
  virtual bool IsNetworkAvailable() = 0;
  virtual bool IsAndroidTv() = 0;
  virtual void ShareText(const std::string& title, const std::string& subject, const std::string& text) = 0;
  // The phone OS's API level; 0 where there is none (desktops) or it cannot be read.
  virtual int SdkLevel() = 0;

  // The one in use: the installed provider, else the desktop's. Main thread.
  static DeviceUtility& Current();
  // Null restores the desktop's.
  static void SetProvider(std::shared_ptr<DeviceUtility> provider);
};

// One address of one interface, as the system lists it.
struct InterfaceAddress {
  std::string name;
  bool up = false, running = false, loopback = false;
  int family = 0;  // 4, 6, or 0 for an entry without an address
  std::array<uint8_t, 16> address{};
};

// The desktop rule over a listing.
bool AnyNetworkConnected(const std::vector<InterfaceAddress>& listing);
// The system's listing; none when it cannot be read.
std::optional<std::vector<InterfaceAddress>> ReadInterfaces();

class DesktopDeviceUtility : public DeviceUtility {
 public:
  bool IsNetworkAvailable() override;
  bool IsAndroidTv() override { return false; }
  // Puts the text on the clipboard when there is a window, else only logs it.
  void ShareText(const std::string& title, const std::string& subject, const std::string& text) override;
  int SdkLevel() override { return 0; }
};

// What a test or a headless run says: connected unless told otherwise. The flag may be flipped from any
// thread; shares are recorded.
class ScriptedDeviceUtility : public DeviceUtility {
 public:
  std::atomic<bool> connected{true};
  std::atomic<int> checks{0};
  int sdkLevel = 0;
  std::vector<std::string> shared;  // subject + "|" + text of every share

  bool IsNetworkAvailable() override {
    ++checks;
    return connected;
  }
  bool IsAndroidTv() override { return false; }
  void ShareText(const std::string&, const std::string& subject, const std::string& text) override {
    shared.push_back(subject + "|" + text);
  }
  int SdkLevel() override { return sdkLevel; }
};

}  // namespace wobble
