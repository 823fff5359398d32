#include "platform/physics/layers.hpp"

#include <array>
#include <cstdint>

#include "platform/physics/world.hpp"
#include "platform/scene/template_document.hpp"

namespace wobble {
namespace {

struct NamedLayer {
  int layer;
  std::string_view name;
};

// Every named layer of the game. Unnamed numbers are free.
constexpr NamedLayer kNames[] = {
    {0, "Default"},
    {1, "TransparentFX"},
    {2, "Ignore Raycast"},
    {4, "Water"},
    {5, "UI"},
    {Layers::kBot, "Bot"},
    {Layers::kPlayer, "Player_1"},
    {Layers::kRagdoll, "Ragdoll"},
    {Layers::kGround, "Ground"},
    {Layers::kPandulum, "Pandulum"},
    {Layers::kPartyBlocks, "PartyBlocks"},
    {Layers::kObstacles, "Obstacles"},
    {Layers::kDullHit, "DullHit"},
    {Layers::kDrowned, "Drowned"},
    {Layers::kMenuCharacter, "MenuCharacter"},
};

// Pairs of layers that pass through each other. Drowned characters sink through the floors and the other
// characters; everything else collides.
constexpr std::pair<int, int> kIgnoredPairs[] = {
    {Layers::kDrowned, Layers::kGround},
    {Layers::kDrowned, Layers::kBot},
    {Layers::kDrowned, Layers::kPlayer},
    {Layers::kDrowned, Layers::kRagdoll},
};

std::array<uint32_t, 32> DefaultMatrix() {
  std::array<uint32_t, 32> rows;
  rows.fill(0xffffffffu);
  for (auto [a, b] : kIgnoredPairs) {
    rows[a] &= ~(1u << b);
    rows[b] &= ~(1u << a);
  }
  return rows;
}

std::array<uint32_t, 32>& Matrix() {
  static std::array<uint32_t, 32> rows = DefaultMatrix();
  return rows;
}

int LookUpForTemplates(std::string_view name) {
  return LayerMask::NameToLayer(name);
}

// Templates may write layers by name from the start.
[[maybe_unused]] const bool gTemplateLookup = [] {
  TemplateDocument::SetLayerByName(&LookUpForTemplates);
  return true;
}();

bool Valid(int layer) {
  return layer >= 0 && layer < 32;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  for (const auto& n : kNames)
    if (n.name == name) return n.layer;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  for (const auto& n : kNames)
    if (n.layer == layer) return std::string(n.name);
  return {};
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view name : names)
    if (const int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
  return static_cast<int>(mask);
}

namespace Physics {

void IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!Valid(a) || !Valid(b)) return;
  auto& rows = Matrix();
  const uint32_t before = rows[a];
  if (ignore) {
    rows[a] &= ~(1u << b);
    rows[b] &= ~(1u << a);
  } else {
    rows[a] |= 1u << b;
    rows[b] |= 1u << a;
  }
  if (rows[a] != before)
    if (auto* world = physics_detail::World::IfExists()) world->RefilterAll();
}

bool GetIgnoreLayerCollision(int a, int b) {
  if (!Valid(a) || !Valid(b)) return false;
  return (Matrix()[a] & (1u << b)) == 0;
}

int LayerCollisionMask(int layer) {
  return Valid(layer) ? static_cast<int>(Matrix()[layer]) : 0;
}

void ResetLayerCollisionMatrix() {
  Matrix() = DefaultMatrix();
  if (auto* world = physics_detail::World::IfExists()) world->RefilterAll();
}

}  // namespace Physics
}  // namespace wobble
