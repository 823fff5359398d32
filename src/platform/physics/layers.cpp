/*
 * Keeps the layer name table and the symmetric 32-row collision matrix, both shared by the whole
 * process. SetLayerTable fills the table and rebuilds the matrix from its ignored pairs;
 * IgnoreLayerCollision then changes single pairs, and ResetLayerCollisionMatrix undoes those
 * changes. The physics world, if there is one, hears of changes through RefilterAll.
 */
#include "platform/physics/layers.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/physics/world.hpp"
#include "platform/scene/template_document.hpp"

namespace wobble {
namespace {

bool Valid(int layer) {
  return layer >= 0 && layer < 32;
}

struct Table {
  std::vector<std::pair<int, std::string>> names;
  std::vector<std::pair<int, int>> ignoredPairs;
};

Table& T() {
  static Table t;
  return t;
}

std::array<uint32_t, 32> DefaultMatrix() {
  std::array<uint32_t, 32> rows;
  rows.fill(0xffffffffu);
  // Both rows change together, which keeps the matrix symmetric: the pair (3, 5) clears bit 5 of
  // row 3 and bit 3 of row 5.
  for (auto [a, b] : T().ignoredPairs) {
    if (!Valid(a) || !Valid(b)) continue;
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

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  for (const auto& [layer, n] : T().names)
    if (n == name) return layer;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  for (const auto& [l, n] : T().names)
    if (l == layer) return n;
  return {};
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  // Layers 2 and 5 give 4 | 32 = 36.
  for (std::string_view name : names)
    if (const int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
  return static_cast<int>(mask);
}

namespace Physics {

void SetLayerTable(std::span<const LayerName> names, std::span<const std::pair<int, int>> ignoredPairs) {
  Table& t = T();
  t.names.clear();
  for (const LayerName& n : names) t.names.emplace_back(n.layer, std::string(n.name));
  t.ignoredPairs.assign(ignoredPairs.begin(), ignoredPairs.end());
  // Must come last, since the reset rebuilds the matrix from the pairs just stored.
  ResetLayerCollisionMatrix();
}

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
  // Row a alone tells whether anything changed, as row b mirrors it; an unchanged pair spares the
  // world a refilter.
  if (rows[a] != before)
    if (auto* world = physics_detail::World::IfExists()) world->RefilterAll();
}

bool GetIgnoreLayerCollision(int a, int b) {
  // An invalid layer counts as not ignored here, yet LayerCollisionMask gives it no bits.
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
