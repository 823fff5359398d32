#pragma once
// The round's heads-up display: its screens, the counter panels that decide the end of qualification and
// elimination rounds and hand out positions, the grab icon, the head arrow and the pause screen switches.
#include <string>

#include "platform/scene/component.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble {
namespace ui {
class Label;
class Image;
}  // namespace ui

class UIController : public Component {
 public:
  Ref<SceneObject> MenuScreen;      // the countdown
  Ref<SceneObject> GamePlayScreen;  // the in-round HUD, with a canvas group
  Ref<SceneObject> GameWinScreen, GameLoseScreen;
  Ref<SceneObject> PauseScreen;
  Ref<SceneObject> LevelInstructionScreen;
  Ref<SceneObject> NormalLevelSkipScreen, TournamentLevelSkipScreen;
  Ref<SceneObject> QualificationHolder, EliminationHolder, TeamHolder;
  Ref<SceneObject> GrabIcon;
  Ref<ui::Image> HeadArrowIcon;
  Ref<ui::Label> QualificationResultCountText, EliminationResultCountText, TeamResultCountText;
  Ref<ui::Label> LevelInstructionTitleText, LevelInstructionDescriptionText;
  Ref<SceneObject> NormalInstructionPlayBtn;
  Ref<ui::Image> SoundOnOffImage;
  ui::SpriteRef SoundOnSprite, SoundOffSprite;
  Ref<ui::Image> VibrationOnOffImage;
  ui::SpriteRef VibrationOnSprite, VibrationOffSprite;
  Ref<ui::Label> _ClockText;
  // Where the countdown's number shows (3, 2, 1, GO).
  Ref<ui::Label> CountdownText;

  static UIController* Instance() { return instance_.get(); }

  void Awake() override;
  void Start() override;

  void UpdateQualifiedCountText();
  void UpdateEliminatedCountText();
  void UpdateGoalsCountText();
  // The match clock; its panel shows with the first time.
  void ShowClock(const std::string& text);
  void SoundToggle();
  void VibrationToggle();

  static std::string QualifiedText(int count, int seats);
  static std::string EliminatedText(int count, int limit);

 private:
  static inline Ref<UIController> instance_;
};

// The count-in on the countdown screen: 3, 2, 1, GO over the 2.2 s before play, a tick each.
class CountingPanel : public Component {
 public:
  Ref<ui::Label> Number;
  float TickInterval = 0.6f;

  void OnEnable() override;
  void PopSound();

 private:
  Routine Count();
};

}  // namespace wobble
