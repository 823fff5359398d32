#pragma once
// The game's icons (white, to be tinted, with a soft shadow), the coin and crown, the neutral flag and the
// plain shapes panels and buttons are cut from.
#include <string>
#include <vector>

#include "raster.hpp"

namespace sprites {

struct Sprite {
  std::string name;
  Image image;
  float border[4] = {0, 0, 0, 0};  // nine-slice: left, bottom, right, top
};

std::vector<Sprite> Icons(int size);
Sprite Coin(int size);
Sprite Crown(int width, int height);
Sprite DefaultFlag(int width, int height);
std::vector<Sprite> Shapes();

}  // namespace sprites
