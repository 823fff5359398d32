// Preference values: any run of writes and reads of ints, floats and strings under any keys gives back
// what was last written with the type it was written with (the defaults otherwise), as a plain map would.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <variant>

#include "platform/runtime/logger.hpp"
#include "platform/store/preference_store.hpp"

namespace {

// Reads the input front to back; past its end every read gives zeros.
struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() { return size ? (--size, *data++) : 0; }
  template <class T>
  T Value() {
    T v{};
    const size_t n = std::min(sizeof v, size);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
  }
  std::string Text() {
    const size_t n = std::min<size_t>(Byte(), size);
    std::string s(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return s;
  }
};

using Value = std::variant<int, float, std::string>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (wobble::Logger::SetEcho(false), true);
  (void)quiet;
  wobble::PreferenceStore store;  // memory only: the values, not the disk
  std::map<std::string, Value> model;
  Reader in{data, size};
  while (in.size > 0) {
    const uint8_t op = in.Byte() % 7;
    // A few short keys, so that writes and reads meet; now and then any text.
    const uint8_t k = in.Byte();
    const std::string key = k < 200 ? "k" + std::to_string(k % 8) : in.Text();
    switch (op) {
      case 0: {
        const int v = in.Value<int>();
        store.SetInt(key, v);
        model[key] = v;
        break;
      }
      case 1: {
        const float v = in.Value<float>();
        store.SetFloat(key, v);
        if (!std::isnan(v)) model[key] = v;  // NaN is refused, the old value stays
        break;
      }
      case 2: {
        const std::string v = in.Text();
        store.SetString(key, v);
        model[key] = v;
        break;
      }
      case 3: {
        const auto it = model.find(key);
        const int* want = it == model.end() ? nullptr : std::get_if<int>(&it->second);
        if (store.GetInt(key, -7) != (want ? *want : -7)) std::abort();
        break;
      }
      case 4: {
        const auto it = model.find(key);
        const float* want = it == model.end() ? nullptr : std::get_if<float>(&it->second);
        const float fallback = 0.5f;
        const float got = store.GetFloat(key, fallback);
        if (std::memcmp(&got, want ? want : &fallback, sizeof got) != 0) std::abort();
        break;
      }
      case 5: {
        const auto it = model.find(key);
        const std::string* want = it == model.end() ? nullptr : std::get_if<std::string>(&it->second);
        if (store.GetString(key, "none") != (want ? *want : "none")) std::abort();
        break;
      }
      case 6:
        if (store.HasKey(key) != (model.count(key) > 0)) std::abort();
        break;
    }
  }
  wobble::Logger::ClearCapture();
  return 0;
}
