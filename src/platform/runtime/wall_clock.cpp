/*
 * Tells the calendar time from a replaceable clock and converts instants to and from ISO 8601
 * text. Formatting asks the current clock for its offset at the instant, shifts to local time and
 * splits that into fields. Parsing reads fixed character positions and takes the written offset
 * off again, so it does not depend on the installed clock.
 */
#include "platform/runtime/wall_clock.hpp"

#include <cstdio>
#include <ctime>

#include "platform/runtime/time.hpp"

namespace wobble {
namespace {

using namespace std::chrono;

std::shared_ptr<WallClock>& Installed() {
  static std::shared_ptr<WallClock> clock;
  return clock;
}

// Digits only, exactly `count` of them, from `at`.
bool Digits(std::string_view s, size_t at, size_t count, int& out) {
  // Checked before indexing. On a false return `out` may hold a partial number.
  if (at + count > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

WallTime SystemWallClock::Now() const {
  return system_clock::now();
}

int SystemWallClock::UtcOffsetSeconds(WallTime at) const {
  const std::time_t t = system_clock::to_time_t(at);
  std::tm local{};
  // A failed conversion counts as UTC.
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

ScaledWallClock::ScaledWallClock(double speed)
    : start_(system_clock::now()), startUnscaled_(Time::unscaledTimeAsDouble()), speed_(speed) {}

WallTime ScaledWallClock::Now() const {
  // At speed 1440, 60 unscaled seconds give 86400, one whole day past start_.
  const double seconds = (Time::unscaledTimeAsDouble() - startUnscaled_) * speed_;
  return start_ + duration_cast<system_clock::duration>(duration<double>(seconds));
}

namespace Clock {

// The reference does not keep the clock alive: a later Install may free it, so ask again instead
// of storing it.
const WallClock& Current() {
  static const SystemWallClock system;
  const std::shared_ptr<WallClock>& c = Installed();
  if (c) return *c;
  return system;
}

void Install(std::shared_ptr<WallClock> clock) {
  Installed() = std::move(clock);
}

std::string LocalIso8601(WallTime t) {
  const int offset = Current().UtcOffsetSeconds(t);
  // floor rounds towards the past, so an instant before 1970 with a fraction still lands in the
  // second it belongs to.
  const auto local = floor<seconds>(t) + seconds(offset);
  const auto day = floor<days>(local);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> hms{local - day};
  // The sign is printed apart from the digits: -12600 becomes 12600 and prints as "-03:30".
  const int off = offset < 0 ? -offset : offset;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d%c%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()), offset < 0 ? '-' : '+', off / 3600, off % 3600 / 60);
  return buf;
}

std::optional<WallTime> ParseIso8601(std::string_view s) {
  // YYYY-MM-DDTHH:MM:SS then Z or +HH:MM / -HH:MM
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  // The length test must come before the separators are indexed; 20 is the shortest form, ending
  // in Z.
  if (!Digits(s, 0, 4, y) || s.size() < 20 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d) || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, mi) ||
      s[16] != ':' || !Digits(s, 17, 2, sec))
    return std::nullopt;
  int offset = 0;
  if (s.size() == 20 && s[19] == 'Z') {
    offset = 0;
  } else {
    int oh = 0, om = 0;
    if (s.size() != 25 || (s[19] != '+' && s[19] != '-') || !Digits(s, 20, 2, oh) || s[22] != ':' ||
        !Digits(s, 23, 2, om) || oh > 18 || om > 59)
      return std::nullopt;
    offset = (oh * 3600 + om * 60) * (s[19] == '-' ? -1 : 1);
  }
  const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
  // ok() also rejects days the month lacks, such as 30 February.
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  const auto local = sys_days(ymd) + hours(h) + minutes(mi) + seconds(sec);
  // Local time minus offset is UTC: 05:13:51+01:00 becomes 04:13:51.
  return time_point_cast<system_clock::duration>(local - seconds(offset));
}

}  // namespace Clock
}  // namespace wobble
