/*
 * Carries analytics events as JSON lines to a local log file and to an HTTP collector.
 * AnalyticsFanOut masks each event, stamps it with the time and hands the same line to every
 * outlet, holding lines back until Open supplies the outlets. The log appends at once and rotates
 * by size. The collector only queues; Pump must be called repeatedly with a rising time in seconds
 * to send batches and retry failed ones.
 */
#include "platform/services/analytics_sinks.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/net/http.hpp"
#include "platform/runtime/logger.hpp"

namespace wobble {
namespace fs = std::filesystem;

namespace {

constexpr double kFirstRetrySeconds = 1;
constexpr double kLongestRetrySeconds = 60;

std::string UtcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[40];
  const size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  // Writes over strftime's terminator at buf + n. Padding to three digits keeps the fraction
  // right: 7 ms is .007, not .7.
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(millis));
  return buf;
}

}  // namespace

// ---------------------------------------------------------------- the local event log

struct EventLogSink::Impl {
  fs::path file;
  size_t maxBytes;
  std::FILE* out = nullptr;
  size_t size = 0;
  bool failing = false;  // logs the first failure of a run of them, not every one

  ~Impl() { Close(); }

  void Close() {
    if (out) std::fclose(out);
    out = nullptr;
  }

  // Closing the file makes the next Append try to open it again, so logging resumes by itself once
  // the cause is gone.
  void Fail(const std::string& what) {
    Close();
    if (failing) return;
    failing = true;
    Logger::Warning("analytics: " + what + " " + file.string() +
                    "; events are not logged locally until it works");
  }

  bool Open() {
    if (out) return true;
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    out = std::fopen(file.c_str(), "ab");
    if (!out) {
      Fail("cannot open");
      return false;
    }
    // Counts what earlier runs left in the file, so the size limit holds across restarts.
    const auto existing = fs::file_size(file, ec);
    size = ec ? 0 : static_cast<size_t>(existing);
    return true;
  }

  // Leaves the file closed; the next Open creates a new one. The rename replaces an older ".1", so
  // one previous file is kept. If it fails, Append goes on in the current file.
  void Rotate() {
    Close();
    std::error_code ec;
    fs::rename(file, Previous(file), ec);
    if (ec) Fail("cannot rotate");
  }

  void Append(const std::string& line) {
    if (!Open()) return;
    // The extra 1 is the line break. With a limit of 100 and 90 bytes written, a line of 9 still
    // fits and one of 10 rotates. An empty file takes a line of any length, as rotating would not
    // help.
    if (size > 0 && size + line.size() + 1 > maxBytes) {
      Rotate();
      if (!Open()) return;
    }
    // Flushed per line, so a line does not wait in the stdio buffer.
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size() &&
                         std::fputc('\n', out) != EOF && std::fflush(out) == 0;
    if (!written) {
      Fail("cannot write");
      return;
    }
    size += line.size() + 1;
    failing = false;
  }
};

EventLogSink::EventLogSink(fs::path file, size_t maxBytes) : impl_(std::make_unique<Impl>()) {
  impl_->file = std::move(file);
  impl_->maxBytes = maxBytes;
}

EventLogSink::~EventLogSink() = default;

void EventLogSink::Append(const std::string& line) {
  impl_->Append(line);
}

fs::path EventLogSink::Previous(const fs::path& file) {
  fs::path previous = file;
  previous += ".1";
  return previous;
}

// ---------------------------------------------------------------- the collector

struct CollectorSink::State : std::enable_shared_from_this<State> {
  std::string url;
  size_t maxQueued = kMaxQueued;
  size_t batchSize = kBatchSize;
  std::deque<std::string> lines;  // oldest first; the first `inFlight` are on their way
  size_t inFlight = 0;
  bool posting = false;        // apart from inFlight: the cap may drop every line of the batch on its way
  size_t dropped = 0;          // not yet logged
  size_t droppedInFlight = 0;  // dropped from the batch on its way: lost only if that post fails
  double now = 0;
  double retryDelay = 0;
  double nextTry = 0;

  void Append(const std::string& line) {
    lines.push_back(line);
    // Batch lines sit at the front and are dropped first. inFlight shrinks with them, so that Done
    // erases only lines that were sent: with 2 of 4 on their way and a cap of 4, a fifth line
    // leaves 1 in flight and 3 unsent.
    while (lines.size() > maxQueued) {
      lines.pop_front();
      if (inFlight > 0) {
        --inFlight;
        ++droppedInFlight;
      } else {
        ++dropped;
      }
    }
  }

