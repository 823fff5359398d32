#include "services/internet_check.hpp"

#include <string>

#include "ads/ads_manager.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/device_utility.hpp"
#include "platform/services/in_app_review.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_builder.hpp"
#include "results/result_manager.hpp"
#include "services/outside_links.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {

constexpr int kNoInternetCanvasOrder = 1500;  // above the scenes and the transition overlay (1000)
constexpr int kReviewCanvasOrder = 900;       // above the scenes, under the overlay

// Holds game time at 0 from the end of one frame into the next, after everything else a frame runs (scene
// loads included): the frame time of the next frame is taken from the scale as it stands then, so no setter
// anywhere in a frame can let game time through.
struct TimeHold : FrameSystem {
  bool held = false;
  void EndFrame() override {
    if (held) Time::SetTimeScale(0);
  }
  void Reset() override { held = false; }
};

TimeHold& Hold() {
  static TimeHold hold;
  static const bool added = (FrameSystems::Add(&hold, 1 << 20), true);
  (void)added;
  return hold;
}

bool InVisitScene(const std::string& name) {
  return name == "_GamePlay" || name == "_Result";
}

// A video on screen set game time to 0 itself and sets it back when it closes.
bool VideoShown() {
  const AdsManager* ads = AdsManager::Instance();
  return ads && static_cast<bool>(ads->Callback);
}

}  // namespace

// ---------------------------------------------------------------- the device utility

bool InternetCheck::IsNetworkAvailable() {
  return DeviceUtility::Current().IsNetworkAvailable();
}

bool InternetCheck::IsAndroidTV() {
  return DeviceUtility::Current().IsAndroidTv();
}

void InternetCheck::ShareText(const std::string& title, const std::string& subject, const std::string& text) {
  DeviceUtility::Current().ShareText(title, subject, text);
}

int InternetCheck::SdkLevel() {
  return DeviceUtility::Current().SdkLevel();
}

// ---------------------------------------------------------------- the watch

InternetCheckAndReviewPop::InternetCheckAndReviewPop() = default;
InternetCheckAndReviewPop::~InternetCheckAndReviewPop() = default;

InternetCheckAndReviewPop* InternetCheckAndReviewPop::Create() {
  if (InternetCheckAndReviewPop* existing = Instance()) return existing;
  return SceneObject::Create("InternetCheckAndReviewPop")->AddComponent<InternetCheckAndReviewPop>();
}

void InternetCheckAndReviewPop::Awake() {
  if (!ClaimInstance(this)) return;
  const Settings& s = Settings::Get();
  checkInternetInBuild = s.connectivityCheck;
  iosReviewLink = s.storeReviewLinkIos;
  targetEmail = s.supportEmail;
  if (!noInterentPrefab) noInterentPrefab = BuildNoInternetPanel;
  if (!reviewPopupPrefab) reviewPopupPrefab = BuildReviewPopup;
  Ref<InternetCheckAndReviewPop> self = this;
  sceneLoaded_ = SceneManager::SubscribeSceneLoaded([self](Scene& scene) {
    if (self) self->OnSceneLoaded(scene);
  });
}

void InternetCheckAndReviewPop::Start() {
  if (Instance() != this) return;
  isReviewed = Pref::IsReviewed.Get() == 1;
  if (checkInternetInBuild) CheckInternetAvailability();
}

void InternetCheckAndReviewPop::OnDestroy() {
  if (sceneLoaded_) SceneManager::UnsubscribeSceneLoaded(sceneLoaded_);
  sceneLoaded_ = 0;
  if (Instance() == this || !Instance()) Hold().held = false;
}

// Real time: a period of game time would never come round again while the panel holds it at 0.
void InternetCheckAndReviewPop::Update() {
  if (Instance() != this) return;
  // Read within the frame too, so that whoever looks at the scale sees it held.
  if ((internetCreatedPanel || abandoning_) && Time::timeScale() != 0) Time::SetTimeScale(0);
  if (!checkInternetInBuild) return;
  sinceCheck_ += Time::unscaledDeltaTime();
  if (sinceCheck_ < timeDelayToCheck) return;
  sinceCheck_ = 0;
  CheckInternetAvailability();
}

