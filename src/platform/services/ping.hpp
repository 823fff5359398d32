#pragma once
// A ping of one address: how long a connection to it takes to open, in milliseconds, measured on a worker so
// that no frame waits for it. An ICMP echo needs privileges a game does not have; opening a TCP connection
// (port 443) costs the same round trip. The address must be an IPv4 or IPv6 literal: nothing is resolved, and
// anything else fails at once with one log line.
#include <functional>
#include <string>

#include "platform/runtime/tasks.hpp"

namespace wobble {

class Ping {
 public:
  static constexpr int kPort = 443;

  // Starts at once; the attempt gives up after timeoutMs.
  explicit Ping(std::string address, int timeoutMs = 1000);
  const std::string& address() const { return address_; }
  bool isDone() const { return task_.IsDone(); }
  // The round trip in ms once done; -1 before that and when the address answered nothing in time.
  int time() const;

  // Tests: what a ping measures instead of the network (ms, or -1); null restores the real one.
  using Probe = std::function<int(const std::string& address, int timeoutMs)>;
  static void SetProbe(Probe probe);

 private:
  std::string address_;
  Task<int> task_;
};

}  // namespace wobble
