#pragma once
// What the engine knows about each component class: how to make and copy one, which per-frame methods it
// overrides, and (when registered) its name and serialisable fields for templates.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace wobble {

class Component;
struct FieldTable;

enum CallbackBits : uint8_t { kCallFixedUpdate = 1, kCallUpdate = 2, kCallLateUpdate = 4 };

struct ComponentType {
  std::string name;
  const std::type_info* typeInfo = nullptr;
  Component* (*create)() = nullptr;
  Component* (*clone)(const Component&) = nullptr;  // null when the class cannot be copied
  bool (*isInstance)(const Component&) = nullptr;
  uint8_t callbacks = 0;
  FieldTable* fields = nullptr;  // filled by the field registration, if any

  template <class T>
  static ComponentType* Make();
};

namespace detail {
// True when T (or a base between it and Component) declares its own version of the method. A private
// override cannot be named from here, which also means it was redeclared.
#define WOBBLE_OVERRIDES(METHOD)                                           \
  template <class T>                                                       \
  constexpr bool Overrides##METHOD() {                                     \
    if constexpr (requires { &T::METHOD; })                                \
      return !std::is_same_v<decltype(&T::METHOD), void (Component::*)()>; \
    else                                                                   \
      return true;                                                         \
  }
WOBBLE_OVERRIDES(FixedUpdate)
WOBBLE_OVERRIDES(Update)
WOBBLE_OVERRIDES(LateUpdate)
#undef WOBBLE_OVERRIDES

void RegisterComponentType(ComponentType* type);
}  // namespace detail

template <class T>
ComponentType* ComponentType::Make() {
  auto* t = new ComponentType();
  t->name = typeid(T).name();
  t->typeInfo = &typeid(T);
  if constexpr (std::is_default_constructible_v<T>) t->create = []() -> Component* { return new T(); };
  if constexpr (std::is_copy_constructible_v<T>)
    t->clone = [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
  t->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  t->callbacks = (detail::OverridesFixedUpdate<T>() ? kCallFixedUpdate : 0) |
                 (detail::OverridesUpdate<T>() ? kCallUpdate : 0) |
                 (detail::OverridesLateUpdate<T>() ? kCallLateUpdate : 0);
  return t;
}

// One descriptor per class, made on first use.
template <class T>
ComponentType& TypeOf() {
  static ComponentType* type = ComponentType::Make<T>();
  return *type;
}

namespace ComponentTypes {
// Registered (named) component classes, for templates.
const ComponentType* Find(std::string_view name);
// Gives the class its template name; called by the field registration.
template <class T>
ComponentType& Register(std::string_view name) {
  ComponentType& t = TypeOf<T>();
  t.name = std::string(name);
  detail::RegisterComponentType(&t);
  return t;
}
}  // namespace ComponentTypes

}  // namespace wobble