void InternetCheckAndReviewPop::CheckInternetAvailability() {
  ++checks_;
  isInternetConnected = InternetCheck::IsNetworkAvailable();
  InternetConnected(isInternetConnected);
}

void InternetCheckAndReviewPop::InternetConnected(bool isConn) {
  if (isConn) {
    if (!internetCreatedPanel) return;
    Logger::Info("Ping Successful");
    Destroy(internetCreatedPanel.get());
    internetCreatedPanel = {};
    if (InVisitScene(SceneManager::GetActiveScene().name())) GiveUpVisit();
    Hold().held = abandoning_;
    if (!abandoning_ && !VideoShown()) Time::SetTimeScale(1);
    return;
  }
  if (internetCreatedPanel) return;
  Logger::Info("Ping Failed");
  SceneObject* panel = noInterentPrefab ? noInterentPrefab() : nullptr;
  // Without a panel nothing would ever take the hold off again: the game would stand still for good.
  if (!panel) {
    if (!panelMissingReported_) Logger::Warning("no-internet panel: its template made nothing; time runs on");
    panelMissingReported_ = true;
    return;
  }
  Time::SetTimeScale(0);
  Hold().held = true;
  SceneManager::DontDestroyOnLoad(panel);
  internetCreatedPanel = panel;
}

// The round or the results visit is given up: the tournament as a new one, what the results had already
// settled stored (as their onward buttons would), and game time held until the menu is in, so that nothing
// of the round goes on behind the cover.
void InternetCheckAndReviewPop::GiveUpVisit() {
  if (LevelManager* lm = LevelManager::Instance()) {
    lm->IsSpecialLevel = false;
    lm->IsTournmentMode = false;
    lm->LevelContinued = false;
    lm->levelIndex = 0;
    lm->Results = {0, 0, 0};
    lm->SectionNumber = 1;
  }
  if (ResultManager* rm = ResultManager::Instance())
    if (rm->step() == ResultManager::Step::Over) rm->CollectReward();
  const TransitionCanvas* tc = TransitionCanvas::Instance();
  // A change already under way lands first; the menu follows on its arrival unless it is the menu.
  const bool underWay = tc && tc->leaving();
  if (!underWay && !SceneManager::IsRegistered(mainmenuName)) return;  // nowhere to go: time runs on
  abandoning_ = true;
  if (!underWay) ChangeScene(mainmenuName);
}

void InternetCheckAndReviewPop::OnSceneLoaded(Scene& scene) {
  if (!abandoning_) return;
  if (InVisitScene(scene.name()) && SceneManager::IsRegistered(mainmenuName)) {
    StartCoroutine(LeaveForMenuNextFrame());
    return;
  }
  abandoning_ = false;
  Hold().held = static_cast<bool>(internetCreatedPanel);
  if (!Hold().held && !VideoShown()) Time::SetTimeScale(1);
}

// The scene that has just come in lifts the cover as it arrives, after this watch hears of it; leaving a
// frame later makes the change out the last to play, so the cover stays up until the menu is in.
Routine InternetCheckAndReviewPop::LeaveForMenuNextFrame() {
  co_await WaitForNextFrame();
  ChangeScene(mainmenuName);
}

// ---------------------------------------------------------------- the review prompt

void InternetCheckAndReviewPop::MainmenuSceneLoaded() {
  showMainmenuOpens += 1;
  if (isLaterPressed) {
    if (showMainmenuOpens >= showAfterLaterBtnPress) {
      ShowReviewPopUp();
      isLaterPressed = false;
      showMainmenuOpens = 0;
    }
  } else if (showMainmenuOpens >= showMainmenuOpenTime) {
    ShowReviewPopUp();
    showMainmenuOpens = 0;
  }
  if (IsDailyRewardAvailable && IsDailyRewardAvailable() && !IsDailyRewardClosed && dailyRewardPrefab)
    dailyRewardPrefab();
}

