#pragma once
// Serialisable fields of component classes, declared once next to each class:
//
//   WOBBLE_REGISTER_COMPONENT(Spinner, WOBBLE_FIELD(speed), WOBBLE_FIELD(pivot));
//
// The template loader reads them from JSON documents; copying an object remaps their object references into
// the copy. Include this only in .cpp files (it brings in the JSON library).
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/math.hpp"
#include "platform/runtime/object.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/component_type.hpp"

namespace wobble {

// Old object -> its copy, for the references of a copied tree.
class ObjectRemap {
 public:
  void Add(const Object* from, Object* to) { map_[from] = to; }
  Object* Find(const Object* from) const {
    auto it = map_.find(from);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

// What a field reader needs from the document being read.
class FieldReadContext {
 public:
  virtual ~FieldReadContext() = default;
  // The object at a path of names from the document root ("" or "." is the root itself).
  virtual SceneObject* FindObject(std::string_view path) = 0;
  // Object references resolve after the whole tree exists; a fix-up returns false with an error message.
  void Defer(std::function<bool(std::string& error)> fixup) { fixups.push_back(std::move(fixup)); }
  std::vector<std::function<bool(std::string& error)>> fixups;
};

struct FieldInfo {
  std::string name;
  bool (*read)(Component&, const void* member, const nlohmann::json&, FieldReadContext&, std::string& error);
  void (*remap)(Component&, const void* member, const ObjectRemap&);  // null for plain values
  const void* member;  // type-erased pointer to member, read back by the typed functions above
  // Every number the field's value holds (each element of a vector or list) must lie in min..max.
  double min = -HUGE_VAL;
  double max = HUGE_VAL;
};

// False with err set when a number in j lies outside the field's declared range.
bool CheckFieldRange(const FieldInfo& field, const nlohmann::json& j, std::string& err);

struct FieldTable {
  std::vector<FieldInfo> fields;
  const FieldInfo* Find(std::string_view name) const {
    for (const auto& f : fields)
      if (f.name == name) return &f;
    return nullptr;
  }
};

// ---- Codecs: how each field type reads from JSON and remaps references.
template <class F, class = void>
struct FieldCodec;

#define WOBBLE_PLAIN_CODEC(TYPE, CHECK)                                                         \
  template <>                                                                                   \
  struct FieldCodec<TYPE> {                                                                     \
    static bool Read(TYPE& out, const nlohmann::json& j, FieldReadContext&, std::string& err) { \
      if (!(CHECK)) {                                                                           \
        err = "expected " #TYPE;                                                                \
        return false;                                                                           \
      }                                                                                         \
      out = j.get<TYPE>();                                                                      \
      return true;                                                                              \
    }                                                                                           \
    static constexpr bool kHasRefs = false;                                                     \
    static void Remap(TYPE&, const ObjectRemap&) {}                                             \
  };
WOBBLE_PLAIN_CODEC(bool, j.is_boolean())
WOBBLE_PLAIN_CODEC(std::string, j.is_string())
#undef WOBBLE_PLAIN_CODEC

// Numbers: an int takes only whole numbers that fit it (2147483648 does not wrap), a float or double only
// finite values that fit it (1e39 is no float).
bool ReadNumber(const nlohmann::json& j, int& out, std::string& err);
bool ReadNumber(const nlohmann::json& j, float& out, std::string& err);
bool ReadNumber(const nlohmann::json& j, double& out, std::string& err);
template <class N>
struct FieldCodec<N, std::enable_if_t<std::is_same_v<N, int> || std::is_floating_point_v<N>>> {
  static bool Read(N& out, const nlohmann::json& j, FieldReadContext&, std::string& err) {
    return ReadNumber(j, out, err);
  }
  static constexpr bool kHasRefs = false;
  static void Remap(N&, const ObjectRemap&) {}
};

// n finite numbers that fit a float.
bool ReadFloats(const nlohmann::json& j, float* out, int n, std::string& err);

// Vec2, Vec3 and Vec4 as arrays of numbers.
template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  static bool Read(glm::vec<N, float, glm::defaultp>& v, const nlohmann::json& j, FieldReadContext&,
                   std::string& e) {
    return ReadFloats(j, &v.x, N, e);
  }
  static constexpr bool kHasRefs = false;
  static void Remap(glm::vec<N, float, glm::defaultp>&, const ObjectRemap&) {}
};
// Written [x, y, z, w]; normalised, a near-zero one gives the identity.
template <>
struct FieldCodec<Quat> {
  static bool Read(Quat& q, const nlohmann::json& j, FieldReadContext&, std::string& e);
  static constexpr bool kHasRefs = false;
  static void Remap(Quat&, const ObjectRemap&) {}
};
// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static bool Read(Color& c, const nlohmann::json& j, FieldReadContext&, std::string& e);
  static constexpr bool kHasRefs = false;
  static void Remap(Color&, const ObjectRemap&) {}
};

// Any int is taken: what a value outside the named ones does is the reader's rule.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Read(E& out, const nlohmann::json& j, FieldReadContext&, std::string& err) {
    int n = 0;
    if (!j.is_number_integer()) {
      err = "expected an enum number";
      return false;
    }
    if (!ReadNumber(j, n, err)) return false;
    out = static_cast<E>(n);
    return true;
  }
  static constexpr bool kHasRefs = false;
  static void Remap(E&, const ObjectRemap&) {}
};

