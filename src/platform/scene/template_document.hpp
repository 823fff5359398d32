#pragma once
// Object templates: a JSON document describing a tree of objects with components and their fields
// (docs/templates.md), checked on any thread, then built on the main thread into a prototype that is never
// awake and is copied into scenes.
#include <memory>
#include <string>
#include <string_view>

#include "platform/math/math.hpp"

namespace wobble {

class SceneObject;
class Transform;
class Template;

namespace detail {
struct TemplateNode;
}

class TemplateDocument {
 public:
  // A layer written by name ("layer": "Ragdoll") asks this; it returns 0..31, or -1 for an unknown name. It
  // is called on the parsing thread, so it must be safe to call from workers.
  using LayerByName = int (*)(std::string_view name);
  static void SetLayerByName(LayerByName lookup);
  static LayerByName GetLayerByName();

  // Documents larger than this are refused unread (the largest level is well under 1 MiB).
  static constexpr size_t kMaxBytes = 8u << 20;

  // Reads and checks the document without touching engine objects, so it may run on a worker. On failure
  // returns null and sets error to one line naming the file, the object path and the key or field.
  static std::unique_ptr<TemplateDocument> Parse(std::string_view text, std::string_view fileName,
                                                 std::string& error);

  // Main thread only. Makes the prototype tree outside every scene, reads the component fields and resolves
  // the references; on failure deletes whatever it made and returns null with error set as above.
  std::shared_ptr<Template> Build(std::string& error) const;

  const std::string& fileName() const { return fileName_; }
  // The root object's name.
  const std::string& name() const;
  // Objects in the tree, the root included.
  size_t objectCount() const { return objectCount_; }

  ~TemplateDocument();
  TemplateDocument(const TemplateDocument&) = delete;
  TemplateDocument& operator=(const TemplateDocument&) = delete;

 private:
  TemplateDocument();
  std::string fileName_;
  std::unique_ptr<detail::TemplateNode> root_;
  size_t objectCount_ = 0;
};

// A built template: holds the prototype, which stays detached and asleep for as long as the template lives.
// Main thread only, including its destruction.
class Template {
 public:
  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  const std::string& name() const;
  const std::string& fileName() const { return fileName_; }
  const SceneObject& prototype() const { return *root_; }

  // A copy at a world position and rotation (under parent when given); it wakes inside the call when active.
  SceneObject* Instantiate(const Vec3& position, const Quat& rotation, Transform* parent = nullptr) const;
  // A copy keeping the document's own pose: its world pose at the scene root, its local pose under parent.
  SceneObject* Instantiate(Transform* parent = nullptr) const;

 private:
  friend class TemplateDocument;
  Template(std::unique_ptr<SceneObject> root, std::string fileName);
  std::unique_ptr<SceneObject> root_;
  std::string fileName_;
};

}  // namespace wobble
