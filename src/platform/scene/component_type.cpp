/*
 * Keeps the registry of named component types and turns JSON values into typed field values. The
 * readers return false with a message in the error string when a value has the wrong kind or does
 * not fit. The float reader builds on the double one, and the rotation and colour codecs build on
 * ReadFloats.
 */
#include "platform/scene/component_type.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <unordered_map>

#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {
namespace {
// Built on first use, so a registration that runs during static initialisation finds the map
// ready.
std::unordered_map<std::string, ComponentType*>& Named() {
  static std::unordered_map<std::string, ComponentType*> named;
  return named;
}
}  // namespace

namespace detail {
void RegisterComponentType(ComponentType* type) {
  // A name registered twice refers to the later type.
  Named()[type->name] = type;
}

void AddFields(ComponentType& type, std::vector<FieldInfo> fields) {
  // Later calls append to the same table.
  if (!type.fields) type.fields = new FieldTable();
  for (auto& f : fields) type.fields->fields.push_back(std::move(f));
}
}  // namespace detail

namespace ComponentTypes {
const ComponentType* Find(std::string_view name) {
  auto it = Named().find(std::string(name));
  return it == Named().end() ? nullptr : it->second;
}
}  // namespace ComponentTypes

bool ReadNumber(const nlohmann::json& j, int& out, std::string& err) {
  // A number written as 3.0 is a float in JSON terms and is refused here.
  if (!j.is_number_integer()) {
    err = "expected int";
    return false;
  }
  // Large unsigned values are compared unsigned: read as int64, 18446744073709551615 would turn
  // into -1 and pass.
  const bool fits = j.is_number_unsigned()
                        ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                        : j.get<std::int64_t>() >= INT_MIN && j.get<std::int64_t>() <= INT_MAX;
  if (!fits) {
    err = j.dump() + " is out of range for int";
    return false;
  }
  out = j.get<int>();
  return true;
}

bool ReadNumber(const nlohmann::json& j, double& out, std::string& err) {
  if (!j.is_number()) {
    err = "expected double";
    return false;
  }
  out = j.get<double>();
  if (std::isfinite(out)) return true;
  err = j.dump() + " is not a finite number";
  return false;
}

bool ReadNumber(const nlohmann::json& j, float& out, std::string& err) {
  double d = 0;
  // The kind is tested first so that the message says float and not double.
  if (!j.is_number() || !ReadNumber(j, d, err)) {
    err = j.is_number() ? err : "expected float";
    return false;
  }
  // Tested before narrowing: 1e39 is a finite double but exceeds FLT_MAX.
  if (std::fabs(d) > FLT_MAX) {
    err = j.dump() + " is not a finite float";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// On failure the elements before the bad one have already been written to `out`.
bool ReadFloats(const nlohmann::json& j, float* out, int n, std::string& err) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) {
    err = "expected an array of " + std::to_string(n) + " numbers";
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!j[i].is_number()) {
      err = "expected an array of " + std::to_string(n) + " numbers";
      return false;
    }
    if (!ReadNumber(j[i], out[i], err)) {
      err = "[" + std::to_string(i) + "]: " + err;
      return false;
    }
  }
  return true;
}

namespace {
// Stream formatting gives "0.5" where std::to_string would give "0.500000".
std::string RangeText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

bool CheckFieldRange(const FieldInfo& field, const nlohmann::json& j, std::string& err) {
  // The range applies to each element, so a vector field is checked number by number.
  if (j.is_array()) {
    for (const auto& e : j)
      if (!CheckFieldRange(field, e, err)) return false;
    return true;
  }
  if (!j.is_number()) return true;  // the field's reader judges the kind
  const double v = j.get<double>();
  if (v >= field.min && v <= field.max) return true;
  err = j.dump() + " is outside " + RangeText(field.min) + ".." + RangeText(field.max);
  return false;
}

bool FieldCodec<Quat>::Read(Quat& q, const nlohmann::json& j, FieldReadContext&, std::string& e) {
  float v[4];
  if (!ReadFloats(j, v, 4, e)) return false;
  // The array's fourth number is the constructor's first argument: [0, 0, 0, 1] becomes Quat(1, 0,
  // 0, 0).
  q = Math::Normalized(Quat(v[3], v[0], v[1], v[2]));
  return true;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool FieldCodec<Color>::Read(Color& c, const nlohmann::json& j, FieldReadContext&, std::string& e) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha stays 1 when the text has only six digits.
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      // Seven characters give three rounds, nine give four. "80" becomes 128 / 255, about 0.502.
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) ok = false;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        c = {ch[0], ch[1], ch[2], ch[3]};
        return true;
      }
    }
    e = "expected a colour \"#rrggbb\" or \"#rrggbbaa\"";
    return false;
  }
  float v[4] = {1, 1, 1, 1};
  // With three numbers v[3] keeps its 1, an opaque colour.
  if (j.is_array() && j.size() == 3) {
    if (!ReadFloats(j, v, 3, e)) return false;
  } else if (!ReadFloats(j, v, 4, e)) {
    e = "expected a colour [r, g, b] or [r, g, b, a]";
    return false;
  }
  c = {v[0], v[1], v[2], v[3]};
  return true;
}

}  // namespace wobble
