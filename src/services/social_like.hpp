#pragma once
// The reward for following the game's two social pages: each button opens its page and marks it followed;
// the second one completes the reward, character 38, stored with that mark in one transaction so that a
// killed process has both or neither.
#include <functional>

#include "platform/scene/component.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble {

class SocialLike : public Component {
 public:
  static constexpr int kRewardSkin = 38;

  bool isFbRewarded = false;
  bool isInstaRewarded = false;
  Ref<ui::Image> fbRadio, instaRadio;
  ui::SpriteRef radioFillSprite;
  float minWaitTime = 1;
  float maxWaitTime = 20;
  bool isGamePlaying = true;
  // The shop's refresh of its unlock marks, set by the shop while it lives; unset, nothing to refresh.
  std::function<void()> UpdateUnlocksAndSelected;

  void Start() override;

  void UI_OnInstaBtn();
  void UI_OnFbBtn();
  void FalseGameplayBool() { isGamePlaying = false; }

 private:
  void Follow(bool fb);
  void Fill(const Ref<ui::Image>& radio);
};

// The follow entry of the menu: a heart button in the settings column (hidden when neither page is set)
// that opens a panel with the two pages and their marks, the component on the button.
SocialLike* BuildSocialFollow(SceneObject* settingsBar, SceneObject* canvas);

}  // namespace wobble
