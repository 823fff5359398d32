#pragma once
// A picture the world pass draws instead of the screen: a single-sampled RGBA colour texture with its own
// depth buffer. Every enabled camera whose targetTexture it is draws into it before the screen's world, so
// the UI (ui::RawImage) reads this frame's picture. Several small views can share one target as an atlas,
// each its own corner of the world. Headless it holds nothing and nothing is drawn.
#include <cstdint>

namespace wobble {

class RenderTarget {
 public:
  static constexpr int kMaxSize = 4096;

  // Sizes are clamped to 1..kMaxSize pixels.
  RenderTarget(int width, int height);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Whether it holds a picture drawn in the current GL context (what may be sampled).
  bool drawn() const;
  // The colour texture's GL name (0 before the first draw).
  unsigned textureName() const { return gl.color; }

  // The GL side, made by the renderer at the first draw in a context.
  struct Gl {
    unsigned fbo = 0, color = 0, depth = 0;
    uint64_t contextId = 0;
    bool drawn = false;
  } gl;

 private:
  int width_, height_;
};

}  // namespace wobble
