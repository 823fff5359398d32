#pragma once
// The device's memory as the game's watchdog sees it: what the C allocator holds and uses, handing idle
// memory back, and the system's low-memory warning.
//
// The warning comes from SDL's low-memory event (phones) and, on desktops, from a check every 5 s of
// unscaled time: MemAvailable of /proc/meminfo below the lowMemoryMB setting (0 turns it off). That check
// warns once when the memory drops below the line and again only after it has come back above it, so a
// machine that stays short does not warn every 5 s. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wobble::DeviceMemory {

struct AllocatorStats {
  uint64_t reserved = 0;   // bytes the allocator holds from the system (its arenas)
  uint64_t allocated = 0;  // bytes of those in use
};

// The allocator's own statistics (zeros where the C library keeps none).
AllocatorStats ReadAllocator();
// Forgets loaded assets nobody holds (templates, sound clips); returns how many.
int UnloadUnusedAssets();
// Returns the allocator's free memory to the system; true when some was returned.
bool Trim();

// MemAvailable of a /proc/meminfo text, in bytes; none when the line is missing or unreadable.
std::optional<uint64_t> ParseMemAvailable(std::string_view meminfo);

inline constexpr float kAvailableCheckSeconds = 5;

// Listeners hear every warning; ids are never 0.
int SubscribeLowMemory(std::function<void()> listener);
void UnsubscribeLowMemory(int id);
// Warns every listener now, as the system would.
void RaiseLowMemory();

// Test hooks, put back by an App starting or ending; null restores the real source.
void SetAllocatorSource(std::function<AllocatorStats()> source);
void SetMemInfoSource(std::function<std::optional<std::string>()> source);

}  // namespace wobble::DeviceMemory
