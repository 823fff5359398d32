#pragma once
// Loading a scene behind a loading screen: the load's progress over 0.9 (the part a load reports before it
// activates), clamped to 0..1, into progress each frame, and as a whole percentage into text when there is
// one.
#include <string>

#include "platform/scene/component.hpp"

namespace wobble {

namespace ui {
class Label;
}

Routine LoadSceneShowingProgress(std::string sceneName, float& progress, Ref<ui::Label> text);

}  // namespace wobble
