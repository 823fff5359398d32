#pragma once
// The seven-day reward calendar, a panel over the main menu. Days are claimed once each, in order, the next
// one 20 hours after the previous claim; after the seventh the calendar is done for good. The panel is made
// from its template ("DailyRewardPanel") by the menu's gift button, or on menu entry while a reward waits,
// and destroys itself when closed.
//
// The time of the last claim is kept as ISO 8601 local time with its offset, so a change of time zone or
// daylight saving between two claims changes nothing; a stored value that cannot be read counts as 20 hours
// ago and is replaced at the next claim. Every reading of the time goes through Clock (wall_clock.hpp).
#include <functional>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

namespace ui {
class Button;
class Label;
}  // namespace ui

struct DailyRewardDayData {
  Ref<ui::Button> dayBtn;
  Ref<SceneObject> tickMark, backShine, frontStar, frontOutline, blackScreen;
};

class DailyRewardSystem : public Component,
                          public SceneSingleton<DailyRewardSystem, InstancePolicy::LastWins> {
 public:
  static constexpr const char* kTemplateKey = "DailyRewardPanel";
  static constexpr int kDays = 7;
  static constexpr double kHoursBetweenClaims = 20;

  static DailyRewardSystem* Instance() { return SceneSingleton::Instance(); }

  std::vector<DailyRewardDayData> dailyRewardDays;
  Ref<SceneObject> bubblePop;
  Ref<SceneObject> closeBtn;
  std::vector<Ref<SceneObject>> objToRotate;
  float rotateSpeed = -250;
  int currRewardDay = 1;
  // Ours: the bubble's label.
  Ref<ui::Label> bubbleText;

  // A day 2..7 may be claimed now. An absent claim time is stored as now first, so the very first call of an
  // install answers false (day 1 is claimable at once all the same).
  static bool IsDailyRewardAvailable();
  // Hours since the stored claim time on the current clock: negative when the clock is behind it, 20 for a
  // stored value that cannot be read; absent reads as now (without storing it).
  static double HoursSinceLastClaim();

  void UI_OnRewardBtn(int dayNum);
  void UI_OnCloseBtn();

  // Ours: the shop's refresh after a character or trail is granted (empty until the shop hooks in).
  static inline std::function<void()> OnItemsGranted;
  // Ours, for tools: true while a day is waiting for its tap (the current one, with 20 hours gone or day 1).
  bool ClaimOffered() const;
  // Ours, for tests: after a grant's writes, before they are committed (a kill there loses them all).
  static inline std::function<void()> BeforeClaimCommit;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  struct ScaleChange {
    Ref<SceneObject> target;
    Vec3 from{0}, to{1};
    float t = 0;
    bool hideAtEnd = false;
  };
  bool GiveReward(int dayNum);
  void LayoutPanel();
  void ChangeScale(const Ref<SceneObject>& o, Vec3 to, bool hideAtEnd);
  std::vector<ScaleChange> scaling_;
  Ref<SceneObject> outlineToShow_;
  float outlineDelay_ = -1;
  bool wired_ = false;
};

// Makes the panel from its template (a later frame) unless one is up or on its way; null callback is fine.
void OpenDailyRewardPanel(std::function<void(DailyRewardSystem*)> opened = {});
// The menu's wiring: its gift button opens the panel, and each menu entry outside a tournament opens it while
// a reward waits and the player has not closed it in this run.
class MainMenuController;
void HookDailyReward(MainMenuController& menu);

}  // namespace wobble
