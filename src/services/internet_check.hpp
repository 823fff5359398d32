#pragma once
// The connectivity watch and the review prompt. One InternetCheckAndReviewPop per process (it survives scene
// changes) reads the device's connectivity at once and then every 5 s of real time. A failed read puts up
// the blocking no-internet panel and holds game time at 0 while it is up, whatever else sets the scale; the
// first good read takes it down and, when the player was in a round or on the results, gives that visit up
// (the tournament reset) and goes back to the menu. The same component counts menu entries to offer the
// star-rating popup (ReviewPopup) and opens the daily-reward panel on menu entry.
//
// The check is what DeviceUtility::Current() says: the system's interfaces on a desktop, a script in tests
// and headless runs. The settings' connectivityCheck turns it off.
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"
#include "platform/ui/graphic.hpp"

namespace wobble {

class InAppReviewClient;
class Scene;

// The device utility as the game calls it.
struct InternetCheck {
  static bool IsNetworkAvailable();
  static bool IsAndroidTV();
  static void ShareText(const std::string& title, const std::string& subject, const std::string& text);
  // The phone OS's API level; 0 when it cannot be read (desktops), which selects the store page.
  static int SdkLevel();
};

class InternetCheckAndReviewPop : public Component, public ProcessSingleton<InternetCheckAndReviewPop> {
 public:
  // The store's own review flow exists from this OS level on; below it the store page opens.
  static constexpr int kInAppReviewSdkLevel = 23;
  static constexpr const char* kStorePagePrefix = "market://details?id=";

  bool checkInternetInBuild = true;
  float timeDelayToCheck = 5;  // real seconds: the panel holds game time at 0
  bool isInternetConnected = false;
  Ref<SceneObject> internetCreatedPanel;
  std::string mainmenuName = "_MainMenu";
  int showMainmenuOpenTime = 3;
  int showAfterLaterBtnPress = 5;
  int showMainmenuOpens = 0;
  bool isLaterPressed = false;
  int reviewPopTurn = 0;
  bool isReviewed = false;
  Ref<SceneObject> reviewCreatedPanel;
  std::string iosReviewLink;
  std::string targetEmail;
  std::string mailSubject = "Review about game";
  std::string mailBody = "I am giving you the stars are ";
  bool IsDailyRewardClosed = false;
  bool IsTryingToAskForReview = false;
  std::unique_ptr<InAppReviewClient> myReviewManager;

  // The panels' templates: builders that return the new panel's root object.
  std::function<SceneObject*()> noInterentPrefab;
  std::function<SceneObject*()> reviewPopupPrefab;
  // The daily reward's panel and its availability, set by the daily reward's owner; unset, no panel opens.
  std::function<void()> dailyRewardPrefab;
  std::function<bool()> IsDailyRewardAvailable;

  InternetCheckAndReviewPop();
  ~InternetCheckAndReviewPop() override;

  static InternetCheckAndReviewPop* Instance() {
    return ProcessSingleton<InternetCheckAndReviewPop>::Instance();
  }
  // The watch on a new object of its own, unless there is one already.
  static InternetCheckAndReviewPop* Create();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void CheckInternetAvailability();
  void RecheckInternetConnection() { CheckInternetAvailability(); }
  void InternetConnected(bool isConn);
  void MainmenuSceneLoaded();
  void ShowReviewPopUp();
  void OnReviewLaterBtn();
  void OnReviewSubmitBtn(int givenStars);
  void SendEmail(int givenStars);

  // A round or results visit given up for the menu, not yet arrived: game time stays at 0 until then.
  bool abandoning() const { return abandoning_; }
  // Every check run so far (tests).
  int checks() const { return checks_; }

 private:
  void GiveUpVisit();
  void OnSceneLoaded(Scene& scene);
  Routine LeaveForMenuNextFrame();
  Routine InAppReview();
  // The review flow's answers, as they come in.
  struct ReviewAnswers {
    bool requested = false, launched = false;
    std::string error, info;
  };
  ReviewAnswers review_;
  float sinceCheck_ = 0;
  int checks_ = 0;
  bool abandoning_ = false;
  bool panelMissingReported_ = false;
  int sceneLoaded_ = 0;
};

// The no-internet panel's retry button.
class InternetCheckRetry : public Component {
 public:
  void UI_RecheckInterConnection();
};

// The star-rating popup: five stars numbered 1..5, the submit button that grows in once a star is chosen,
// and "later". Star image i (from 0) lights when i < reviewStars; lit stars grow in one after another.
class ReviewPopup : public Component {
 public:
  std::vector<Ref<ui::Image>> startImages;
  Ref<SceneObject> rateBtn;
  int reviewStars = -1;
  float starAnimSpeed = 0.02f;  // of the way per frame

  void OnEnable() override;
  void OnStarClick(int starNum);
  void OnLaterBtn();
  void OnSubmiBtn();

 private:
  void RunStars();
  Routine Stars();
  Routine ScaleTo(Vec3 target, Transform* object, float speed);
  RoutineId stars_ = 0;
  RoutineId rateGrow_ = 0;
};

// The game's own panels, as the watch creates them by default.
SceneObject* BuildNoInternetPanel();
SceneObject* BuildReviewPopup();

}  // namespace wobble
