#pragma once
// Template field readers for the UI's own value types. Include only in .cpp files (after fields.hpp).
#include "platform/scene/fields.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble {

// "Sheet:3", "Sheet:name", {"sheet": "Sheet", "index": 3}, or null / "" for none.
template <>
struct FieldCodec<ui::SpriteRef> {
  static bool Read(ui::SpriteRef& out, const nlohmann::json& j, FieldReadContext&, std::string& err) {
    out = {};
    if (j.is_null()) return true;
    if (j.is_object()) {
      auto sheet = j.find("sheet");
      auto index = j.find("index");
      if (sheet == j.end() || !sheet->is_string() || index == j.end() || !index->is_number_integer()) {
        err = "expected {\"sheet\": name, \"index\": number}";
        return false;
      }
      out = {sheet->get<std::string>(), index->get<int>()};
      return true;
    }
    if (!j.is_string()) {
      err = "expected a sprite \"Sheet:index\"";
      return false;
    }
    const std::string s = j.get<std::string>();
    if (s.empty()) return true;
    const size_t colon = s.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == s.size()) {
      err = "expected a sprite \"Sheet:index\" or \"Sheet:name\"";
      return false;
    }
    const std::string sheet = s.substr(0, colon), rest = s.substr(colon + 1);
    if (rest.find_first_not_of("0123456789") == std::string::npos && rest.size() < 9) {
      out = {sheet, std::stoi(rest)};
      return true;
    }
    const int index = ui::SpriteSheets::IndexOf(sheet, rest);
    if (index < 0) {
      err = "no sprite \"" + rest + "\" in sheet \"" + sheet + "\"";
      return false;
    }
    out = {sheet, index};
    return true;
  }
  static constexpr bool kHasRefs = false;
  static void Remap(ui::SpriteRef&, const ObjectRemap&) {}
};

}  // namespace wobble

namespace wobble::ui {

// A template field stored behind a setter: reading it calls the setter with the value read as Stored.
template <class Stored, class C, class V>
FieldInfo SetterField(const char* name, void (C::*setter)(V)) {
  using Setter = void (C::*)(V);
  FieldInfo info;
  info.name = name;
  info.member = new Setter(setter);  // one per registered field, kept for the process
  info.remap = nullptr;
  info.read = [](Component& c, const void* m, const nlohmann::json& j, FieldReadContext& ctx,
                 std::string& err) {
    Stored v{};
    if (!FieldCodec<Stored>::Read(v, j, ctx, err)) return false;
    (static_cast<C&>(c).**static_cast<const Setter*>(m))(v);
    return true;
  };
  return info;
}

}  // namespace wobble::ui
