#include "daily/daily_reward_system.hpp"

#include <chrono>
#include <string>

#include "core/prefs_keys.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/runtime/wall_clock.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/services/analytics.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "services/internet_check.hpp"
#include "services/mobile_notification_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

// A day's record in a template: {"dayBtn": "Days/Day1", "tickMark": "...", ...}, each a path like any
// reference field; a name left out is no object.
template <>
struct FieldCodec<DailyRewardDayData> {
  template <class F>
  static bool Each(DailyRewardDayData& d, F&& f) {
    return f("dayBtn", d.dayBtn) && f("tickMark", d.tickMark) && f("backShine", d.backShine) &&
           f("frontStar", d.frontStar) && f("frontOutline", d.frontOutline) &&
           f("blackScreen", d.blackScreen);
  }
  static bool Read(DailyRewardDayData& out, const nlohmann::json& j, FieldReadContext& ctx,
                   std::string& err) {
    if (!j.is_object()) {
      err = "expected an object of day parts";
      return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      Each(out, [&](const char* name, auto&) { return known = known || it.key() == name, true; });
      if (!known) {
        err = it.key() + ": unknown day part";
        return false;
      }
    }
    return Each(out, [&](const char* name, auto& ref) {
      using R = std::decay_t<decltype(ref)>;
      const auto v = j.find(name);
      if (v == j.end()) return true;
      if (FieldCodec<R>::Read(ref, *v, ctx, err)) return true;
      err = std::string(name) + ": " + err;
      return false;
    });
  }
  static constexpr bool kHasRefs = true;
  static void Remap(DailyRewardDayData& d, const ObjectRemap& map) {
    Each(d, [&](const char*, auto& ref) {
      FieldCodec<std::decay_t<decltype(ref)>>::Remap(ref, map);
      return true;
    });
  }
};

