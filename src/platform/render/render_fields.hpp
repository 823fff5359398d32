#pragma once
// Template field readers for render types, for components that author a mesh kind or a material. Include
// only from .cpp files, like fields.hpp.
//
//   "mesh": "capsule"                                    (or its number)
//   "material": "WhiteMat"                               a material registered by name
//   "material": {"name": "WhiteMat", "color": "#ffffff", "texture": "sprites/tile.png",
//                "castShadows": true, "receiveShadows": true}
// A named material object that is already registered is shared, not made again; an unnamed one is made
// once per template and shared by its copies.
#include <memory>
#include <string>

#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

template <>
struct FieldCodec<MeshKind> {
  static bool Read(MeshKind& out, const nlohmann::json& j, FieldReadContext&, std::string& err);
  static constexpr bool kHasRefs = false;
  static void Remap(MeshKind&, const ObjectRemap&) {}
};

template <>
struct FieldCodec<MaterialPtr> {
  static bool Read(MaterialPtr& out, const nlohmann::json& j, FieldReadContext& ctx, std::string& err);
  static constexpr bool kHasRefs = false;
  static void Remap(MaterialPtr&, const ObjectRemap&) {}
};

}  // namespace wobble
