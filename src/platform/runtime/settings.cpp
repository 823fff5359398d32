/*
 * Lays a JSON settings file over the defaults compiled into the struct, so a missing, broken or
 * partial file still yields a complete configuration. Two tables map JSON names to struct members,
 * and the loader checks each document entry against the switches, then the memory limit, then the
 * text fields. A value that fails its check costs one warning and leaves that member at its
 * default. The process-wide copy is loaded on first access and handed out by reference, without a
 * lock.
 */
#include "platform/runtime/settings.hpp"

#include <nlohmann/json.hpp>

#include <climits>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"

namespace wobble {
namespace {

using Json = nlohmann::json;

struct TextField {
  const char* name;
  std::string Settings::*member;
  bool adUnitId;
};

// A text setting can be read from the file only if it has a row here; otherwise its name is
// reported as unknown. The flag turns on the hex format check.
constexpr TextField kTextFields[] = {
    {"geolocationUrl", &Settings::geolocationUrl, false},
    {"rewardedAdUnitIdIos", &Settings::rewardedAdUnitIdIos, true},
    {"rewardedAdUnitIdAndroid", &Settings::rewardedAdUnitIdAndroid, true},
    {"moreGamesLink", &Settings::moreGamesLink, false},
    {"privacyPolicyLink", &Settings::privacyPolicyLink, false},
    {"termsOfUseLink", &Settings::termsOfUseLink, false},
    {"facebookPageLink", &Settings::facebookPageLink, false},
    {"instagramPageLink", &Settings::instagramPageLink, false},
    {"storeReviewLinkIos", &Settings::storeReviewLinkIos, false},
    {"supportEmail", &Settings::supportEmail, false},
    {"productName", &Settings::productName, false},
    {"applicationIdentifier", &Settings::applicationIdentifier, false},
    {"pingServerAddress", &Settings::pingServerAddress, false},
    {"analyticsCollectorUrl", &Settings::analyticsCollectorUrl, false},
};
struct SwitchField {
  const char* name;
  bool Settings::*member;
};

constexpr SwitchField kSwitchFields[] = {
    {"connectivityCheck", &Settings::connectivityCheck},
    {"analytics", &Settings::analytics},
};
constexpr const char* kLowMemoryMB = "lowMemoryMB";

// Uppercase is refused too: "3f9a1c7e5b2d4086" passes, while "3F9A1C7E5B2D4086" fails on its
// second character.
bool IsAdUnitId(std::string_view s) {
  if (s.size() != 16) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

template <typename Field, size_t N>
const Field* FindField(const Field (&fields)[N], std::string_view name) {
  for (const auto& f : fields)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace

Settings Settings::LoadFrom(const std::filesystem::path& path) {
  Settings settings;
  const std::string where = "settings file " + path.string();
  std::error_code ec;
  // The error_code overload keeps filesystem errors from throwing; they take the same path as a
  // missing file.
  if (!std::filesystem::is_regular_file(path, ec)) {
    Logger::Warning(where + " not found; using built-in settings");
    return settings;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open sets the fail bit without the end-of-file bit, so it ends here instead of being
  // parsed as empty text.
  if (!in && !in.eof()) {
    Logger::Warning(where + " cannot be read; using built-in settings");
    return settings;
  }
  const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    Logger::Warning(where + (doc.is_discarded() ? " is not valid JSON" : " does not hold a JSON object") +
                    "; using built-in settings");
    return settings;
  }

  for (const auto& [name, value] : doc.items()) {
    if (const SwitchField* onOff = FindField(kSwitchFields, name)) {
      if (value.is_boolean())
        settings.*(onOff->member) = value.get<bool>();
      else
        Logger::Warning(where + ": \"" + name + "\" must be true or false; keeping the built-in value");
      continue;
    }
    if (name == kLowMemoryMB) {
      // The range is tested at 64 bits before narrowing to int: 2147483648 is refused rather than
      // wrapped, and 512.0 is refused because JSON parses it as a float.
      if (value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= INT_MAX)
        settings.lowMemoryMB = value.get<int>();
      else
        Logger::Warning(where + ": \"" + name +
                        "\" must be a whole number of MB, 0 or more; keeping the built-in value");
      continue;
    }
    const TextField* field = FindField(kTextFields, name);
    if (!field) {
      Logger::Warning(where + ": unknown field \"" + name + "\" ignored");
      continue;
    }
    if (!value.is_string()) {
      Logger::Warning(where + ": \"" + name + "\" must be a string; keeping the built-in value");
      continue;
    }
    // get_ref throws on a type mismatch, so the string check above has to come first.
    const std::string& s = value.get_ref<const std::string&>();
    if (field->adUnitId && !IsAdUnitId(s)) {
      Logger::Warning(where + ": \"" + name +
                      "\" must be 16 lowercase hex digits; keeping the built-in value");
      continue;
    }
    settings.*(field->member) = s;
  }
  return settings;
}

namespace {
// Even when Replace is the first call, the file is loaded once and then overwritten. References
// from Get stay valid and show the replaced values.
Settings& Current() {
  static Settings settings = Settings::LoadFrom(Paths::AssetsDir() / "settings.json");
  return settings;
}
}  // namespace

const Settings& Settings::Get() {
  return Current();
}

void Settings::Replace(const Settings& settings) {
  Current() = settings;
}

}  // namespace wobble