void InternetCheckAndReviewPop::ShowReviewPopUp() {
  if (isReviewed) return;
  if (reviewPopTurn == 0 && !reviewCreatedPanel && reviewPopupPrefab) {
    if (SceneObject* popup = reviewPopupPrefab()) {
      SceneManager::DontDestroyOnLoad(popup);
      reviewCreatedPanel = popup;
    }
  }
  reviewPopTurn = reviewPopTurn == 0 ? 1 : 0;
}

void InternetCheckAndReviewPop::OnReviewLaterBtn() {
  isLaterPressed = true;
  PlayButtonClick();
  if (reviewCreatedPanel) Destroy(reviewCreatedPanel.get());
  reviewCreatedPanel = {};
}

void InternetCheckAndReviewPop::OnReviewSubmitBtn(int givenStars) {
  PlayButtonClick();
  if (givenStars > 3) {
    Pref::IsReviewed.Set(1);
    isReviewed = Pref::IsReviewed.Get() == 1;
    if (InternetCheck::SdkLevel() < kInAppReviewSdkLevel)
      OpenOutsideLink(kStorePagePrefix + Settings::Get().applicationIdentifier);
    else if (!IsTryingToAskForReview)
      StartCoroutine(InAppReview());
  } else {
    isLaterPressed = true;
  }
  if (reviewCreatedPanel) Destroy(reviewCreatedPanel.get());
  reviewCreatedPanel = {};
}

Routine InternetCheckAndReviewPop::InAppReview() {
  IsTryingToAskForReview = true;
  Logger::Info("requestFlowOperationRoutine");
  myReviewManager = InAppReviewClient::Create();
  review_ = {};
  Ref<InternetCheckAndReviewPop> self = this;
  myReviewManager->RequestReviewFlow([self](const std::string& error, const std::string& info) {
    if (!self) return;
    self->review_.requested = true;
    self->review_.error = error;
    self->review_.info = info;
  });
  co_await WaitUntil([this] { return review_.requested; });
  if (!review_.error.empty()) {
    Logger::Info("review info error: " + review_.error);
    IsTryingToAskForReview = false;
    co_return;
  }
  Logger::Info("launchFlowOperationRoutine");
  myReviewManager->LaunchReviewFlow(review_.info, [self](const std::string& error) {
    if (!self) return;
    self->review_.launched = true;
    self->review_.error = error;
  });
  co_await WaitUntil([this] { return review_.launched; });
  if (review_.error.empty()) co_await WaitForNextFrame();
  IsTryingToAskForReview = false;
}

void InternetCheckAndReviewPop::SendEmail(int givenStars) {
  const std::string subject = mailSubject + Settings::Get().productName;
  const std::string body = mailBody + std::to_string(givenStars) + " stars.";
  const std::string mail = Url::MailTo(targetEmail, subject, body);
  if (!mail.empty()) Url::Open(mail);
}

void InternetCheckRetry::UI_RecheckInterConnection() {
  PlayButtonClick();
  if (InternetCheckAndReviewPop* w = InternetCheckAndReviewPop::Instance()) w->RecheckInternetConnection();
}

// ---------------------------------------------------------------- the star popup

void ReviewPopup::OnEnable() {
  reviewStars = -1;
  RunStars();
}

void ReviewPopup::OnStarClick(int starNum) {
  if (rateBtn && rateBtn->transform().localScale() != Vec3(1)) {
    if (rateGrow_) StopCoroutine(rateGrow_);
    rateGrow_ = StartCoroutine(ScaleTo(Vec3(1), &rateBtn->transform(), starAnimSpeed));
  }
  reviewStars = starNum;
  RunStars();
  PlayButtonClick();
}

