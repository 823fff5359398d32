#pragma once
// The UI's geometry for one frame: triangles in screen pixels over the one atlas, each vertex carrying
// its colour, its clip rectangle and how to read the atlas (sprite colour or glyph distance field), so a
// whole UI goes out in one draw call.
#include <cstdint>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/ui/rect_transform.hpp"

namespace wobble {
class RenderTarget;
}

namespace wobble::ui {

// View: the colour of the batch's render target instead of the atlas (premultiplied as sprites are).
enum class VertexMode : uint8_t { Sprite = 0, Glyph = 1, View = 2 };

struct UiVertex {
  Vec2 position{0};  // screen pixels, origin bottom-left
  Vec2 uv{0};
  uint8_t color[4] = {255, 255, 255, 255};  // straight alpha
  uint8_t outline[4] = {0, 0, 0, 0};        // glyph outline colour
  Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};      // min x, min y, max x, max y in screen pixels
  uint8_t params[4] = {0, 0, 0, 0};         // mode, outline width in distance-field units, 0, 0
};

struct DrawBatch {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  const RenderTarget* view = nullptr;  // what its View vertices read
};

struct VertexStyle {
  Color color;
  Color outline{0, 0, 0, 0};
  float outlineWidth = 0;  // 0..0.5 of the distance field range
  VertexMode mode = VertexMode::Sprite;
  Vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
};

class DrawList {
 public:
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawBatch> batches;
  int graphics = 0;  // elements that added geometry

  void Clear();
  // Corners in order bottom-left, top-left, top-right, bottom-right.
  void Quad(const Vec2 pos[4], const Vec2 uv[4], const VertexStyle& style);
  // A convex polygon as a fan around its first point.
  void Fan(const std::vector<Vec2>& pos, const std::vector<Vec2>& uv, const VertexStyle& style);
  // Closes the open batch; the renderer draws one call per batch.
  void Finish();
  // The render target the open batch's View vertices read; another one than the batch has closes it first,
  // so one picture costs nothing and each further picture one call.
  void UseView(const RenderTarget* target);

 private:
  UiVertex Make(Vec2 p, Vec2 uv, const VertexStyle& style) const;
  uint32_t batchStart_ = 0;
  const RenderTarget* view_ = nullptr;
};

}  // namespace wobble::ui
