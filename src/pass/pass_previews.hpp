#pragma once
// The live previews of the pass track's detail panel, drawn in the world behind a window of the canvas:
// the stage stands in front of the camera where the window is and at the depth where its contents fill
// it; a character model turns slowly on it, and a trail's head runs a loop leaving its ribbon.
#include <memory>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class Template;
namespace ui {
class RectTransform;
}

class PassPreviewStage : public Component {
 public:
  Ref<ui::RectTransform> window;  // the canvas rectangle the previews show through
  float worldHeight = 2.8f;       // world units that fill the window's height

  void LateUpdate() override;
  // Puts the stage at the window now (also done after every frame's updates).
  void Place();
};

class PreviewSpin : public Component {
 public:
  float degreesPerSecond = 35;
  void Update() override;
};

// Moves its object around a figure of eight in its parent's plane facing the camera.
class TrailLoop : public Component {
 public:
  float width = 2.0f, height = 1.1f;
  float secondsPerLoop = 2.4f;
  float phase = 0;  // seconds into the loop
  void Update() override;
  void Place();
};

namespace PassPreviews {

// A character model of the template in the given look, posed and idle on its parent, facing the camera;
// null without a template.
SceneObject* Character(const std::shared_ptr<Template>& figure, Transform* parent, int skin);

struct TrailColours {
  Color start{1, 1, 1, 0.9f};
  Color end{1, 1, 1, 0};
};
// The colours of the figure's trails, by trail index.
std::vector<TrailColours> TrailLooks(const std::shared_ptr<Template>& figure);

// A trail preview: a small bright head on a loop carrying a ribbon in the trail's colours.
SceneObject* Trail(Transform* parent, int trail, const TrailColours& look);

}  // namespace PassPreviews
}  // namespace wobble