void ReviewPopup::OnLaterBtn() {
  PlayButtonClick();
  if (InternetCheckAndReviewPop* w = InternetCheckAndReviewPop::Instance()) w->OnReviewLaterBtn();
}

// Nothing to send before a star is chosen (the button is still hidden then).
void ReviewPopup::OnSubmiBtn() {
  if (reviewStars < 1) return;
  PlayButtonClick();
  if (InternetCheckAndReviewPop* w = InternetCheckAndReviewPop::Instance()) w->OnReviewSubmitBtn(reviewStars);
}

// Only the stars' own animations restart: the submit button keeps growing in.
void ReviewPopup::RunStars() {
  if (stars_) StopCoroutine(stars_);
  stars_ = StartCoroutine(Stars());
}

// One end-of-frame step of a scale animation: true once the target is set exactly.
static bool StepScale(Transform* object, const Vec3& start, const Vec3& target, float& t, float speed) {
  if (t > 1) {
    object->SetLocalScale(target);
    return true;
  }
  object->SetLocalScale(Math::Lerp(start, target, t));
  t += speed;
  return false;
}

// The stars animate inline rather than in a child routine: each click stops this routine midway, and so it is
// never stopped inside a child's wait (a temporary with shared state in a suspended co_await).
Routine ReviewPopup::Stars() {
  for (int i = 0; i < static_cast<int>(startImages.size()); ++i) {
    ui::Image* star = startImages[i].get();
    if (!star) continue;
    Transform* t = &star->transform();
    if (i >= reviewStars) {
      t->SetLocalScale(Vec3(0));
      continue;
    }
    const Vec3 start = t->localScale();
    if (start == Vec3(1)) continue;
    for (float f = 0; !StepScale(t, start, Vec3(1), f, starAnimSpeed);) co_await WaitForEndOfFrame();
  }
}

Routine ReviewPopup::ScaleTo(Vec3 target, Transform* object, float speed) {
  const Vec3 start = object->localScale();
  if (start == target) co_return;
  for (float f = 0; !StepScale(object, start, target, f, speed);) co_await WaitForEndOfFrame();
}

// ---------------------------------------------------------------- the panels

SceneObject* BuildNoInternetPanel() {
  using namespace ui;
  SceneObject* root = MakeCanvas("NoInternetPanel", kNoInternetCanvasOrder);
  // The dim over the whole screen keeps every touch off the game below.
  Image* dim =
      MakePanel(&root->transform(), "Dim", {{0, 0}, {0, 0}, AnchorPreset::Stretch}, Palette::kShade, "white");
  dim->gameObject()->AddComponent<BackPanel>()->blocksBack = true;
  Transform* card = &MakePanel(&dim->transform(), "Card", {{0, 0}, {1100, 620}}, {1, 1, 1, 0.97f})
                         ->gameObject()
                         ->transform();
  MakeLabel(card, "Title", {{0, -50}, {1000, 140}, AnchorPreset::Top}, "NO INTERNET", 90, Palette::kPink);
  MakeLabel(card, "Message", {{0, 20}, {960, 220}},
            "Connect to the internet to keep playing. The game waits for you here.", 44, Palette::kInk, 0);
  Button* retry = MakeButton(card, "Retry", {{0, 60}, {460, 150}, AnchorPreset::Bottom}, "RETRY",
                             Palette::kGreen, "retry");
  retry->focusFirst = true;
  Ref<InternetCheckRetry> action = retry->gameObject()->AddComponent<InternetCheckRetry>();
  retry->onClick.AddListener([action] {
    if (action) action->UI_RecheckInterConnection();
  });
  return root;
}

