/*
 * Turns analytics calls into event records, keeps them in memory by default and can write one as a
 * line of JSON. Callers reach a sink through Current; AnalyticsEventSink fills an AnalyticsEvent
 * with the fields its kind uses and passes it to the virtual Add, where a derived class decides
 * what becomes of it. The installed sink is shared state for the whole process.
 */
#include "platform/services/analytics.hpp"

#include <nlohmann/json.hpp>

#include <utility>

namespace wobble {
namespace {

// Bounds the recorder's memory; Add drops the oldest events beyond it.
constexpr size_t kMaxEvents = 4096;
// The parameter name of the level events when no other is given.
constexpr const char* kLevelParameter = "level";

// These names are part of the written format, so renaming an enumerator must not change them. The
// return after the switch covers a value outside the enum.
const char* KindName(AnalyticsEvent::Kind kind) {
  switch (kind) {
    case AnalyticsEvent::Kind::Design:
      return "design";
    case AnalyticsEvent::Kind::Progression:
      return "progression";
    case AnalyticsEvent::Kind::Login:
      return "login";
    case AnalyticsEvent::Kind::LevelUp:
      return "level_up";
    case AnalyticsEvent::Kind::LevelStart:
      return "level_start";
    case AnalyticsEvent::Kind::LevelEnd:
      return "level_end";
    case AnalyticsEvent::Kind::Custom:
      return "custom";
  }
  return "unknown";
}

// Built on first use, so it is ready even when called during static initialization.
std::shared_ptr<AnalyticsSink>& Installed() {
  static std::shared_ptr<AnalyticsSink> sink;
  return sink;
}

}  // namespace

// Fields appear in the order they are set, because ordered_json keeps insertion order. The dump is
// compact and escapes line breaks inside strings, so an event stays on one line.
std::string AnalyticsJsonLine(const AnalyticsEvent& e, std::string_view timeUtc) {
  using Kind = AnalyticsEvent::Kind;
  nlohmann::ordered_json j;
  j["time"] = timeUtc;
  j["sdk"] = e.kind == Kind::Design || e.kind == Kind::Progression ? "main" : "secondary";
  j["event"] = KindName(e.kind);
  switch (e.kind) {
    case Kind::Design:
      j["name"] = e.name;
      break;
    case Kind::Progression:
      j["status"] = static_cast<int>(e.status);
      j["progression01"] = e.progression01;
      if (!e.progression02.empty()) j["progression02"] = e.progression02;
      break;
    case Kind::Login:
      break;
    case Kind::LevelUp:
    case Kind::LevelEnd:
      j["parameters"][kLevelParameter] = e.level;
      break;
    case Kind::LevelStart:
      // The game mode replaces the parameter's name, not its value: level 5 in mode "arena" gives
      // {"arena":5}, and without a mode {"level":5}.
      j["parameters"][e.gameMode.empty() ? std::string(kLevelParameter) : e.gameMode] = e.level;
      break;
    case Kind::Custom:
      j["name"] = e.name;
      j["parameters"][e.percent] = e.score;
      break;
  }
  // Text that is not UTF-8 is replaced rather than failing the whole event.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Do not hold the reference across Install, which releases the sink installed before.
AnalyticsSink& AnalyticsSink::Current() {
  if (const auto& sink = Installed()) return *sink;
  return AnalyticsRecorder::Default();
}

void AnalyticsSink::Install(std::shared_ptr<AnalyticsSink> sink) {
  Installed() = std::move(sink);
}

AnalyticsRecorder& AnalyticsRecorder::Default() {
  static AnalyticsRecorder recorder;
  return recorder;
}

void AnalyticsRecorder::Add(AnalyticsEvent e) {
  events_.push_back(std::move(e));
  while (events_.size() > kMaxEvents) events_.pop_front();
}

// Fields a kind does not use keep their defaults, here and in the calls below, so events compare
// equal by what was passed in.
void AnalyticsEventSink::DesignEvent(std::string_view name) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::Design;
  e.name = name;
  Add(std::move(e));
}

void AnalyticsEventSink::ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                          std::string_view progression02) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::Progression;
  e.status = status;
  e.progression01 = progression01;
  e.progression02 = progression02;
  Add(std::move(e));
}

void AnalyticsEventSink::LoginEvent() {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::Login;
  Add(std::move(e));
}

void AnalyticsEventSink::LevelUp(int level) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::LevelUp;
  e.level = level;
  Add(std::move(e));
}

void AnalyticsEventSink::LevelStart(int level, std::string_view gameMode) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::LevelStart;
  e.level = level;
  e.gameMode = gameMode;
  Add(std::move(e));
}

void AnalyticsEventSink::LevelEnd(int level) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::LevelEnd;
  e.level = level;
  Add(std::move(e));
}

void AnalyticsEventSink::CustomEvent(std::string_view name, std::string_view percent, int score) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::Custom;
  e.name = name;
  e.percent = percent;
  e.score = score;
  Add(std::move(e));
}

}  // namespace wobble
