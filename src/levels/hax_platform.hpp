#pragma once
// One hexagon tile of the vanishing-floor round: a character landing on it starts it shaking, and after a
// short delay it loses its collider and fades away. It also picks the next tile a bot should walk to.
// Tiles are authored with local Euler angles (-90, 0, 90): their up axis then lies flat, which is what the
// neighbour rays turn about.
#include <vector>

#include "characters/contact_hooks.hpp"
#include "levels/round_mechanics.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class AudioSource;
class MeshRenderer;

class HaxPlatform : public Component, public RoundMechanics, public FootSurface {
 public:
  std::vector<Ref<HaxPlatform>> NeighbouringHaxes;
  Ref<MeshRenderer> _Renderer;  // the tile's look; its own renderer, or the first below it, when not set
  MaterialPtr WhiteMat;
  bool _IsTriggered = false;
  bool CanStartTriggering = false;  // landings count only once the round has started the tiles
  bool IsFirstPlatform = false;     // vanishes by itself when play starts

  // A landing starts the vanish (sooner under a balanced character) and hands a bot its next tile.
  void FootLanded(VelkController& v, FeetContact& foot, BotHearing* bot) override;
  // The round controller arms every tile when play starts; the feet already standing on it then count as
  // landings, or a character that never moves would never drop.
  void StartTriggering();
  void StartRoundMechanics() override { StartTriggering(); }
  // Vanish after startDelay, with the round's countdown sound.
  void PatformDisappearTrigger(float startDelay);
  // Vanish after startDelay, with the countdown sound through the landing character's source.
  void PatformDisappearTrigger(AudioSource* source, float startDelay);
  // A neighbour for a bot to walk to; the better the roster's difficulty, the likelier a tile still standing.
  HaxPlatform* GetNextPlatform();
  // Six horizontal rays, one per 60 degrees, each adding the first tile it meets on the ground layer.
  void DiscoverNeighbours();
  // The tiles those six rays meet first, each ray tried up to shortReach before it goes on unbounded.
  std::vector<HaxPlatform*> FindNeighbours(float shortReach) const;
  // Past the tiles next to this one in the authored layout (centres about 3.1 apart).
  static constexpr float kNeighbourReach = 4.0f;

  // The first discovery waits for the first frame: by then every tile of the copied level is in the world.
  void Start() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnCollisionExit(const Collision& c) override;

 private:
  void Vanish(AudioSource* source, float startDelay);
  bool discovered_ = false;
  std::vector<Ref<FeetContact>> feetOn_;  // the feet touching the tile now
};

}  // namespace wobble
