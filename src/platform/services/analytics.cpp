#include "platform/services/analytics.hpp"

#include <utility>

namespace wobble {
namespace {

constexpr size_t kMaxEvents = 4096;

std::shared_ptr<AnalyticsSink>& Installed() {
  static std::shared_ptr<AnalyticsSink> sink;
  return sink;
}

}  // namespace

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

void AnalyticsRecorder::DesignEvent(std::string_view name) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::Design;
  e.name = name;
  Add(std::move(e));
}

void AnalyticsRecorder::ProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                         std::string_view progression02) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::Progression;
  e.status = status;
  e.progression01 = progression01;
  e.progression02 = progression02;
  Add(std::move(e));
}

void AnalyticsRecorder::LoginEvent() {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::Login;
  Add(std::move(e));
}

void AnalyticsRecorder::LevelUp(int level) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::LevelUp;
  e.level = level;
  Add(std::move(e));
}

void AnalyticsRecorder::LevelStart(int level, std::string_view gameMode) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::LevelStart;
  e.level = level;
  e.gameMode = gameMode;
  Add(std::move(e));
}

void AnalyticsRecorder::LevelEnd(int level) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::LevelEnd;
  e.level = level;
  Add(std::move(e));
}

void AnalyticsRecorder::CustomEvent(std::string_view name, std::string_view percent, int score) {
  AnalyticsEvent e;
  e.kind = AnalyticsEvent::Kind::Custom;
  e.name = name;
  e.percent = percent;
  e.score = score;
  Add(std::move(e));
}

}  // namespace wobble