namespace detail {
template <class T>
Object* ObjectAs(SceneObject& o) {
  if constexpr (std::is_same_v<T, SceneObject>)
    return &o;
  else if constexpr (std::is_same_v<T, Transform>)
    return &o.transform();
  else
    return o.GetComponent<T>();
}
}  // namespace detail

// A path of names from the document root; null or "" reads as no object.
template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(Ref<T>& out, const nlohmann::json& j, FieldReadContext& ctx, std::string& err) {
    out = nullptr;
    if (j.is_null()) return true;
    if (!j.is_string()) {
      err = "expected an object path";
      return false;
    }
    std::string path = j.get<std::string>();
    if (path.empty()) return true;
    Ref<T>* target = &out;
    ctx.Defer([target, path, &ctx](std::string& e) {
      SceneObject* o = ctx.FindObject(path);
      if (!o) {
        e = "no object at path \"" + path + "\"";
        return false;
      }
      Object* found = detail::ObjectAs<T>(*o);
      if (!found) {
        e = "object \"" + path + "\" has no component of the referenced type";
        return false;
      }
      *target = static_cast<T*>(found);
      return true;
    });
    return true;
  }
  static constexpr bool kHasRefs = true;
  static void Remap(Ref<T>& r, const ObjectRemap& map) {
    if (Object* to = map.Find(r.get())) r = static_cast<T*>(to);
  }
};

template <class V>
struct FieldCodec<std::vector<V>> {
  static bool Read(std::vector<V>& out, const nlohmann::json& j, FieldReadContext& ctx, std::string& err) {
    if (!j.is_array()) {
      err = "expected an array";
      return false;
    }
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FieldCodec<V>::Read(out[i], j[i], ctx, err)) {
        err = "[" + std::to_string(i) + "]: " + err;
        return false;
      }
    }
    return true;
  }
  static constexpr bool kHasRefs = FieldCodec<V>::kHasRefs;
  static void Remap(std::vector<V>& v, const ObjectRemap& map) {
    for (auto& e : v) FieldCodec<V>::Remap(e, map);
  }
};

// M is the class that declares the member: C itself or one of its bases.
template <class C, class F, class M>
FieldInfo MakeField(const char* name, F M::*member) {
  static_assert(std::is_base_of_v<M, C>, "the field must belong to the registered class or a base");
  FieldInfo info;
  info.name = name;
  // A member pointer cannot travel through void*, so keep a static copy per field.
  auto* stored = new (F M::*)(member);
  info.member = stored;
  info.read = [](Component& c, const void* m, const nlohmann::json& j, FieldReadContext& ctx,
                 std::string& err) {
    auto mp = *static_cast<F M::*const*>(m);
    return FieldCodec<F>::Read(static_cast<C&>(c).*mp, j, ctx, err);
  };
  if constexpr (FieldCodec<F>::kHasRefs) {
    info.remap = [](Component& c, const void* m, const ObjectRemap& map) {
      auto mp = *static_cast<F M::*const*>(m);
      FieldCodec<F>::Remap(static_cast<C&>(c).*mp, map);
    };
  } else {
    info.remap = nullptr;
  }
  return info;
}

namespace detail {
void AddFields(ComponentType& type, std::vector<FieldInfo> fields);
}

inline FieldInfo WithRange(FieldInfo info, double min, double max) {
  info.min = min;
  info.max = max;
  return info;
}

}  // namespace wobble

#define WOBBLE_FIELD(NAME) ::wobble::MakeField<WobbleRegisteredType>(#NAME, &WobbleRegisteredType::NAME)
// A field whose numbers must lie in MIN..MAX; a template holding any other is refused.
#define WOBBLE_FIELD_RANGE(NAME, MIN, MAX) ::wobble::WithRange(WOBBLE_FIELD(NAME), MIN, MAX)

// Registers CLASS under its own name with the listed fields; place it in the class's .cpp, at namespace
// scope.
#define WOBBLE_REGISTER_COMPONENT(CLASS, ...)                                       \
  namespace {                                                                       \
  [[maybe_unused]] const bool wobble_registered_##CLASS = [] {                      \
    using WobbleRegisteredType [[maybe_unused]] = CLASS;                            \
    ::wobble::ComponentType& t = ::wobble::ComponentTypes::Register<CLASS>(#CLASS); \
    ::wobble::detail::AddFields(t, std::vector<::wobble::FieldInfo>{__VA_ARGS__});  \
    return true;                                                                    \
  }();                                                                              \
  }
