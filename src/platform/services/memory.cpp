/*
 * Reads the allocator's figures, frees idle memory and tells subscribers when the system runs
 * short. A single State holds the listeners, the replaceable sources and the timing of the check,
 * and Join hooks it to the frame loop and to SDL's events. Both routes, the timed reading of
 * available memory and SDL's event, end in RaiseLowMemory, which calls the listeners.
 */
#include "platform/services/memory.hpp"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/audio/clip_bank.hpp"
#include "platform/input/event_pump.hpp"
#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/template_loader.hpp"

namespace wobble::DeviceMemory {
namespace {

constexpr uint64_t kMiB = 1u << 20;

struct Listener {
  int id;
  std::function<void()> fn;
};

std::optional<std::string> ReadProcMemInfo() {
  std::ifstream in("/proc/meminfo");
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

AllocatorStats ReadMallocStats() {
  AllocatorStats s;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
  // Blocks the allocator maps on their own go back to the system when freed, so they never lie idle and
  // are left out of both numbers.
  const struct mallinfo2 m = mallinfo2();
  s.reserved = m.arena;
  s.allocated = m.uordblks;
#endif
  return s;
}

struct State : FrameSystem {
  std::vector<Listener> listeners;
  int nextId = 1;
  bool joined = false;
  std::function<AllocatorStats()> allocator;
  std::function<std::optional<std::string>()> meminfo;
  double sinceCheck = 0;
  // Result of the last successful check; a warning needs the change from false to true. With a
  // limit of 100 MB, readings of 90, 80, 120 and 95 warn at 90 and at 95.
  bool below = false;
  bool missingLogged = false;

  void Update() override {
    sinceCheck += Time::unscaledDeltaTime();
    // The remainder carries over: 5.3 s leaves 0.3, and a stall of 17 s runs one check and leaves
    // 2.
    if (sinceCheck < kAvailableCheckSeconds) return;
    // Checks stay on the 5 s beat; a long stall does not queue up several.
    sinceCheck = std::fmod(sinceCheck, static_cast<double>(kAvailableCheckSeconds));
    CheckAvailable();
  }
  // Listeners, ids and joined stay as they are, so subscriptions survive a reset and SDL's event
  // is not subscribed to twice.
  void Reset() override {
    allocator = nullptr;
    meminfo = nullptr;
    sinceCheck = 0;
    below = false;
  }

  void CheckAvailable() {
    const int limitMB = Settings::Get().lowMemoryMB;
    // Without a limit or a listener nothing is read, and below keeps its last value.
    if (limitMB <= 0 || listeners.empty()) return;
    const std::optional<std::string> text = meminfo ? meminfo() : ReadProcMemInfo();
    const std::optional<uint64_t> available = text ? ParseMemAvailable(*text) : std::nullopt;
    // A failed reading also leaves below untouched, and is logged only the first time.
    if (!available) {
      if (!missingLogged) Logger::Info("memory: no MemAvailable in /proc/meminfo; lowMemoryMB does nothing");
      missingLogged = true;
      return;
    }
    const bool nowBelow = *available < static_cast<uint64_t>(limitMB) * kMiB;
    const bool warn = nowBelow && !below;
    // Stored before the listeners run, so the new state holds whatever they do.
    below = nowBelow;
    if (warn) {
      Logger::Info("memory: " + std::to_string(*available / kMiB) + " MB available, below the " +
                   std::to_string(limitMB) + " MB of lowMemoryMB");
      RaiseLowMemory();
    }
  }
};

State& S() {
  static State s;
  return s;
}

// The frame check and SDL's event, from the first subscription on.
void Join() {
  State& s = S();
  // Runs on every call, while the event subscription further down is made once, guarded by joined.
  FrameSystems::Add(&s, 50);
  if (s.joined) return;
  s.joined = true;
  EventPump::Subscribe(
      [](const SDL_Event& e) {
        if (e.type == SDL_APP_LOWMEMORY) RaiseLowMemory();
      },
      30);
}

}  // namespace

AllocatorStats ReadAllocator() {
  const State& s = S();
  return s.allocator ? s.allocator() : ReadMallocStats();
}

int UnloadUnusedAssets() {
  // Both caches are always swept; the result is the sum of their counts.
  return Templates::DropUnused() + ClipBank::DropUnused();
}

bool Trim() {
#if defined(__GLIBC__)
  return malloc_trim(0) != 0;
#else
  return false;
#endif
}

std::optional<uint64_t> ParseMemAvailable(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemAvailable:";
  size_t at = 0;
  while (at < meminfo.size()) {
    // The last line may have no newline: find then gives npos, which min cuts to the text's
    // length, and the next start lies past the end, so the loop stops.
    const size_t end = std::min(meminfo.find('\n', at), meminfo.size());
    std::string_view line = meminfo.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    uint64_t kiB = 0;
    const auto [rest, ec] = std::from_chars(line.data(), line.data() + line.size(), kiB);
    // No digits, or a number too large for 64 bits, makes the whole text unreadable.
    if (ec != std::errc() || rest == line.data()) return std::nullopt;
    std::string_view unit(rest, line.data() + line.size() - rest);
    while (!unit.empty() && (unit.front() == ' ' || unit.front() == '\t')) unit.remove_prefix(1);
    while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) unit.remove_suffix(1);
    // Only kB is accepted, and the bound keeps the multiplication from wrapping. "MemAvailable:
    // 2048 kB" gives 2097152 bytes.
    if (unit != "kB" || kiB > std::numeric_limits<uint64_t>::max() / 1024) return std::nullopt;
    return kiB * 1024;
  }
  return std::nullopt;
}

int SubscribeLowMemory(std::function<void()> listener) {
  Join();
  State& s = S();
  // Ids count up from 1 and are not reused, so an old id cannot remove a newer listener.
  const int id = s.nextId++;
  s.listeners.push_back({id, std::move(listener)});
  return id;
}

void UnsubscribeLowMemory(int id) {
  std::erase_if(S().listeners, [id](const Listener& l) { return l.id == id; });
}

void RaiseLowMemory() {
  // Changes made during a warning count from the next one: a listener removed by an earlier one is
  // still called this time.
  const std::vector<Listener> copy = S().listeners;  // a listener may unsubscribe
  for (const Listener& l : copy)
    if (l.fn) l.fn();
}

void SetAllocatorSource(std::function<AllocatorStats()> source) {
  // Joining registers the State as a frame system, whose Reset puts the real source back.
  Join();
  S().allocator = std::move(source);
}

void SetMemInfoSource(std::function<std::optional<std::string>()> source) {
  Join();
  S().meminfo = std::move(source);
}

}  // namespace wobble::DeviceMemory
