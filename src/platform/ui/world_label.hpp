#pragma once
// A label above something in the world (a character's name tag): its anchor is projected through the
// camera every frame and the text drawn on the screen there, so it always faces the camera. Nearer
// labels draw bigger, within limits; labels behind the camera are hidden. Drawn under every canvas.
#include <functional>
#include <optional>
#include <string>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/draw_list.hpp"
#include "platform/ui/text_layout.hpp"

namespace wobble::ui {

class WorldLabel : public Component {
 public:
  std::string text;
  float fontSize = 30;  // canvas units (reference resolution) at the reference distance
  Color color{1, 1, 1, 1};
  bool bold = true;
  bool richText = true;
  float maxWidth = 0;  // canvas units; 0 keeps every line whole
  float outlineWidth = 3;
  Color outlineColor{0.1f, 0.1f, 0.15f, 0.9f};
  Vec3 worldOffset{0, 0, 0};     // from the object's position
  float referenceDistance = 10;  // metres at which the label has its font size
  float minScale = 0.5f, maxScale = 1.4f;
  Vec2 screenOffset{0, 0};  // canvas units, after projection

  // World point to screen pixels (origin bottom-left) and distance in front of the camera; nullopt when
  // it cannot be seen. Without one the main camera projects (no camera: no labels).
  using Projection = std::function<std::optional<Vec3>(const Vec3& world)>;
  static void SetProjection(Projection projection);
  static bool hasProjection();

  void OnEnable() override;
  void OnDisable() override;

  Vec3 anchor() const;
  // Where the label's anchor lands on screen (x, y, distance), or nullopt when hidden.
  std::optional<Vec3> Project() const;
  // Pixels per canvas unit for this label now (UI scale times the distance factor).
  float ScaleAt(float distance) const;
  // The text laid out in canvas units around the anchor (bottom centre at the origin).
  const TextLayout& layout();

  // Every enabled world label, farthest first.
  static void PopulateAll(DrawList& list);

 private:
  struct Key {
    std::string text;
    float fontSize = 0, maxWidth = 0;
    bool bold = false, rich = false;
    Color color;
    bool operator==(const Key&) const = default;
  };
  Key key_;
  bool cached_ = false;
  TextLayout layout_;
};

}  // namespace wobble::ui
