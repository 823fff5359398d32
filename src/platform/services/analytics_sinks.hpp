#pragma once
// Where analytics events go on a desktop: the fan-out the game installs as the AnalyticsSink turns each event
// into one JSON line and hands it to its outlets, a local event log and a collector over HTTP. Main thread
// only.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/analytics.hpp"

namespace wobble {

class AnalyticsLineSink {
 public:
  virtual ~AnalyticsLineSink() = default;
  // One event as a JSON line, without its line break.
  virtual void Append(const std::string& line) = 0;
  // Once a frame, with the unscaled time in seconds: waiting work (a retry) moves on here.
  virtual void Pump(double /*now*/) {}
};

// Appends each line to a file and flushes it. When the next line would take the file past maxBytes, the file
// becomes Previous(file), replacing the one before, and a new one starts: at most two files are kept.
class EventLogSink : public AnalyticsLineSink {
 public:
  static constexpr size_t kMaxBytes = 1024 * 1024;
  explicit EventLogSink(std::filesystem::path file, size_t maxBytes = kMaxBytes);
  ~EventLogSink() override;
  EventLogSink(const EventLogSink&) = delete;
  EventLogSink& operator=(const EventLogSink&) = delete;

  void Append(const std::string& line) override;
  // "events.jsonl" rotates to "events.jsonl.1".
  static std::filesystem::path Previous(const std::filesystem::path& file);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Posts queued lines to a collector in batches (lines joined by line breaks, "application/x-ndjson") from a
// worker, so no frame waits on the network. A failed post keeps its lines and is tried again 1 s later,
// doubling up to 60 s; an accepted one sends the next batch at the next Pump. Past maxQueued lines the oldest
// are dropped; how many goes in one log line when the collector next takes a batch, or when the sink goes.
// The URL is never logged: it may carry a key.
class CollectorSink : public AnalyticsLineSink {
 public:
  static constexpr size_t kMaxQueued = 1000;
  static constexpr size_t kBatchSize = 100;
  explicit CollectorSink(std::string url, size_t maxQueued = kMaxQueued, size_t batchSize = kBatchSize);
  ~CollectorSink() override;
  CollectorSink(const CollectorSink&) = delete;
  CollectorSink& operator=(const CollectorSink&) = delete;

  void Append(const std::string& line) override;
  void Pump(double now) override;

  // Lines not yet taken by the collector, the batch on its way included.
  size_t Queued() const;
  // A batch is on its way.
  bool Posting() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The sink the game installs. Each event becomes a JSON line stamped with the current UTC time, with the
// hidden text masked, and goes to every outlet. Until Open the lines are held (the newest kMaxHeld), so that
// events sent while the analytics start-up is still under way are not lost.
class AnalyticsFanOut : public AnalyticsEventSink {
 public:
  static constexpr size_t kMaxHeld = 1000;
  static constexpr const char* kMask = "***";

  // Text that must never leave the device in an event (the player's typed name), asked for at each event;
  // every occurrence in the event's texts becomes kMask (see MaskText). An empty text hides nothing.
  void HideText(std::function<std::string()> text) { hidden_ = std::move(text); }

  // Sends the held lines, then every later one, to the outlets.
  void Open(std::vector<std::shared_ptr<AnalyticsLineSink>> outlets);
  bool IsOpen() const { return open_; }
  // Pumps every outlet.
  void Pump(double now);

 protected:
  void Add(AnalyticsEvent e) override;

 private:
  std::function<std::string()> hidden_;
  std::vector<std::shared_ptr<AnalyticsLineSink>> outlets_;
  std::deque<std::string> held_;
  bool open_ = false;
};

// `text` with every occurrence of `hidden` replaced by AnalyticsFanOut::kMask; an empty `hidden` changes
// nothing. For log lines that quote an event, too.
std::string MaskText(std::string text, const std::string& hidden);

}  // namespace wobble
