#pragma once
// The burst of icons that fly into a balance when earnings are collected: the results screen
// uses it for experience and coins, the menu and the shop for their coin rewards. It knows nothing of who
// uses it: enabling it (or AnimateObjects) plays one burst from StartRect to EndRect, and 1.3 s later it
// asks the scene's coin labels, when some are registered, to refresh, and disables itself so that enabling
// it again replays the burst.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

namespace ui {
class RectTransform;
}

// The coin labels of a scene (the main menu's), refreshed when a burst ends.
class CoinLabels {
 public:
  virtual ~CoinLabels() = default;
  virtual void RefreshCoinLabels() = 0;
  // The implementer registers itself while it lives (a destroyed owner reads as absent).
  static void Register(Component* owner, CoinLabels* labels);
  static CoinLabels* Current();
};

class CoinsCollectionAnimation : public Component {
 public:
  static constexpr float kEndDelay = 1.3f;

  Ref<ui::RectTransform> StartRect, EndRect;
  Ref<SceneObject> Coin;                // the icon copied; it may stay hidden itself
  std::vector<Ref<SceneObject>> Coins;  // the copies still flying
  int CashToBeSpawned = 10;
  bool IsXp = false;

  void OnEnable() override;
  void AnimateObjects();
  void EndCoinAnim();

  // Copies that reached EndRect since the component was made.
  int arrived() const { return arrived_; }

 private:
  void Arrive(Ref<SceneObject> copy);
  int arrived_ = 0;
};

}  // namespace wobble
