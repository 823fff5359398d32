/*
 * Appends quads and polygons to shared vertex and index arrays and cuts the indices into batches.
 * A batch is open from batchStart_ to the end of the indices, and UseView closes it when the
 * picture changes. Finish has to follow the last geometry, or its indices belong to no batch.
 */
#include "platform/ui/draw_list.hpp"

#include <algorithm>
#include <cmath>

namespace wobble::ui {
namespace {
uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::lround(Math::Clamp01(v) * 255.0f));
}
}  // namespace

void DrawList::Clear() {
  vertices.clear();
  indices.clear();
  batches.clear();
  graphics = 0;
  batchStart_ = 0;
  view_ = nullptr;
}

UiVertex DrawList::Make(Vec2 p, Vec2 uv, const VertexStyle& s) const {
  UiVertex v;
  v.position = p;
  v.uv = uv;
  v.color[0] = Byte(s.color.r);
  v.color[1] = Byte(s.color.g);
  v.color[2] = Byte(s.color.b);
  v.color[3] = Byte(s.color.a);
  v.outline[0] = Byte(s.outline.r);
  v.outline[1] = Byte(s.outline.g);
  v.outline[2] = Byte(s.outline.b);
  v.outline[3] = Byte(s.outline.a);
  v.clip = s.clip;
  v.params[0] = static_cast<uint8_t>(s.mode);
  // The width is stored as a fraction of 255, so the cap of 0.5 becomes 128.
  v.params[1] = Byte(std::min(s.outlineWidth, 0.5f));
  return v;
}

void DrawList::Quad(const Vec2 pos[4], const Vec2 uv[4], const VertexStyle& style) {
  const auto base = static_cast<uint32_t>(vertices.size());
  for (int i = 0; i < 4; ++i) vertices.push_back(Make(pos[i], uv[i], style));
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

void DrawList::Fan(const std::vector<Vec2>& pos, const std::vector<Vec2>& uv, const VertexStyle& style) {
  if (pos.size() < 3 || uv.size() != pos.size()) return;
  const auto base = static_cast<uint32_t>(vertices.size());
  for (size_t i = 0; i < pos.size(); ++i) vertices.push_back(Make(pos[i], uv[i], style));
  // Four points give the triangles 0, 1, 2 and 0, 2, 3.
  for (uint32_t i = 1; i + 1 < pos.size(); ++i) {
    indices.push_back(base);
    indices.push_back(base + i);
    indices.push_back(base + i + 1);
  }
}

void DrawList::Finish() {
  const auto count = static_cast<uint32_t>(indices.size()) - batchStart_;
  if (count > 0) batches.push_back({batchStart_, count, view_});
  batchStart_ = static_cast<uint32_t>(indices.size());
  view_ = nullptr;
}

void DrawList::UseView(const RenderTarget* target) {
  // A batch without a view yet takes the target as it is, so sprites drawn earlier share a batch
  // with the first picture.
  if (view_ && view_ != target) Finish();
  view_ = target;
}

}  // namespace wobble::ui