SceneObject* BuildReviewPopup() {
  using namespace ui;
  SceneObject* root = MakeCanvas("ReviewPopup", kReviewCanvasOrder);
  Image* dim =
      MakePanel(&root->transform(), "Dim", {{0, 0}, {0, 0}, AnchorPreset::Stretch}, Palette::kShade, "white");
  auto* popup = root->AddComponent<ReviewPopup>();
  Ref<ReviewPopup> self = popup;
  dim->gameObject()->AddComponent<BackPanel>()->onBack = [self] {
    if (self) self->OnLaterBtn();
  };
  Transform* card = &MakePanel(&dim->transform(), "Card", {{0, 0}, {1200, 720}}, {1, 1, 1, 0.97f})
                         ->gameObject()
                         ->transform();
  MakeLabel(card, "Title", {{0, -45}, {1140, 110}, AnchorPreset::Top}, "ENJOYING WOBBLE PARTY?", 64,
            Palette::kYellow);
  MakeLabel(card, "Message", {{0, -160}, {1100, 80}, AnchorPreset::Top}, "Tap a star to rate us", 44,
            Palette::kInk, 0);
  const SpriteRef star = SpriteRef::Named("Icons", "star");
  for (int i = 0; i < 5; ++i) {
    const int number = i + 1;
    Image* back = MakeImage(card, "Star" + std::to_string(number), {{(i - 2) * 190.0f, 20}, {170, 170}}, star,
                            {0.82f, 0.82f, 0.88f, 1});
    back->preserveAspect = true;
    auto* press = back->gameObject()->AddComponent<Button>();
    press->scaleOnPress = false;
    press->focusFirst = i == 4;
    press->onClick.AddListener([self, number] {
      if (self) self->OnStarClick(number);
    });
    Image* lit = MakeImage(&back->transform(), "Lit", {{0, 0}, {170, 170}}, star, Palette::kYellow);
    lit->preserveAspect = true;
    lit->raycastTarget = false;
    lit->transform().SetLocalScale(Vec3(0));
    popup->startImages.push_back(lit);
  }
  MakeButton(card, "Later", {{-260, 50}, {420, 140}, AnchorPreset::Bottom}, "LATER", Palette::kPurple)
      ->onClick.AddListener([self] {
        if (self) self->OnLaterBtn();
      });
  // The holder grows in; the button inside keeps its own press feedback.
  Transform* holder = &MakeElement(card, "RateHolder", {{260, 50}, {420, 140}, AnchorPreset::Bottom})
                           ->gameObject()
                           ->transform();
  holder->SetLocalScale(Vec3(0));
  MakeButton(holder, "Rate", {{0, 0}, {420, 140}}, "RATE", Palette::kGreen)->onClick.AddListener([self] {
    if (self) self->OnSubmiBtn();
  });
  popup->rateBtn = holder->gameObject();
  return root;
}

WOBBLE_REGISTER_COMPONENT(InternetCheckAndReviewPop, WOBBLE_FIELD(checkInternetInBuild),
                          WOBBLE_FIELD(timeDelayToCheck), WOBBLE_FIELD(isInternetConnected),
                          WOBBLE_FIELD(internetCreatedPanel), WOBBLE_FIELD(mainmenuName),
                          WOBBLE_FIELD(showMainmenuOpenTime), WOBBLE_FIELD(showAfterLaterBtnPress),
                          WOBBLE_FIELD(showMainmenuOpens), WOBBLE_FIELD(isLaterPressed),
                          WOBBLE_FIELD(reviewPopTurn), WOBBLE_FIELD(isReviewed),
                          WOBBLE_FIELD(reviewCreatedPanel), WOBBLE_FIELD(iosReviewLink),
                          WOBBLE_FIELD(targetEmail), WOBBLE_FIELD(mailSubject), WOBBLE_FIELD(mailBody),
                          WOBBLE_FIELD(IsDailyRewardClosed), WOBBLE_FIELD(IsTryingToAskForReview))
WOBBLE_REGISTER_COMPONENT(InternetCheckRetry)
WOBBLE_REGISTER_COMPONENT(ReviewPopup, WOBBLE_FIELD(rateBtn), WOBBLE_FIELD(reviewStars),
                          WOBBLE_FIELD(starAnimSpeed))

}  // namespace wobble
