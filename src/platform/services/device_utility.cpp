/*
 * Answers the game's device questions through one replaceable provider, with a desktop
 * implementation behind it. For the network check, ReadInterfaces copies the system's list into
 * plain records and AnyNetworkConnected judges them, so the rule can be applied to a made-up
 * listing as well.
 */
#include "platform/services/device_utility.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <SDL2/SDL.h>

#include <cerrno>
#include <cstring>

#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

std::shared_ptr<DeviceUtility>& Installed() {
  static std::shared_ptr<DeviceUtility> provider;
  return provider;
}

// The IPv6 test compares the top ten bits: fe80 to febf is link-local, as 0xbf & 0xc0 is 0x80,
// while fec0 passes. Family 0 has no address and never counts.
bool Routable(const InterfaceAddress& a) {
  if (a.family == 4) return !(a.address[0] == 169 && a.address[1] == 254);
  if (a.family == 6) return !(a.address[0] == 0xfe && (a.address[1] & 0xc0) == 0x80);
  return false;
}

}  // namespace

DeviceUtility& DeviceUtility::Current() {
  static DesktopDeviceUtility desktop;
  if (DeviceUtility* p = Installed().get()) return *p;
  return desktop;
}

void DeviceUtility::SetProvider(std::shared_ptr<DeviceUtility> provider) {
  Installed() = std::move(provider);
}

bool AnyNetworkConnected(const std::vector<InterfaceAddress>& listing) {
  for (const InterfaceAddress& a : listing)
    if (a.up && a.running && !a.loopback && Routable(a)) return true;
  return false;
}

std::optional<std::vector<InterfaceAddress>> ReadInterfaces() {
  ifaddrs* head = nullptr;
  if (getifaddrs(&head) != 0) {
    Logger::Info(std::string("device: the network interfaces could not be read: ") + std::strerror(errno));
    return std::nullopt;
  }
  std::vector<InterfaceAddress> listing;
  // An interface appears once for each of its addresses, so a name can repeat in the listing.
  for (const ifaddrs* i = head; i; i = i->ifa_next) {
    InterfaceAddress a;
    a.name = i->ifa_name ? i->ifa_name : "";
    a.up = (i->ifa_flags & IFF_UP) != 0;
    a.running = (i->ifa_flags & IFF_RUNNING) != 0;
    a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    // The address may be null; the entry is then still listed, with family 0.
    if (const sockaddr* s = i->ifa_addr) {
      if (s->sa_family == AF_INET) {
        a.family = 4;
        std::memcpy(a.address.data(), &reinterpret_cast<const sockaddr_in*>(s)->sin_addr, 4);
      } else if (s->sa_family == AF_INET6) {
        a.family = 6;
        std::memcpy(a.address.data(), &reinterpret_cast<const sockaddr_in6*>(s)->sin6_addr, 16);
      }
    }
    listing.push_back(std::move(a));
  }
  freeifaddrs(head);
  return listing;
}

bool DesktopDeviceUtility::IsNetworkAvailable() {
  const auto listing = ReadInterfaces();
  return !listing || AnyNetworkConnected(*listing);
}

void DesktopDeviceUtility::ShareText(const std::string& title, const std::string& subject,
                                     const std::string& text) {
  // The clipboard needs SDL's video subsystem, so without it SDL is not asked and the share is
  // only logged.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) == 0) {
    Logger::Info("device: shared \"" + subject + "\" to the clipboard (" + title + ")");
    return;
  }
  Logger::Info("device: nothing to share \"" + subject + "\" with (" + title + ")");
}

}  // namespace wobble
