/*
 * Times the opening of a TCP connection on a worker task. The constructor takes a copy of the
 * current probe and starts the task, which runs that probe or, without one, Connect. The caller
 * polls isDone and then reads time, where -1 stands for no answer, a failure or a ping still
 * running.
 */
#include "platform/services/ping.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/runtime/logger.hpp"

namespace wobble {
namespace {

// Guards gProbe, which SetProbe writes and each new Ping copies.
std::mutex gProbeMutex;
Ping::Probe gProbe;

// One non-blocking connection attempt; a refusal is an answer too (the host is there), so it counts.
int Connect(const std::string& address, int timeoutMs) {
  sockaddr_storage to{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&to);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&to);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(Ping::kPort);
    length = sizeof(sockaddr_in);
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(Ping::kPort);
    length = sizeof(sockaddr_in6);
  } else {
    Logger::Info("ping: \"" + address + "\" is not an IP address; nothing pinged");
    return -1;
  }
  // Non-blocking, so connect returns at once and the poll below sets the limit on the wait.
  const int fd = socket(to.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  int result = -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), length) == 0) {
    result = 0;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    // Anything but 1 is a timeout or an error and leaves the result at -1.
    if (poll(&p, 1, timeoutMs) == 1) {
      int error = 0;
      socklen_t size = sizeof error;
      // The socket turns writable on failure as well as on success; SO_ERROR tells which it was.
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      if (error == 0 || error == ECONNREFUSED)
        result = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
    }
  } else if (errno == ECONNREFUSED) {
    result = 0;
  }
  close(fd);
  return result;
}

}  // namespace

Ping::Ping(std::string address, int timeoutMs) : address_(std::move(address)) {
  Probe probe;
  {
    std::lock_guard lock(gProbeMutex);
    // A later SetProbe does not change a ping already started. The task captures copies, not the
    // Ping itself.
    probe = gProbe;
  }
  task_ = Tasks::Run([address = address_, timeoutMs, probe] {
    return probe ? probe(address, timeoutMs) : Connect(address, timeoutMs);
  });
}

int Ping::time() const {
  if (!task_.IsDone() || task_.Failed()) return -1;
  return task_.Result();
}

void Ping::SetProbe(Probe probe) {
  std::lock_guard lock(gProbeMutex);
  gProbe = std::move(probe);
}

}  // namespace wobble
