/*
 * Turns template JSON into mesh kinds and materials. Both readers return false and put a message
 * in err when the value does not fit.
 */
#include "platform/render/render_fields.hpp"

namespace wobble {

bool FieldCodec<MeshKind>::Read(MeshKind& out, const nlohmann::json& j, FieldReadContext&, std::string& err) {
  if (j.is_number_integer()) {
    const int v = j.get<int>();
    if (v >= 0 && v < kMeshKindCount) {
      out = static_cast<MeshKind>(v);
      return true;
    }
  } else if (j.is_string() && ParseMeshKind(j.get<std::string>(), out)) {
    return true;
  }
  // Wrong types, numbers out of range and unknown names end here, with out unchanged.
  err = "expected a mesh kind: box, sphere, capsule, cylinder, hexPrism, plane or bean";
  return false;
}

bool FieldCodec<MaterialPtr>::Read(MaterialPtr& out, const nlohmann::json& j, FieldReadContext& ctx,
                                   std::string& err) {
  if (j.is_null()) {
    out = nullptr;
    return true;
  }
  if (j.is_string()) {
    // An unknown name sets out to null as well as failing.
    out = Materials::Find(j.get<std::string>());
    if (!out) err = "no material named \"" + j.get<std::string>() + "\"";
    return out != nullptr;
  }
  if (!j.is_object()) {
    err = "expected a material name or object";
    return false;
  }
  std::string name;
  if (auto it = j.find("name"); it != j.end()) {
    if (!it->is_string()) {
      err = "material name: expected a string";
      return false;
    }
    name = it->get<std::string>();
    // A registered name wins: the other keys of the object are then neither read nor checked.
    if (auto shared = Materials::Find(name)) {
      out = shared;
      return true;
    }
  }
  auto m = std::make_shared<Material>();
  m->name = name;
  for (const auto& [key, value] : j.items()) {
    if (key == "name") continue;
    if (key == "color") {
      if (!FieldCodec<Color>::Read(m->color, value, ctx, err)) return false;
    } else if (key == "texture") {
      if (!value.is_string()) {
        err = "material texture: expected a path";
        return false;
      }
      m->texture = Texture::Load(value.get<std::string>());  // a missing file is logged and drawn plain
    } else if (key == "castShadows" || key == "receiveShadows") {
      if (!value.is_boolean()) {
        err = "material " + key + ": expected true or false";
        return false;
      }
      (key == "castShadows" ? m->castShadows : m->receiveShadows) = value.get<bool>();
    } else {
      err = "material: unknown key \"" + key + "\"";
      return false;
    }
  }
  // Registered only after each key has been read without error, so a half-read material cannot be
  // found by name. An unnamed one is reachable only through out.
  if (!name.empty()) Materials::Register(name, m);
  out = m;
  return true;
}

}  // namespace wobble
