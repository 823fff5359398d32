#pragma once
// Materials are shared objects: every renderer that holds the same material draws with its current colour,
// so changing a shared material changes all of them. A renderer that must change only itself (a fading
// tile) asks for its own copy (MeshRenderer::OwnMaterial).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math.hpp"

namespace wobble {

// RGBA8 pixels, bottom row first (the way GL samples them).
class Texture {
 public:
  Texture(int width, int height, std::vector<uint8_t> rgba);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // A PNG (or anything stb_image reads) under the assets folder, or an absolute path; cached by path while
  // someone holds it. Null, with one log line, when it cannot be read.
  static std::shared_ptr<Texture> Load(const std::string& path);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  const std::string& path() const { return path_; }

  // The GL side, made by the renderer when it first draws with the texture in a window.
  unsigned glName = 0;
  uint64_t glContextId = 0;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
  std::string path_;
};

class Material;
using MaterialPtr = std::shared_ptr<Material>;

class Material {
 public:
  Material() = default;
  explicit Material(const Color& color, std::string name = {}) : name(std::move(name)), color(color) {}

  std::string name;
  // Alpha below 1 draws see-through (blended, sorted back to front); it stops casting a shadow below 0.5.
  Color color;
  // Multiplies the colour; null draws the plain colour.
  std::shared_ptr<Texture> texture;
  // Combined with the renderer's own switches: both must allow it.
  bool castShadows = true;
  bool receiveShadows = true;

  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  bool transparent() const { return color.a < 0.999f; }

  // A copy of its own, named "<name> (Instance)".
  MaterialPtr Clone() const;

  // The shared plain material of a colour (renderers authored with a colour and no material use it).
  static MaterialPtr ForColor(const Color& color);
};

// Materials by name, shared across templates ("WhiteMat", "BlueMat", ...).
namespace Materials {
void Register(const std::string& name, MaterialPtr material);
MaterialPtr Find(std::string_view name);
}  // namespace Materials

}  // namespace wobble
