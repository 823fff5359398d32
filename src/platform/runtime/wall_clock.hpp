#pragma once
// The calendar time of the device: the instant now and the local offset from UTC at an instant. Everything
// the game measures in hours and days (the daily reward, reminders) reads it here, so tests and tools can
// move it; by default it is the system's clock and time zone. Main thread only.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wobble {

using WallTime = std::chrono::system_clock::time_point;

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual WallTime Now() const = 0;
  // Seconds east of UTC of the local time at that instant (daylight saving included).
  virtual int UtcOffsetSeconds(WallTime at) const = 0;
};

// The system's clock and its local time zone.
class SystemWallClock : public WallClock {
 public:
  WallTime Now() const override;
  int UtcOffsetSeconds(WallTime at) const override;
};

// A clock that only moves when told to, in one fixed offset unless told otherwise (tests).
class ManualWallClock : public WallClock {
 public:
  explicit ManualWallClock(WallTime start, int utcOffsetSeconds = 0)
      : now_(start), offset_(utcOffsetSeconds) {}
  WallTime Now() const override { return now_; }
  int UtcOffsetSeconds(WallTime) const override { return offset_; }
  void Set(WallTime t) { now_ = t; }
  void Advance(std::chrono::system_clock::duration d) { now_ += d; }
  void SetUtcOffset(int seconds) { offset_ = seconds; }

 private:
  WallTime now_;
  int offset_;
};

// Starts at the system's now and runs `speed` times as fast as the engine's unscaled time, in the system's
// time zone: a session on the virtual clock lives through days in minutes.
class ScaledWallClock : public WallClock {
 public:
  explicit ScaledWallClock(double speed);
  WallTime Now() const override;
  int UtcOffsetSeconds(WallTime at) const override { return system_.UtcOffsetSeconds(at); }

 private:
  SystemWallClock system_;
  WallTime start_;
  double startUnscaled_;
  double speed_;
};

namespace Clock {
// The installed clock, the system's when none is.
const WallClock& Current();
// Null puts the system's clock back.
void Install(std::shared_ptr<WallClock> clock);
inline WallTime Now() {
  return Current().Now();
}

// "2026-12-26T05:13:51+01:00": the local time of the instant in the current clock's offset at it, to the
// second, with that offset.
std::string LocalIso8601(WallTime t);
// The instant such a text names; "Z" stands for +00:00. Nothing for anything else: other layouts, out of
// range fields, trailing text.
std::optional<WallTime> ParseIso8601(std::string_view text);
}  // namespace Clock

}  // namespace wobble
