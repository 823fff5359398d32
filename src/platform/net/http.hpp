#pragma once
// HTTP GET and POST for outside services (the geolocation lookup, the analytics collector): each runs on a
// worker and completes on the main thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace wobble {

struct HttpOptions {
  // Time-outs in milliseconds; zero or less means the default.
  int connectTimeoutMs = 5000;
  int totalTimeoutMs = 5000;
  // A reply body longer than this is an error, not a truncated reply.
  size_t maxBodyBytes = 64 * 1024;
  int maxRedirects = 3;
};

enum class HttpError {
  kNone,
  kNetwork,       // could not connect, resolve, or the transfer broke off
  kTimeout,       // connect or total time-out
  kBodyTooLarge,  // more than maxBodyBytes
  kStatus,        // the server answered with status >= 400
  kBadUrl,        // malformed, or a protocol other than http/https (redirects included)
  kCancelled,     // given up by CancelAll (the process is ending)
};

const char* HttpErrorName(HttpError error);

struct HttpResult {
  bool ok = false;
  HttpError error = HttpError::kNone;
  // The final status code when the server answered, else 0.
  long status = 0;
  // The reply body; empty whenever ok is false.
  std::string body;
  // One line for the log when ok is false.
  std::string message;
};

// A handle a timed routine can poll. IsDone turns true on the main thread, in the same Pump that runs the
// callback, so a poller and a callback see the result in the same frame.
class HttpRequest {
 public:
  HttpRequest() = default;
  bool IsDone() const;
  // The result once done; before that a not-ok result with no error kind.
  const HttpResult& Result() const;

  // Shared with the transfer; defined in http.cpp.
  struct State;

 private:
  friend class Http;
  std::shared_ptr<State> state_;
};

class Http {
 public:
  using Callback = std::function<void(const HttpResult&)>;
  // Only http and https, at most options.maxRedirects redirects followed. The callback, when given, runs on
  // the main thread.
  static HttpRequest Get(std::string url, const HttpOptions& options = {}, Callback callback = {});
  // Sends body with the given Content-Type; otherwise as Get (a redirect is followed as a GET, so callers
  // that must not lose the body set maxRedirects to 0).
  static HttpRequest Post(std::string url, std::string body, std::string contentType,
                          const HttpOptions& options = {}, Callback callback = {});
  // Ends every transfer on its way within a few milliseconds, as kCancelled. Runs by itself at exit, so
  // quitting never waits on a server that does not answer.
  static void CancelAll();
};

}  // namespace wobble
