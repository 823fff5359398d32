/*
 * Carries out HTTP requests with libcurl on a worker and delivers each outcome on the main thread.
 * Get and Post pack their arguments into a Call; Start notes the current cancel generation and
 * queues Perform, whose HttpResult goes to Finish. Finish publishes it in the State shared with
 * the caller's HttpRequest, then runs the callback. CancelAll only raises the generation, and each
 * running transfer notices that its own number is out of date.
 */
#include "platform/net/http.hpp"

#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/tasks.hpp"

namespace wobble {

// result is written before done is set with release order, and readers touch it only after an
// acquire load of done returns true, so no lock is needed. Shared ownership lets the caller drop
// the handle while the transfer runs.
struct HttpRequest::State {
  std::atomic<bool> done{false};
  HttpResult result;
};

namespace {

constexpr int kDefaultTimeoutMs = 5000;
// How often a transfer looks up from the socket to see whether it was cancelled.
constexpr int kCancelPollMs = 20;

// Bumped by CancelAll: a transfer started under an older value stops.
std::atomic<unsigned> gCancelGeneration{0};

void EnsureCurl() {
  // curl_global_init is not thread-safe itself, and requests may start from any thread.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string body;
  size_t cap = 0;
  bool overflow = false;
};

// libcurl calls this once per received chunk, and a return value other than the chunk's size makes
// it abort. With a cap of 65536 and 60000 bytes held, a chunk of 8000 is refused whole; a body of
// exactly cap bytes still passes. The overflow flag tells Perform why the transfer broke off.
size_t Write(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t bytes = size * count;
  if (sink->body.size() + bytes > sink->cap) {
    sink->overflow = true;
    return 0;  // aborts the transfer
  }
  sink->body.append(data, bytes);
  return bytes;
}

// ok stays false and body stays empty, so a partly received body never reaches the caller.
HttpResult Fail(HttpError error, long status, std::string message) {
  HttpResult r;
  r.error = error;
  r.status = status;
  r.message = std::move(message);
  return r;
}

struct Call {
  std::string method;  // "GET" or "POST"
  std::string url;
  std::string body;
  std::string contentType;
};

// Blocks its worker until the transfer ends, fails or is cancelled. A generation other than the
// current one means that CancelAll ran after the request was started.
HttpResult Perform(const Call& call, const HttpOptions& options, unsigned generation) {
  CURL* curl = curl_easy_init();
  if (!curl) return Fail(HttpError::kNetwork, 0, "could not start an HTTP transfer");
  curl_slist* headers = nullptr;

  Sink sink;
  sink.cap = options.maxBodyBytes;
  // libcurl writes here for as long as the handle lives. It starts zeroed so that an empty text
  // can be told from a real message below.
  char errorText[CURL_ERROR_SIZE] = {};
  long connectMs = options.connectTimeoutMs > 0 ? options.connectTimeoutMs : kDefaultTimeoutMs;
  // For libcurl a total time-out of zero means no limit, so zero or less is replaced by the
  // default.
  long totalMs = options.totalTimeoutMs > 0 ? options.totalTimeoutMs : kDefaultTimeoutMs;

  curl_easy_setopt(curl, CURLOPT_URL, call.url.c_str());
  if (call.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer and does not copy the body, so call must outlive the transfer.
    // The size is given separately, so the body may contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
    // The append copies the string, so the temporary may go, but the list itself must live until
    // the transfer is over.
    headers = curl_slist_append(headers, ("Content-Type: " + call.contentType).c_str());
    // Without this a body over 1 KB first waits on a "100 Continue" that many servers never send.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  // Keeps libcurl from using signals for time-outs, which does not suit a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // A negative limit would mean unlimited redirects to libcurl. With 0, a redirect makes the
  // transfer fail, and it is reported as kNetwork with the redirect's status.
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS,
                   static_cast<long>(options.maxRedirects < 0 ? 0 : options.maxRedirects));
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  // Loopback never goes through a proxy from the environment.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "wobble-party");
  // Refuses early when the announced length is already too long; Write catches the rest.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

  // Driven by hand rather than curl_easy_perform, so that a cancel is seen while the server stays silent.
  CURLcode code = CURLE_OK;
  bool cancelled = false;
  CURLM* multi = curl_multi_init();
  if (!multi) {
    code = CURLE_OUT_OF_MEMORY;
  } else {
    curl_multi_add_handle(multi, curl);
    // running starts at 1 to enter the loop. The generation is checked before the first perform,
    // so a request cancelled while still queued sends nothing.
    for (int running = 1; running > 0;) {
      if (gCancelGeneration.load(std::memory_order_acquire) != generation) {
        cancelled = true;
        break;
      }
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        code = CURLE_FAILED_INIT;
        break;
      }
      // Returns early on socket activity, so the interval bounds only how late a cancel is seen
      // and does not slow a busy transfer.
      if (running > 0) curl_multi_poll(multi, nullptr, 0, kCancelPollMs, nullptr);
    }
    int left = 0;
    // curl_multi_perform reports only trouble with the multi handle; the transfer's own result
    // arrives as a message, which must be read before the handle is removed.
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE) code = msg->data.result;
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
  }
  long status = 0;
  // Must come before the cleanup, which frees the handle. Without an answer from the server the
  // status stays 0.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  if (cancelled) return Fail(HttpError::kCancelled, 0, "cancelled: the game is ending");

