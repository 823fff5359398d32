#pragma once
// Bot steering: the kind of round decides how a bot moves. The body contacts hand it targets: the next
// tile to walk to, and the end point once it may head straight for the finish.
#include "core/catalogue.hpp"
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class HaxPlatform;
class SquareTile;

class EnemyController : public Component {
 public:
  MovementType _MovementType = MovementType::DoorDash;
  Ref<HaxPlatform> _NextHaxPlatform;
  Ref<SquareTile> _NextSquareTilePlatform;
  Vec3 _NextPoint{0};
  bool _MoveToEnd = false;
  bool IsFootBallAligned = false;

  // A first tile to walk to among the ten start candidates that still stand and are untriggered.
  void GetFirstNextSquareTile();
  // Football: choose the next run-up point (the centre of the pitch when isCenterAlign).
  void SetAlignPos(bool isCenterAlign);
};

}  // namespace wobble
