/*
 * Loads textures and hands out shared materials through three process-wide tables. Textures by
 * path and materials by colour are held weakly, so they live only as long as someone uses them,
 * while named materials are owned by their table.
 */
#include "platform/render/material.hpp"

#include <stb/stb_image.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/render/gl_backend.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"

namespace wobble {
namespace {

// Guards all three tables and is not recursive, so a function holding it must not call another
// that locks it.
std::mutex gCacheMutex;

std::unordered_map<std::string, std::weak_ptr<Texture>>& TextureCache() {
  static std::unordered_map<std::string, std::weak_ptr<Texture>> cache;
  return cache;
}

using ColorKey = std::tuple<float, float, float, float>;
std::map<ColorKey, std::weak_ptr<Material>>& ColorCache() {
  static std::map<ColorKey, std::weak_ptr<Material>> cache;
  return cache;
}

std::unordered_map<std::string, MaterialPtr>& Named() {
  static std::unordered_map<std::string, MaterialPtr> named;
  return named;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
  // Negative sizes count as 0. A 2 x 2 image wants 16 bytes: missing ones are filled with 255 and
  // extra ones are cut.
  const size_t wanted =
      static_cast<size_t>(std::max(0, width_)) * static_cast<size_t>(std::max(0, height_)) * 4;
  if (pixels_.size() != wanted) pixels_.resize(wanted, 255);
}

Texture::~Texture() {
  if (glName) GlBackend::ReleaseTexture(glName, glContextId);
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
  // Held through the decoding too, so two threads asking for one path do not both read the file.
  std::lock_guard lock(gCacheMutex);
  auto& cache = TextureCache();
  if (auto it = cache.find(path); it != cache.end())
    if (auto t = it->second.lock()) return t;

  const std::filesystem::path p(path);
  const std::filesystem::path file = p.is_absolute() ? p : Paths::AssetsDir() / p;
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    Logger::Info("texture " + path + " not loaded: " + (why ? why : "unreadable"));
    return nullptr;
  }
  // Rows come top first; GL wants the bottom row first.
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  const size_t row = static_cast<size_t>(w) * 4;
  // With three rows, file row 0 is copied to row 2 and row 2 to row 0.
  for (int y = 0; y < h; ++y) std::memcpy(&pixels[(h - 1 - y) * row], data + y * row, row);
  stbi_image_free(data);
  auto t = std::make_shared<Texture>(w, h, std::move(pixels));
  t->path_ = path;
  cache[path] = t;
  return t;
}

// The copy has its own colour and switches but still shares the texture.
MaterialPtr Material::Clone() const {
  auto copy = std::make_shared<Material>(*this);
  copy->name = name + " (Instance)";
  return copy;
}

MaterialPtr Material::ForColor(const Color& color) {
  std::lock_guard lock(gCacheMutex);
  auto& cache = ColorCache();
  const ColorKey key{color.r, color.g, color.b, color.a};
  // Colours match only when all four floats are equal. An expired entry is replaced below.
  if (auto it = cache.find(key); it != cache.end())
    if (auto m = it->second.lock()) return m;
  auto m = std::make_shared<Material>(color, "Color");
  cache[key] = m;
  return m;
}

namespace Materials {
void Register(const std::string& name, MaterialPtr material) {
  std::lock_guard lock(gCacheMutex);
  // Fills in only an empty name; registering a name again replaces the earlier material.
  if (material && material->name.empty()) material->name = name;
  Named()[name] = std::move(material);
}

MaterialPtr Find(std::string_view name) {
  std::lock_guard lock(gCacheMutex);
  auto it = Named().find(std::string(name));
  return it == Named().end() ? nullptr : it->second;
}
}  // namespace Materials

}  // namespace wobble
