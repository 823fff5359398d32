#pragma once
// The name tag every character carries: its roster record, the flag-and-name text above it, the position
// label and the character bodies by index.
#include <vector>

#include "core/level_manager.hpp"
#include "platform/scene/component.hpp"

namespace wobble {
namespace ui {
class WorldLabel;
}

class IdCard : public Component {
 public:
  PlayerInfoRef _info;
  Ref<ui::WorldLabel> _NameText;
  Ref<ui::WorldLabel> _PositionText;
  std::vector<Ref<SceneObject>> Skins;  // exactly one is active
};

// "<sprite=...> name" as the tags show it; the name is escaped so it can never inject markup.
std::string NameTagText(const PlayerInfo& info);

}  // namespace wobble
