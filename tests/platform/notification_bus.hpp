#pragma once
// A D-Bus session bus of the test's own (a dbus-daemon started for it, as dbus-run-session starts one) with a
// tiny notification service on it: it owns org.freedesktop.Notifications and records every Notify call.
// Nothing here touches the session of the machine the tests run on.
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wobble {

class TestNotificationBus {
 public:
  struct Notify {
    std::string appName, icon, summary, body;
    unsigned id = 0;
  };
  TestNotificationBus();
  ~TestNotificationBus();
  // False when no bus could be started (the reason in error()).
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::string& address() const { return address_; }
  std::vector<Notify> Received();

 private:
  void Serve();
  bool ok_ = false;
  std::string error_, address_;
  pid_t daemon_ = -1;
  void* connection_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Notify> received_;
};

}  // namespace wobble
