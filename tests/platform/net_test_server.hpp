#pragma once
// A loopback HTTP server for the network tests: 127.0.0.1 only, a port the kernel picks, one scripted
// answer per connection, then it stops. Every wait is bounded, so a broken client cannot hang a test.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wobble::nettest {

struct ScriptedReply {
  // Sent as-is after the request head has been read.
  std::string raw;
  // Accept, read the request and never answer; the connection stays open until the client gives up.
  bool hang = false;
};

// A complete HTTP/1.1 reply that closes the connection.
std::string HttpReply(int status, const std::string& body, bool withLength = true,
                      const std::string& extraHeaders = "");

class LoopbackServer {
 public:
  explicit LoopbackServer(std::vector<ScriptedReply> replies);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path = "/") const;
  // Request lines seen so far ("GET /path HTTP/1.1").
  std::vector<std::string> RequestLines() const;
  // The head (request line and headers) and body of each request seen so far; the body is read as far as
  // its Content-Length.
  struct Request {
    std::string head, body;
  };
  std::vector<Request> Requests() const;

 private:
  void Serve();

  std::vector<ScriptedReply> replies_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requestLines_;
  std::vector<Request> requests_;
  std::thread thread_;
};

// A loopback port with nothing listening on it.
int ClosedLoopbackPort();

}  // namespace wobble::nettest