  void Post() {
    // Set before the request goes out, so that Pump does not start a second one.
    posting = true;
    inFlight = std::min(batchSize, lines.size());
    std::string body;
    for (size_t i = 0; i < inFlight; ++i) body += lines[i] + "\n";
    HttpOptions options;
    options.connectTimeoutMs = 5000;
    options.totalTimeoutMs = 10000;
    options.maxRedirects = 0;  // a redirected POST would arrive as a GET without its events
    // A weak reference, so a reply that arrives after the sink is gone is ignored.
    std::weak_ptr<State> self = weak_from_this();
    Http::Post(url, std::move(body), "application/x-ndjson", options, [self](const HttpResult& r) {
      if (auto state = self.lock()) state->Done(r.ok);
    });
  }

  void Done(bool accepted) {
    if (accepted) {
      // Lines leave the queue only once accepted; after a failure the same lines are sent again.
      lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(inFlight));
      retryDelay = 0;
      nextTry = 0;
      ReportDropped();
    } else {
      dropped += droppedInFlight;
      // Waits 1, 2, 4, 8, 16, 32 and then 60 seconds between failures; a success starts over.
      retryDelay = retryDelay == 0 ? kFirstRetrySeconds : std::min(retryDelay * 2, kLongestRetrySeconds);
      // Measured from the time of the latest Pump, as the reply brings no clock of its own.
      nextTry = now + retryDelay;
    }
    posting = false;
    inFlight = 0;
    droppedInFlight = 0;
  }

  // Called after an accepted post and on destruction, so a long outage gives one warning with the
  // total instead of one per lost line.
  void ReportDropped() {
    if (dropped == 0) return;
    Logger::Warning("analytics: the collector queue was full (" + std::to_string(maxQueued) +
                    " events); dropped the oldest " + std::to_string(dropped));
    dropped = 0;
  }
};

CollectorSink::CollectorSink(std::string url, size_t maxQueued, size_t batchSize)
    : state_(std::make_shared<State>()) {
  state_->url = std::move(url);
  // At least 1: a cap of 0 would drop each line as it is added, and a batch of 0 would post empty
  // bodies without draining the queue.
  state_->maxQueued = std::max<size_t>(1, maxQueued);
  state_->batchSize = std::max<size_t>(1, batchSize);
}

CollectorSink::~CollectorSink() {
  state_->ReportDropped();
}

void CollectorSink::Append(const std::string& line) {
  state_->Append(line);
}

void CollectorSink::Pump(double now) {
  State& s = *state_;
  s.now = now;
  if (s.posting || s.lines.empty() || now < s.nextTry) return;
  s.Post();
}

size_t CollectorSink::Queued() const {
  return state_->lines.size();
}

bool CollectorSink::Posting() const {
  return state_->posting;
}

// ---------------------------------------------------------------- the fan-out

std::string MaskText(std::string text, const std::string& hidden) {
  // An empty string is found at every position, so the loop below would insert masks without end.
  if (hidden.empty()) return text;
  const std::string_view mask = AnalyticsFanOut::kMask;
  // The search goes on behind the inserted mask, so hidden text that occurs in the mask itself is
  // not replaced again.
  for (size_t at = text.find(hidden); at != std::string::npos; at = text.find(hidden, at + mask.size()))
    text.replace(at, hidden.size(), mask);
  return text;
}

void AnalyticsFanOut::Add(AnalyticsEvent e) {
  if (hidden_) {
    // Asked for at each event, so a value that changes is followed.
    const std::string hidden = hidden_();
    // Masked before the JSON is built, because escaping could alter the hidden text so that it no
    // longer matched.
    for (std::string* text : {&e.name, &e.progression01, &e.progression02, &e.gameMode, &e.percent})
      *text = MaskText(std::move(*text), hidden);
  }
  // Stamped here, so a held event keeps the time it happened, not the time of Open.
  std::string line = AnalyticsJsonLine(e, UtcNow());
  if (!open_) {
    held_.push_back(std::move(line));
    if (held_.size() > kMaxHeld) held_.pop_front();
    return;
  }
  for (const auto& outlet : outlets_) outlet->Append(line);
}

void AnalyticsFanOut::Open(std::vector<std::shared_ptr<AnalyticsLineSink>> outlets) {
  outlets_ = std::move(outlets);
  open_ = true;
  // Held lines go out before Open returns, so they precede later events in each outlet.
  for (const std::string& line : held_)
    for (const auto& outlet : outlets_) outlet->Append(line);
  held_.clear();
}

void AnalyticsFanOut::Pump(double now) {
  for (const auto& outlet : outlets_) outlet->Pump(now);
}

}  // namespace wobble
