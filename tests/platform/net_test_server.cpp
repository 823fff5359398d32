/*
 * Plays a fixed script of HTTP replies over real sockets on the loopback interface. One thread
 * takes the connections in turn, one for each reply: it reads the request, records it under a
 * mutex, then sends the raw bytes or stays silent. Its waits for input are short polls that watch
 * a stop flag and a deadline, so the destructor can end the thread by setting the flag and joining
 * it.
 */
#include "platform/net_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace wobble::nettest {
namespace {

using Clock = std::chrono::steady_clock;
// No single test needs anywhere near this long; it only stops a stuck server from outliving its test.
constexpr auto kServeLimit = std::chrono::seconds(20);
// Bounds how long a waiting thread takes to notice the stop flag.
constexpr int kPollMs = 20;

// Binding to port 0 makes the system pick a free port, which is read back into port. The caller
// owns the returned descriptor and has to call listen itself.
int OpenLoopbackSocket(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket() failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("bind() on 127.0.0.1 failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Waits for fd to become readable; false on stop, deadline or error.
bool WaitReadable(int fd, const std::atomic<bool>& stop, Clock::time_point deadline) {
  while (!stop && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, kPollMs);
    // Also true when the peer has closed; the recv that follows then returns 0 or less and ends
    // the caller's loop.
    if (n > 0) return true;
    if (n < 0) return false;
  }
  return false;
}

// May return bytes past the blank line, since one recv can bring the start of the body as well;
// Serve splits them off. On stop, deadline or hang-up it returns what it has.
std::string ReadHead(int fd, const std::atomic<bool>& stop, Clock::time_point deadline) {
  std::string head;
  char buf[1024];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
    if (!WaitReadable(fd, stop, deadline)) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    head.append(buf, static_cast<size_t>(n));
  }
  return head;
}

// The announced body length of a request head, 0 without one.
size_t ContentLength(const std::string& head) {
  // Header names ignore case, so the search runs on a lower-case copy.
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find("\r\ncontent-length:");
  // 17 is the length of the searched text, its CR LF included; strtoul skips the space before the
  // digits.
  return at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

// Reads on until the body holds `length` bytes.
void ReadBody(int fd, std::string& body, size_t length, const std::atomic<bool>& stop,
              Clock::time_point deadline) {
  char buf[4096];
  while (body.size() < length) {
    if (!WaitReadable(fd, stop, deadline)) return;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    body.append(buf, static_cast<size_t>(n));
  }
}

void SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and end the test
    // process.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;  // the client hung up early, as an oversized-body client does
    sent += static_cast<size_t>(n);
  }
}

// Holds the connection open without answering until the client closes it.
void Hang(int fd, const std::atomic<bool>& stop, Clock::time_point deadline) {
  char buf[256];
  while (WaitReadable(fd, stop, deadline)) {
    if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
  }
}

}  // namespace

// Without a length, only the close of the connection marks the body's end. Each extra header must
// bring its own CR LF.
std::string HttpReply(int status, const std::string& body, bool withLength, const std::string& extraHeaders) {
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n";
  reply += "Content-Type: application/json\r\nConnection: close\r\n";
  if (withLength) reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  reply += extraHeaders;
  reply += "\r\n";
  reply += body;
  return reply;
}

LoopbackServer::LoopbackServer(std::vector<ScriptedReply> replies) : replies_(std::move(replies)) {
  listenFd_ = OpenLoopbackSocket(port_);
  // Listening starts before the constructor returns, so a client may connect at once and wait in
  // the backlog.
  if (::listen(listenFd_, 8) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("listen() failed");
  }
  thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  // The flag comes first so that join returns soon, and the socket is closed last because the
  // thread may still be polling it.
  stop_ = true;
  thread_.join();
  ::close(listenFd_);
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LoopbackServer::RequestLines() const {
  std::lock_guard lock(mutex_);
  return requestLines_;
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::Serve() {
  // One deadline covers the whole script, not each reply.
  auto deadline = Clock::now() + kServeLimit;
  for (const auto& reply : replies_) {
    if (!WaitReadable(listenFd_, stop_, deadline)) return;
    int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) return;
    std::string head = ReadHead(fd, stop_, deadline);
    const size_t headEnd = head.find("\r\n\r\n");
    // Taken before head is cut at the blank line, or these first body bytes would be lost.
    std::string body = headEnd == std::string::npos ? std::string() : head.substr(headEnd + 4);
    if (headEnd != std::string::npos) head.resize(headEnd);
    ReadBody(fd, body, ContentLength(head), stop_, deadline);
    {
      std::lock_guard lock(mutex_);
      // Recorded before the reply goes out, so a client that has its answer will find its request
      // here.
      requestLines_.push_back(head.substr(0, head.find("\r\n")));
      requests_.push_back({head, body});
    }
    if (reply.hang) {
      Hang(fd, stop_, deadline);
    } else {
      SendAll(fd, reply.raw);
      ::shutdown(fd, SHUT_WR);
      // Let the client read to the end before the socket goes away.
      Hang(fd, stop_, Clock::now() + std::chrono::seconds(2));
    }
    ::close(fd);
  }
}

// The socket is bound but never listens, and is closed before the port is returned.
int ClosedLoopbackPort() {
  int port = 0;
  int fd = OpenLoopbackSocket(port);
  ::close(fd);
  return port;
}

}  // namespace wobble::nettest
