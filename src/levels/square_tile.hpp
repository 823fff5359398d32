#pragma once
// One square tile of the hidden-path round: a path tile shows itself white when stepped on and stays; a fake
// one drops the character through at once and fades away. It also picks the next tile a bot should walk to.
#include <vector>

#include "characters/contact_hooks.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class AudioSource;
class MeshRenderer;

class SquareTile : public Component, public FootSurface {
 public:
  std::vector<Ref<SquareTile>> NeighbouringTiles;  // to the right, ahead and to the left
  Ref<MeshRenderer> _Renderer;  // the tile's look; its own renderer, or the first below it, when not set
  MaterialPtr WhiteMat, FadeWhiteMat;
  bool _IsInPath = false;
  bool _IsTriggered = false;
  bool CanStartTriggering = true;

  void PatformDisappearTrigger(AudioSource* source);
  // A landing reveals or drops the tile; a bot on its way hears of its next tile, or on the last row of the
  // finish ahead.
  void FootLanded(VelkController& v, FeetContact& foot, BotHearing* bot) override;
  // Whether it shows white: a path tile somebody has stepped on, which anybody watching can see.
  bool IsRevealed() const { return revealed_; }
  // The next tile for a bot that came from lastTile (null for none): a skilled bot keeps to the hidden
  // path, the others take any neighbour that is not behind.
  SquareTile* GetNextPlatform(SquareTile* lastTile);
  // Rays along world +x, +z and -x, each adding the first tile it meets on the ground layer.
  void SetNeighbouringTiles();

  // The first look for neighbours waits for the first frame, when every tile of the copied level is in the
  // world; a second one a second later restores the lists the path building pruned.
  void Start() override;

 private:
  MeshRenderer* renderer();

  bool revealed_ = false;
};

}  // namespace wobble
