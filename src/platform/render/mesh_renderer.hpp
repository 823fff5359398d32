#pragma once
// Draws one of the unit primitives with a material, scaled and placed by its transform. Renderers with the
// same mesh and the same kind of material (texture, see-through or not) are drawn together in one instanced
// call; the colour travels per instance, so many colours cost nothing extra.
#include "platform/render/material.hpp"
#include "platform/render/mesh.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(const MeshRenderer& other);

  MeshKind mesh = MeshKind::kBox;
  // Shared with everyone holding it; null draws `color` through the shared material of that colour.
  MaterialPtr material;
  Color color{1, 1, 1, 1};
  // Combined with the material's switches: both must allow it.
  bool castShadows = true;
  bool receiveShadows = true;

  // What it draws with: `material`, or the shared material of `color`.
  const Material& sharedMaterial() const;
  // The renderer's own copy of what it draws with, made on the first call (and again after `material` is
  // replaced by another); change this to change only this renderer.
  Material& OwnMaterial();

  void OnEnable() override;
  void OnDisable() override;

 private:
  mutable MaterialPtr colorMaterial_;  // the shared material of `color`, refreshed when `color` changes
  std::weak_ptr<Material> own_;        // the copy OwnMaterial made, while `material` still holds it
};

}  // namespace wobble