  std::string detail = errorText[0] ? errorText : curl_easy_strerror(code);
  // The order of these tests decides the error kind. A 404 whose body is also too long is reported
  // as kStatus, and the overflow test comes before the general one because an abort by Write would
  // otherwise look like a network error.
  if (status >= 400)
    return Fail(HttpError::kStatus, status, "server answered status " + std::to_string(status));
  if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED)
    return Fail(HttpError::kBodyTooLarge, status,
                "reply body larger than " + std::to_string(options.maxBodyBytes) + " bytes");
  if (code == CURLE_OPERATION_TIMEDOUT) return Fail(HttpError::kTimeout, status, detail);
  if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL)
    return Fail(HttpError::kBadUrl, status, detail);
  if (code != CURLE_OK) return Fail(HttpError::kNetwork, status, detail);

  HttpResult r;
  r.ok = true;
  r.status = status;
  r.body = std::move(sink.body);
  return r;
}

void Finish(HttpRequest::State& state, const std::string& method, HttpResult result,
            const Http::Callback& callback) {
  // The URL may carry a key, so the line names only what went wrong.
  if (!result.ok)
    Logger::Info("http: " + method + " failed (" + HttpErrorName(result.error) + "): " + result.message);
  // The order matters: the result first, then done, then the callback, so a callback that asks the
  // handle already finds it finished.
  state.result = std::move(result);
  state.done.store(true, std::memory_order_release);
  if (callback) callback(state.result);
}

std::shared_ptr<HttpRequest::State> Start(Call call, const HttpOptions& options, Http::Callback callback) {
  // Initialised on the calling thread: TLS start-up keeps per-thread state that a worker would leave behind.
  EnsureCurl();
  auto state = std::make_shared<HttpRequest::State>();
  auto cb = std::make_shared<Http::Callback>(std::move(callback));
  const std::string method = call.method;
  // Read here and not on the worker, so a CancelAll that comes while the request is still queued
  // also stops it.
  const unsigned generation = gCancelGeneration.load(std::memory_order_acquire);
  // options is captured as a copy because the caller's may be the temporary from a default
  // argument, gone before the worker runs.
  Tasks::Run([call = std::move(call), options, generation] { return Perform(call, options, generation); })
      .ObserveOnMainThread()
      .Subscribe([state, method, cb](const HttpResult& r) { Finish(*state, method, r, *cb); },
                 [state, method, cb](std::exception_ptr error) {
                   // An exception also ends in Finish, so a poller is not left waiting for done.
                   Finish(*state, method, Fail(HttpError::kNetwork, 0, DescribeError(error)), *cb);
                 })
      .Release();
  // Registered after the worker pool exists, so it runs before the pool joins its threads at exit.
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(&Http::CancelAll); });
  return state;
}

}  // namespace

const char* HttpErrorName(HttpError error) {
  switch (error) {
    case HttpError::kNone:
      return "none";
    case HttpError::kNetwork:
      return "network";
    case HttpError::kTimeout:
      return "timeout";
    case HttpError::kBodyTooLarge:
      return "body too large";
    case HttpError::kStatus:
      return "status";
    case HttpError::kBadUrl:
      return "bad url";
    case HttpError::kCancelled:
      return "cancelled";
  }
  // Reached only by a value outside the enum. With no default case, compilers can warn when a new
  // kind is left out of the switch.
  return "unknown";
}

bool HttpRequest::IsDone() const {
  // A default-constructed handle has no state and so never becomes done.
  return state_ && state_->done.load(std::memory_order_acquire);
}

// The reference points either to a static or into the shared state, so it must not be kept after
// the last handle is gone.
const HttpResult& HttpRequest::Result() const {
  static const HttpResult kPending{false, HttpError::kNone, 0, {}, "request not finished"};
  return IsDone() ? state_->result : kPending;
}

HttpRequest Http::Get(std::string url, const HttpOptions& options, Callback callback) {
  HttpRequest request;
  request.state_ = Start({"GET", std::move(url), {}, {}}, options, std::move(callback));
  return request;
}

HttpRequest Http::Post(std::string url, std::string body, std::string contentType, const HttpOptions& options,
                       Callback callback) {
  HttpRequest request;
  request.state_ =
      Start({"POST", std::move(url), std::move(body), std::move(contentType)}, options, std::move(callback));
  return request;
}

void Http::CancelAll() {
  // Requests started afterwards read the new value and run normally.
  gCancelGeneration.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace wobble
