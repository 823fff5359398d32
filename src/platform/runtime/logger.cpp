/*
 * Adds the level's prefix to a line, echoes it to stderr and keeps it in a capture. One mutex
 * guards the capture and the echo switch, so several threads may log at once, and readers get a
 * copy or an answer, not a reference into the list.
 */
#include "platform/runtime/logger.hpp"

#include <cstdio>
#include <mutex>

namespace wobble::Logger {
namespace {
std::mutex gMutex;
std::vector<std::string> gCapture;
bool gEcho = true;
constexpr size_t kCaptureLimit = 10000;

void Write(std::string line) {
  std::lock_guard lock(gMutex);
  if (gEcho) std::fprintf(stderr, "%s\n", line.c_str());
  // At 10000 lines the older 5000 go in one erase, so the rest are shifted once in 5000 writes.
  if (gCapture.size() >= kCaptureLimit)
    gCapture.erase(gCapture.begin(), gCapture.begin() + kCaptureLimit / 2);
  gCapture.push_back(std::move(line));
}
}  // namespace

void Info(std::string_view line) {
  Write(std::string(line));
}
void Warning(std::string_view line) {
  Write("warning: " + std::string(line));
}
void Error(std::string_view line) {
  Write("error: " + std::string(line));
}

void SetEcho(bool echo) {
  std::lock_guard lock(gMutex);
  gEcho = echo;
}

std::vector<std::string> Captured() {
  std::lock_guard lock(gMutex);
  return gCapture;
}

void ClearCapture() {
  std::lock_guard lock(gMutex);
  gCapture.clear();
}

bool CapturedContains(std::string_view fragment) {
  std::lock_guard lock(gMutex);
  for (const auto& l : gCapture)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace wobble::Logger
