/*
 * Turns a service reply into a JSON object and reads single fields from it. Parse accepts only an
 * object at the top level and explains a refusal in error. The ReadField overloads look a name up
 * through Find, check its type and write out only on success, so callers set their defaults first.
 */
#include "platform/net/json_record.hpp"

#include <cstdint>
#include <limits>

namespace wobble::JsonRecord {
namespace {
// The pointer refers into object and lasts only as long as that value stays unchanged. A JSON null
// is found, but then fails the type checks.
const nlohmann::json* Find(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}
}  // namespace

std::optional<nlohmann::json> Parse(std::string_view body, std::string& error) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    error = "reply body is empty";
    return std::nullopt;
  }
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    // A parse error, or a number past the double range (out_of_range): either way not a reply.
    error = std::string("reply body is not JSON: ") + e.what();
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = std::string("reply body is JSON but not an object (got ") + doc.type_name() + ")";
    return std::nullopt;
  }
  // Clears what an earlier failed call may have left in the caller's string.
  error.clear();
  return doc;
}

bool ReadField(const nlohmann::json& object, std::string_view name, std::string& out) {
  const auto* v = Find(object, name);
  if (!v || !v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

bool ReadField(const nlohmann::json& object, std::string_view name, int& out) {
  const auto* v = Find(object, name);
  if (!v) return false;
  // Must come before the signed branch, since is_number_integer is true for unsigned values too.
  // Read as int64, 18446744073709551615 would become -1 and pass the range check. A number written
  // as 3.0 is floating and is refused.
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (!v->is_number_integer()) return false;
  auto i = v->get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(i);
  return true;
}

bool ReadField(const nlohmann::json& object, std::string_view name, double& out) {
  const auto* v = Find(object, name);
  if (!v || !v->is_number()) return false;
  out = v->get<double>();
  return true;
}

bool ReadField(const nlohmann::json& object, std::string_view name, float& out) {
  // Reading into a local first leaves out untouched on failure.
  double d = 0;
  if (!ReadField(object, name, d)) return false;
  out = static_cast<float>(d);
  return true;
}

bool ReadField(const nlohmann::json& object, std::string_view name, bool& out) {
  const auto* v = Find(object, name);
  // 1 and "true" are refused.
  if (!v || !v->is_boolean()) return false;
  out = v->get<bool>();
  return true;
}

}  // namespace wobble::JsonRecord
