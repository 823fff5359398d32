#pragma once
// One hexagon tile of the vanishing-floor round: a character landing on it starts it shaking, and after a
// short delay it loses its collider and fades away. It also picks the next tile a bot should walk to.
#include <vector>

#include "platform/render/material.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class AudioSource;

class HaxPlatform : public Component {
 public:
  std::vector<Ref<HaxPlatform>> NeighbouringHaxes;
  MaterialPtr WhiteMat;
  bool _IsTriggered = false;
  bool CanStartTriggering = false;  // landings count only once the round has started the tiles

  // Vanish after startDelay, with the countdown sound through the landing character's source.
  void PatformDisappearTrigger(AudioSource* source, float startDelay);
  // A neighbour for a bot to walk to; the better the roster's difficulty, the likelier a tile still standing.
  HaxPlatform* GetNextPlatform();
};

}  // namespace wobble