namespace {

using std::chrono::duration;

constexpr float kScaleStep = 0.1f;     // ten frames of change
constexpr float kOutlineDelay = 0.3f;  // of real time
constexpr float kBubbleRaise = 20;

void Show(const Ref<SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

void RefreshMenuLabels(bool coins, bool crowns) {
  MainMenuController* mc = MainMenuController::Instance();
  if (!mc) return;
  if (coins) mc->UpdateCoins();
  if (crowns) mc->UpdateCrowns();
}

// The day's reward, written into the store (inside the claim's transaction); true when it is an item the
// shop shows.
bool WriteReward(int day) {
  switch (day) {
    case 1:
      Pref::Skins.Set(36, 1);
      return true;
    case 2:
      Pref::TotalCrowns.Add(4);
      if (MobileNotificationManager::Instance() && Pref::NotifAuthRequested.Get() != 1)
        MobileNotificationManager::Instance()->NotificationAuth();
      return false;
    case 3:
      Pref::TotalCoins.Add(750);
      return false;
    case 4:
      Pref::Trail.Set(1, 1);
      return true;
    case 5:
      Pref::TotalCrowns.Add(10);
      return false;
    case 6:
      Pref::TotalCoins.Add(2000);
      return false;
    case 7:
      Pref::Skins.Set(37, 1);
      return true;
    default:
      return false;
  }
}

// The frame a panel was asked for and is not built yet: a second press in the meantime makes no second one. A
// request older than a few seconds, or from before the frame count restarted (a new App, which drops the
// load), is forgotten.
constexpr uint64_t kNoRequest = ~uint64_t{0};
uint64_t gAskedAt = kNoRequest;
bool Opening() {
  const uint64_t now = Time::frameCount();
  return gAskedAt != kNoRequest && now >= gAskedAt && now - gAskedAt < 300;
}

}  // namespace

// ---------------------------------------------------------------- the calendar rules

double DailyRewardSystem::HoursSinceLastClaim() {
  if (!Pref::DailyRewardTime.Exists()) return 0;
  const std::optional<WallTime> last = Clock::ParseIso8601(Pref::DailyRewardTime.Get());
  if (!last) return kHoursBetweenClaims;
  return duration<double, std::ratio<3600>>(Clock::Now() - *last).count();
}

bool DailyRewardSystem::IsDailyRewardAvailable() {
  if (!Pref::DailyRewardTime.Exists()) {
    Pref::DailyRewardTime.Set(Clock::LocalIso8601(Clock::Now()));
    return false;
  }
  return Pref::DailyRewardDay.Get() <= kDays && HoursSinceLastClaim() >= kHoursBetweenClaims;
}

bool DailyRewardSystem::ClaimOffered() const {
  const int day = Pref::DailyRewardDay.Get();
  return day <= kDays && day == currRewardDay && (day == 1 || HoursSinceLastClaim() >= kHoursBetweenClaims);
}

bool DailyRewardSystem::GiveReward(int dayNum) {
  const double hours = HoursSinceLastClaim();
  const int stored = Pref::DailyRewardDay.Get();
  if (stored > kDays || dayNum != currRewardDay) return false;
  if (hours < kHoursBetweenClaims && stored != 1) return false;
  Logger::Info("Give reward here for day " + std::to_string(dayNum));
  bool item = false;
  {
    // The reward, the day and the time land together or not at all: a killed process neither pays a day
    // twice nor loses one it paid.
    Prefs::Transaction claim;
    item = WriteReward(dayNum);
    Pref::DailyRewardDay.Set(currRewardDay + 1);
    Pref::DailyRewardTime.Set(Clock::LocalIso8601(Clock::Now()));
    if (BeforeClaimCommit) BeforeClaimCommit();
  }
  AnalyticsSink::Current().DesignEvent("DailyReward:Claim_Day");
  RefreshMenuLabels(dayNum == 3 || dayNum == 6, dayNum == 2 || dayNum == 5);
  if (item && OnItemsGranted) OnItemsGranted();
  currRewardDay = Pref::DailyRewardDay.Get();
  return true;
}

// ---------------------------------------------------------------- the panel

void DailyRewardSystem::Awake() {
  ClaimSceneInstance(this);
  if (wired_) return;
  wired_ = true;
  const Ref<DailyRewardSystem> self = this;
  for (size_t i = 0; i < dailyRewardDays.size(); ++i)
    if (ui::Button* b = dailyRewardDays[i].dayBtn.get())
      b->onClick.AddListener([self, day = static_cast<int>(i) + 1] {
        if (self) self->UI_OnRewardBtn(day);
      });
  if (closeBtn)
    if (auto* b = closeBtn->GetComponent<ui::Button>())
      b->onClick.AddListener([self] {
        if (self) self->UI_OnCloseBtn();
      });
  // Back closes the panel only when its close button is up: a waiting reward is answered by a tap.
  if (auto* back = gameObject()->GetComponentInChildren<ui::BackPanel>(true)) {
    back->blocksBack = false;
    back->onBack = [self] {
      if (self && self->closeBtn && self->closeBtn->activeSelf()) self->UI_OnCloseBtn();
    };
  }
  if (dailyRewardDays.size() != static_cast<size_t>(kDays))
    Logger::Info("DailyRewardSystem: " + std::to_string(dailyRewardDays.size()) + " days set, 7 expected");
}

void DailyRewardSystem::OnEnable() {
  currRewardDay = Pref::DailyRewardDay.Get();
  LayoutPanel();
  AnalyticsSink::Current().DesignEvent("DailyReward:Show");
}

void DailyRewardSystem::ChangeScale(const Ref<SceneObject>& o, Vec3 to, bool hideAtEnd) {
  if (!o) return;
  for (ScaleChange& c : scaling_)
    if (c.target == o) {
      c = {o, o->transform().localScale(), to, 0, hideAtEnd};
      return;
    }
  scaling_.push_back({o, o->transform().localScale(), to, 0, hideAtEnd});
}

void DailyRewardSystem::LayoutPanel() {
  const bool a = IsDailyRewardAvailable();
  bool current = false;
  for (int d = 1; d <= static_cast<int>(dailyRewardDays.size()); ++d) {
    const DailyRewardDayData& day = dailyRewardDays[d - 1];
    if (day.dayBtn) day.dayBtn->interactable = d == currRewardDay;
    if (d < currRewardDay) {
      Show(day.tickMark, true);
      Show(day.blackScreen, true);
      if (a) {
        Show(day.backShine, false);
        Show(day.frontStar, false);
      } else {
        ChangeScale(day.backShine, Vec3(0), true);
        Show(day.frontOutline, false);
        ChangeScale(day.frontStar, Vec3(0), true);
      }
    } else if (d == currRewardDay) {
      current = true;
      if (day.frontStar && bubblePop) {
        Transform& bubble = bubblePop->transform();
        Transform& star = day.frontStar->transform();
        star.SetParent(bubble.parent());
        // Taking the star out first moves a later bubble one place down.
        const int b = bubble.GetSiblingIndex();
        star.SetSiblingIndex(star.GetSiblingIndex() < b ? b - 1 : b);
      }
      for (const Ref<SceneObject>& o : {day.backShine, day.frontStar}) {
        if (!o) continue;
        o->transform().SetLocalScale(Vec3(0));
        o->SetActive(true);
        ChangeScale(o, Vec3(1), false);
      }
      Show(day.frontOutline, false);
      outlineToShow_ = day.frontOutline;
      outlineDelay_ = kOutlineDelay;
      if (bubblePop && day.dayBtn) {
        auto* button = day.dayBtn->GetComponent<ui::RectTransform>();
        auto* bubble = bubblePop->GetComponent<ui::RectTransform>();
        if (button && bubble)
          bubble->SetAnchoredPosition(button->anchoredPosition() +
                                      Vec2(0, kBubbleRaise + button->sizeDelta.y * 0.5f));
      }
      if (bubbleText) bubbleText->text = a ? "TODAY'S ITEM" : "TOMORROW'S ITEM";
    }
  }
  // Ours: once the calendar is done no day is current, and the bubble has nothing to point at.
  Show(bubblePop, current);
  if (!a) Show(closeBtn, true);
}

void DailyRewardSystem::Update() {
  const float real = Time::unscaledDeltaTime();
  for (const Ref<SceneObject>& o : objToRotate)
    if (o) o->transform().Rotate(Vec3(0, 0, rotateSpeed * real));
  if (outlineDelay_ >= 0) {
    outlineDelay_ -= real;
    if (outlineDelay_ < 0) Show(outlineToShow_, true);
  }
  for (size_t i = 0; i < scaling_.size();) {
    ScaleChange& c = scaling_[i];
    if (!c.target) {
      scaling_.erase(scaling_.begin() + static_cast<long>(i));
      continue;
    }
    if (c.t > 1) {
      c.target->transform().SetLocalScale(c.to);
      if (c.hideAtEnd) c.target->SetActive(false);
      scaling_.erase(scaling_.begin() + static_cast<long>(i));
      continue;
    }
    c.target->transform().SetLocalScale(glm::mix(c.from, c.to, c.t));
    c.t += kScaleStep;
    ++i;
  }
}

void DailyRewardSystem::UI_OnRewardBtn(int dayNum) {
  if (GiveReward(dayNum)) {
    LayoutPanel();
    Show(closeBtn, true);
  }
  PlayButtonClick();
}

void DailyRewardSystem::UI_OnCloseBtn() {
  // The menu-entry watch stops opening it for this run.
  if (InternetCheckAndReviewPop* watch = InternetCheckAndReviewPop::Instance())
    watch->IsDailyRewardClosed = true;
  SceneObject* root = gameObject();
  while (root->parent()) root = root->parent();
  Destroy(root);
  PlayButtonClick();
}

WOBBLE_REGISTER_COMPONENT(DailyRewardSystem, WOBBLE_FIELD(dailyRewardDays), WOBBLE_FIELD(bubblePop),
                          WOBBLE_FIELD(closeBtn), WOBBLE_FIELD(objToRotate), WOBBLE_FIELD(rotateSpeed),
                          WOBBLE_FIELD(currRewardDay), WOBBLE_FIELD(bubbleText));

// ---------------------------------------------------------------- making the panel

void OpenDailyRewardPanel(std::function<void(DailyRewardSystem*)> opened) {
  if (DailyRewardSystem::Instance() || Opening()) return;
  gAskedAt = Time::frameCount();
  // Asked from a menu, it belongs to that menu: one gone meanwhile (a scene change) takes no panel.
  const Ref<MainMenuController> askedFrom = MainMenuController::Instance();
  const bool fromMenu = askedFrom != nullptr;
  Templates::LoadTemplateAsync(DailyRewardSystem::kTemplateKey, [opened = std::move(opened), askedFrom,
                                                                 fromMenu](std::shared_ptr<Template> t) {
    gAskedAt = kNoRequest;
    if (!t || DailyRewardSystem::Instance()) return;  // a bad one is logged
    if (fromMenu && (!askedFrom || askedFrom.get() != MainMenuController::Instance())) return;
    // Arriving late, it never covers a round the player has started meanwhile.
    const MainMenuController* mc = MainMenuController::Instance();
    if (mc && (mc->LevelSelected || mc->IsStartingTournment || mc->IsLoadGamePlay)) return;
    SceneObject* panel = t->Instantiate();
    DailyRewardSystem* drs = panel->GetComponentInChildren<DailyRewardSystem>();
    if (opened) opened(drs);
  });
}

void HookDailyReward(MainMenuController& menu) {
  menu.OnDailyRewardOpened = [] {
    OpenDailyRewardPanel();
    PlayButtonClick();
  };
  // The connectivity component asks on menu entry (outside a tournament) and opens it while a day waits.
  if (InternetCheckAndReviewPop* watch = InternetCheckAndReviewPop::Instance()) {
    watch->IsDailyRewardAvailable = &DailyRewardSystem::IsDailyRewardAvailable;
    watch->dailyRewardPrefab = [] { OpenDailyRewardPanel(); };
  }
}

}  // namespace wobble
