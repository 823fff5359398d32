/*
 * Decides which material a renderer draws with and keeps the component listed in the
 * RenderRegistry between OnEnable and OnDisable. An assigned material wins over color, whose
 * shared material is cached.
 */
#include "platform/render/mesh_renderer.hpp"

#include "platform/render/render_fields.hpp"
#include "platform/render/render_frame.hpp"

namespace wobble {

// The copy shares what the original draws with; its own copy, if it wants one, it makes itself.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other),
      mesh(other.mesh),
      material(other.material),
      color(other.color),
      castShadows(other.castShadows),
      receiveShadows(other.receiveShadows),
      colorMaterial_(other.colorMaterial_) {}

const Material& MeshRenderer::sharedMaterial() const {
  if (material) return *material;
  // Fetched again only when color no longer matches the cached material.
  if (!colorMaterial_ || !(colorMaterial_->color == color)) colorMaterial_ = Material::ForColor(color);
  return *colorMaterial_;
}

Material& MeshRenderer::OwnMaterial() {
  // The weak own_ tells the copy made here from a material assigned elsewhere. A copied renderer
  // starts with own_ empty, so it clones on its first call.
  if (material && own_.lock() == material) return *material;
  MaterialPtr copy = sharedMaterial().Clone();
  material = copy;
  own_ = copy;
  return *copy;
}

void MeshRenderer::OnEnable() {
  RenderRegistry::EnsureSystems();
  RenderRegistry::Add(RenderRegistry::Renderers(), this);
}

void MeshRenderer::OnDisable() {
  RenderRegistry::Remove(RenderRegistry::Renderers(), this);
}

WOBBLE_REGISTER_COMPONENT(MeshRenderer, WOBBLE_FIELD(mesh), WOBBLE_FIELD(material), WOBBLE_FIELD(color),
                          WOBBLE_FIELD(castShadows), WOBBLE_FIELD(receiveShadows));

}  // namespace wobble
