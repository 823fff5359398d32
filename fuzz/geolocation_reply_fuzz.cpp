// The geolocation service's reply: any body is read as a record or refused with one line, and the country
// it names is matched against the game's list without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/countries.hpp"
#include "core/level_manager.hpp"
#include "platform/net/json_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto reply = wobble::JsonRecord::Parse(body, error);
  if (!reply) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  std::string country = "unset";
  int number = 0;
  float lat = 0;
  bool flag = false;
  wobble::JsonRecord::ReadField(*reply, "country", country);
  wobble::JsonRecord::ReadField(*reply, "countryCode", number);
  wobble::JsonRecord::ReadField(*reply, "lat", lat);
  wobble::JsonRecord::ReadField(*reply, "status", flag);
  int found = -1;
  const auto& names = wobble::CountryNames();
  for (int i = 0; i < static_cast<int>(names.size()) && found < 0; ++i)
    if (wobble::CountryNamesEqual(names[i], country)) found = i;
  // Matching ignores case and symbols both ways round.
  if (found >= 0 && !wobble::CountryNamesEqual(country, names[found])) std::abort();
  return 0;
}
