#pragma once
// The keyed loader: a template key names the document assets/templates/<key>.json. Loading reads and checks
// the document on a worker and builds it on the main thread; completions always arrive in a later frame,
// inside the frame's main-thread pump. Loaded templates are kept by key.
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/scene/template_document.hpp"

namespace wobble {

class Templates {
 public:
  // Receives the template, or null for "no template" (the reason is already logged in one line).
  using Callback = std::function<void(std::shared_ptr<Template>)>;

  // Main thread. Never calls back inside the call, even for a cached key or a bad one. Loads of one key
  // that overlap share one read. An App starting or ending empties the cache and drops callbacks still on
  // their way, since whoever asked went with the old scene.
  static void LoadTemplateAsync(std::string_view key, Callback callback);
  // Main thread, at once (tools and benchmarks); uses and fills the same cache.
  static std::shared_ptr<Template> LoadNow(std::string_view key);

  // A key is a name: not empty, no path separator, no "..", no control characters.
  static bool IsValidKey(std::string_view key);
  static std::filesystem::path DocumentPath(std::string_view key);
  // True while a read of the key is on its way (its callbacks have not been delivered yet).
  static bool IsLoading(std::string_view key);
  // The cached template of a key, or null.
  static std::shared_ptr<Template> Cached(std::string_view key);
  static void ClearCache();
  // Forgets the cached templates nobody else holds (the next load reads them again); returns how many.
  static int DropUnused();
};

}  // namespace wobble
