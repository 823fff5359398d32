#include "devtools/session_autoplay.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "ads/ads_manager.hpp"
#include "ads/house_video.hpp"
#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/catalogue.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "daily/daily_reward_system.hpp"
#include "devtools/daily_claims.hpp"
#include "devtools/headless_round.hpp"
#include "devtools/results_autoplay.hpp"
#include "devtools/tutorial_driver.hpp"
#include "devtools/ui_taps.hpp"
#include "flow/transition_canvas.hpp"
#include "levels/tutorial_level.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/time.hpp"
#include "platform/runtime/wall_clock.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/services/memory.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "results/result_manager.hpp"
#include "round/game_controller.hpp"
#include "round/ui_controller.hpp"

namespace wobble {
namespace {

using Payment = SessionReport::Payment;

constexpr float kFrame = 1 / 60.0f;
// How long a person looks at a new screen before pressing on.
constexpr float kReadSeconds = 0.6f;
// How often it watches the video that buys back a lost tournament round, when one is offered.
constexpr float kStayInShare = 0.5f;

Payment& operator+=(Payment& a, const Payment& b) {
  a.coins += b.coins;
  a.xp += b.xp;
  a.crowns += b.crowns;
  return a;
}
Payment operator-(const Payment& a, const Payment& b) {
  return {a.coins - b.coins, a.xp - b.xp, a.crowns - b.crowns};
}
bool Zero(const Payment& p) {
  return p.coins == 0 && p.xp == 0 && p.crowns == 0;
}
Payment Stored() {
  return {Pref::TotalCoins.Get(), Pref::TotalXp.Get(), Pref::TotalCrowns.Get()};
}

nlohmann::json ToJson(const Payment& p) {
  return {{"coins", p.coins}, {"xp", p.xp}, {"crowns", p.crowns}};
}

int EventLines() {
  std::ifstream in(Paths::UserDataDir() / "events.jsonl");
  int n = 0;
  for (std::string line; std::getline(in, line);) n += !line.empty();
  return n;
}

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kilobytes on Linux
}

// The resident set now (not its peak): the second field of /proc/self/statm, in pages.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool Shown(const Ref<SceneObject>& o) {
  return o && o->activeInHierarchy();
}

bool VideoOffered() {
  const AdsManager* ads = AdsManager::Instance();
  return ads && ads->IsRewardedAvailableToShow && !ads->AnswerPending();
}

class Session {
 public:
  Session(App& app, const SessionOptions& o)
      : app_(app), options_(o), driver_(o.skill), choices_(o.seed ? o.seed : 1) {}

  SessionReport Run() {
    const int sub = SceneManager::SubscribeSceneLoaded([this](Scene& s) { Entered(s.name()); });
    Autoplay::AttachToGameplayScenes(false, options_.skill);
    const auto wallStart = std::chrono::steady_clock::now();
    const double gameStart = Time::timeAsDouble();
    lastProgress_ = gameStart;
    last_ = Stored();
    if (options_.clockSpeed != 1) Clock::Install(std::make_shared<ScaledWallClock>(options_.clockSpeed));
    if (!Zero(last_)) report_.otherPayments["carried_over"] = last_;  // held before the session began
    SceneManager::LoadScene(SceneManager::NameOfBuildIndex(0));
    if (options_.countFromScene.empty()) countFrom_ = 0;
    for (frame_ = 1; !done_ && Time::timeAsDouble() - lastProgress_ < options_.giveUpSeconds &&
                     !app_.quitRequested() && (options_.maxFrames < 0 || Counted() <= options_.maxFrames);
         ++frame_) {
      if (Counted() == options_.maxFrames && options_.beforeLastFrame) options_.beforeLastFrame();
      const auto frameStart = std::chrono::steady_clock::now();
      app_.Step(kFrame);
      TimeMenuReturn(
          std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - frameStart).count());
      sceneTime_ += kFrame;
      Account(current_);
      Act();
    }
    Autoplay::DetachFromGameplayScenes();
    SceneManager::UnsubscribeSceneLoaded(sub);
    if (options_.clockSpeed != 1) Clock::Install(nullptr);
    report_.finished = done_;
    report_.coins = Pref::TotalCoins.Get();
    report_.xp = Pref::TotalXp.Get();
    report_.crowns = Pref::TotalCrowns.Get();
    report_.events = EventLines();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (wall > 0) report_.realtimeFactor = static_cast<float>((Time::timeAsDouble() - gameStart) / wall);
    return report_;
  }

 private:
  enum class Pick { Normal, Tournament };

  void Entered(const std::string& scene) {
    // What changed before the notice belongs to the scene being left, except a tournament the menu starts
    // in its own notice.
    const MainMenuController* mc = MainMenuController::Instance();
    Account(scene == "_MainMenu" && mc && mc->IsStartingTournment ? scene : current_);
    if (current_ == "_GamePlay") EndRound();
    current_ = scene;
    report_.scenes.push_back(scene);
    report_.sceneFrames.push_back(frame_);
    if (scene == options_.countFromScene && countFrom_ < 0) countFrom_ = frame_;
    sceneStart_ = Time::timeAsDouble();
    sceneTime_ = 0;
    results_.reset();
    resultsPaid_ = false;
    menuStarting_ = false;
    menuVideo_ = false;
    lookedAtGift_ = false;
    if (scene == "_GamePlay") BeginRound();
  }

  // Books the change of the stored totals since the last look to whoever paid it.
  void Account(const std::string& scene) {
    const Payment now = Stored();
    const Payment d = now - last_;
    last_ = now;
    if (scene == "_MainMenu") {
      // The tournament's fee is taken in the frame its start begins.
      const MainMenuController* mc = MainMenuController::Instance();
      const bool starting = mc && mc->IsStartingTournment;
      const bool fee = starting && !menuStarting_;
      menuStarting_ = starting;
      if (Zero(d)) return;
      if (fee)
        pendingFee_ += d;
      else if (DailyRewardSystem::Instance())
        report_.otherPayments["daily_reward"] += d;
      else
        report_.otherPayments[menuVideo_ ? "menu_videos" : "menu"] += d;
      return;
    }
    if (Zero(d)) return;
    if (scene == "_GamePlay" && inRound_) {
      round_.crownsDelta += d.crowns;
      if (d.coins || d.xp) report_.otherPayments["round"] += Payment{d.coins, d.xp, 0};
    } else if (scene == "_Result" && resultsRound_ >= 0) {
      // Coins and XP are the results' own figures, read from them; the store has to agree.
      report_.rounds[resultsRound_].crownsDelta += d.crowns;
    } else if (scene.empty() || scene == "SplashScreen") {
      report_.otherPayments["first_run"] += d;
    } else {
      report_.otherPayments[scene == "_Tutorial" ? "tutorial" : scene] += d;
    }
  }

  void BeginRound() {
    const LevelManager* lm = LevelManager::Instance();
    const bool tournament = lm && lm->IsTournmentMode;
    round_ = {};
    round_.mode = tournament ? "tournament" : "normal";
    round_.section = tournament ? lm->SectionNumber : 0;
    round_.crownsDelta = pendingFee_.crowns;
    if (pendingFee_.coins || pendingFee_.xp)
      report_.otherPayments["menu"] += Payment{pendingFee_.coins, pendingFee_.xp, 0};
    pendingFee_ = {};
    inRound_ = true;
    roundLoaded_ = false;
    airborne_.clear();
    stuck_.clear();
    stayIn_.reset();
    askedStayIn_ = false;
    resultsRound_ = -1;
  }

  void EndRound() {
    if (!inRound_) return;
    inRound_ = false;
    if (!roundLoaded_) {
      // The draw had no level: the round went back to the menu before it began.
      if (round_.mode == "tournament") ++report_.missingDraws;
      report_.otherPayments["missing_draw_fees"] += Payment{0, 0, round_.crownsDelta};
      return;
    }
    if (round_.result.empty()) round_.result = "unfinished";
    round_.maxRssKb = MaxRssKb();
    round_.rssKb = ResidentKb();
    round_.stuckInAir = static_cast<int>(std::count(stuck_.begin(), stuck_.end(), true));
    round_.heapKb = static_cast<long>(DeviceMemory::ReadAllocator().allocated / 1024);
    report_.rounds.push_back(round_);
    resultsRound_ = static_cast<int>(report_.rounds.size()) - 1;
    lastProgress_ = Time::timeAsDouble();
  }

  bool RoundsDone(int extra = 0) const {
    return static_cast<int>(report_.rounds.size()) + extra >= options_.rounds;
  }

  // A new player's first choice is the map's first level; later ones mix in tournaments.
  Pick NextPick() {
    if (pick_) return *pick_;
    const int k = options_.tournamentEvery;
    const bool tournament =
        k > 0 ? (picks_ + 1) % k == 0 : picks_ > 0 && choices_.value() < options_.tournamentShare;
    pick_ = tournament ? Pick::Tournament : Pick::Normal;
    ++picks_;
    return *pick_;
  }

  // Presses a shown button once the screen has been up a moment and the overlay is out of the way.
  void TimeMenuReturn(float frameMs) {
    if (!returning_) {
      const ResultManager* rm = current_ == "_Result" ? ResultManager::Instance() : nullptr;
      if (!rm || !rm->leaving()) return;
      returning_ = true;
      return_ = {};
      returnStart_ = Time::timeAsDouble();
      return;
    }
    return_.wallMs += frameMs;
    return_.longestFrameMs = std::max(return_.longestFrameMs, frameMs);
    if (current_ == "_Result") return;
    if (current_ != "_MainMenu") {  // onward to a round instead
      returning_ = false;
      return;
    }
    if (!MainMenuController::Instance() || Covered()) return;
    return_.gameSeconds = static_cast<float>(Time::timeAsDouble() - returnStart_);
    report_.menuReturns.push_back(return_);
    returning_ = false;
  }

  static bool Covered() {
    const TransitionCanvas* tc = TransitionCanvas::Instance();
    return tc && (tc->leaving() || tc->coverAlpha() > 0);
  }

  bool Press(ui::Button* b) {
    if (sceneTime_ < kReadSeconds || Covered() || !b) return false;
    Tap(*b);
    sceneTime_ = 0;
    return true;
  }
  bool Press(const char* caption) { return Press(ShownButton(caption)); }

  void Act() {
    // The rating popup is answered "later", as a player on the way to a round does.
    if (Find("ReviewPopup")) {
      Press("LATER");
      return;
    }
    const std::string& scene = current_;
    if (scene == "_Result") return ActInResults();
    // A video on screen is watched to its end, then closed, as a viewer who wants the reward does.
    if (HouseVideoCard* card = HouseVideoProvider::ShownCard()) {
      if (card->earned()) Press(ShownButton(card->CloseButton.get()));
      return;
    }
    if (scene == "_Tutorial")
      ActInTutorial();
    else if (scene == "_MainMenu")
      ActInMenu();
    else if (scene == "_GamePlay")
      ActInRound();
  }

  // The first map slot whose level is there and not won yet; once all are won, any of them.
  int NextMapSlot() {
    const LevelManager* lm = LevelManager::Instance();
    if (!lm) return 0;
    std::vector<int> playable;
    for (int slot = 0; slot < static_cast<int>(lm->_SelectedLevelSequence.size()); ++slot) {
      const int key = lm->_SelectedLevelSequence[slot];
      const CatalogueEntry* e = Catalogue::ByKeyIndex(key);
      if (!e || !std::filesystem::exists(Templates::DocumentPath(e->templateKey))) continue;
      if (Pref::Level.Get(key) == 0) return slot;
      playable.push_back(slot);
    }
    return playable.empty() ? 0 : playable[choices_.Range(0, static_cast<int>(playable.size()))];
  }

  void ActInMenu() {
    MainMenuController* mc = MainMenuController::Instance();
    if (!mc) return;
    if (ActOnDailyReward(*mc)) return;
    if (mc->LevelSelected || mc->IsStartingTournment) {
      pick_.reset();
      // A tournament's round waits for the tap.
      Press(ShownButton(Find("TapToStart")));
      return;
    }
    if (RoundsDone()) {
      done_ = true;
      return;
    }
    if (Shown(mc->CrownRewardPanel)) {
      // No crown for the tournament: one for a video.
      if (VideoOffered()) menuVideo_ = Press("GET A CROWN") || menuVideo_;
      return;
    }
    if (!shopVisited_ && VisitShop()) return;
    if (NextPick() == Pick::Tournament)
      Press("TOURNAMENT");
    else
      Press(ShownButtonNamed("MapSlot" + std::to_string(NextMapSlot())));
  }

  // The calendar, while it is up: the offered day, then close. A waiting day is looked for once a visit.
  bool ActOnDailyReward(const MainMenuController& mc) {
    if (Covered()) return false;
    if (DailyRewardSystem::Instance()) {
      bool claimed = false;
      if (TapDailyRewardPanel(&claimed) && claimed) ++report_.dailyClaims;
      return true;
    }
    // A calendar on its way (the entry's or the gift button's) is waited for, as a person waits for a panel.
    if (Templates::IsLoading(DailyRewardSystem::kTemplateKey) || frame_ < giftWait_) return true;
    if (lookedAtGift_ || mc.LevelSelected || mc.IsStartingTournment ||
        !DailyRewardSystem::IsDailyRewardAvailable())
      return false;
    lookedAtGift_ = Press(ShownButtonNamed("DailyReward"));
    if (lookedAtGift_) giftWait_ = frame_ + 3;
    return true;
  }
  // A new player looks round the shop once: a character, a dance and a trail drawn from the session's seed,
  // each picked on its tab (the list turned by the wheel until the item is in view) and selected. True while
  // the visit goes on.
  bool VisitShop() {
    if (shopSteps_.empty()) {
      const int c = shopChoices_.Range(0, 63), d = shopChoices_.Range(1, 18), t = shopChoices_.Range(0, 6);
      shopSteps_ = {"Shop",
                    c < 36 ? "CHARACTERS" : "REWARDS",
                    "Skin" + std::to_string(c),
                    "SelectButton",
                    "DANCES",
                    "Dance" + std::to_string(d),
                    "SelectButton",
                    "TRAILS",
                    "Trail" + std::to_string(t),
                    "SelectButton",
                    "CloseShop"};
    }
    if (shopStep_ >= shopSteps_.size()) {
      shopVisited_ = true;
      report_.selected = {Pref::SelectedSkin.Get(), Pref::SelectedDance.Get(), Pref::SelectedTrail.Get()};
      return false;
    }
    ui::Button* b = ShownButtonNamed(shopSteps_[shopStep_]);
    if (!b && shopSteps_[shopStep_] == "SelectButton" && Find("SelectedImage") &&
        Find("SelectedImage")->activeInHierarchy()) {
      ++shopStep_;  // the item drawn is the one in use already
      return true;
    }
    if (b && !InView(*b)) return Scroll(*b), true;
    if (Press(b)) ++shopStep_;
    return true;
  }
  static Vec2 Centre(const Component& c) {
    const auto* rt = c.GetComponent<ui::RectTransform>();
    return rt ? rt->worldRect().center() : Vec2(0);
  }
  static bool InView(const ui::Button& b) {
    for (SceneObject* o = ui::EventSystem::Raycast(Centre(b)); o; o = o->parent())
      if (o == b.gameObject()) return true;
    return false;
  }
  // One wheel notch over the item's list, toward the item.
  static void Scroll(const ui::Button& b) {
    const SceneObject* content = b.gameObject()->parent();
    const auto* list =
        content && content->parent() ? content->parent()->GetComponent<ui::RectTransform>() : nullptr;
    if (!list) return;
    const Vec2 at = Centre(*list);
    ui::EventSystem::InjectScroll(at, Vec2(0, Centre(b).y < at.y ? -1 : 1));
  }

  // A first start plays the tutorial with the stick; later starts skip it from its start panel.
  void ActInTutorial() {
    TutorialLevel* tl = TutorialLevel::Instance();
    if (!tl) return;
    if (tl->StartPanelAnim && tl->StartPanelAnim->activeInHierarchy()) {
      if (Pref::TutorialShown.Get() == 0)
        playingTutorial_ = Press("PLAY") || playingTutorial_;
      else
        Press("SKIP");
      return;
    }
    if (playingTutorial_ && driver_.Drive(*tl)) return;
    TutorialDriver::Release();
    Press("REWARD");
    if (Press("CLAIM")) {
      report_.tutorial = "done";
      report_.tutorialSeconds = static_cast<float>(Time::timeAsDouble() - sceneStart_);
      playingTutorial_ = false;
    }
  }

  void ActInRound() {
    GameController* gc = GameController::Instance();
    if (!gc) return;
    if (gc->_CurrentLevel && !roundLoaded_) {
      roundLoaded_ = true;
      round_.level = std::string(Catalogue::Of(gc->_CurrentLevel->_Type).templateKey);
      if (const LevelManager* lm = LevelManager::Instance(); lm && !lm->AllPlayersInfo.empty())
        round_.character = lm->AllPlayersInfo[0] ? lm->AllPlayersInfo[0]->_SkinId : -1;
    }
    // The instructions' play button; the round autoplayer also finds it, whichever comes first.
    if (!gc->CountingStarted()) Press("PLAY");
    if (gc->GameOverSkiped) round_.result = "skipped";
    const UIController* ui = UIController::Instance();
    if (ui && Shown(ui->TournamentLevelSkipScreen)) {
      // Out of the tournament: now and then a video buys the round back.
      if (!stayIn_) stayIn_ = !RoundsDone(1) && choices_.value() < kStayInShare;
      if (!*stayIn_)
        Press("NO THANKS");
      else if (!askedStayIn_ && VideoOffered())
        askedStayIn_ = Press("STAY IN");
      return;
    }
    if (!gc->IsGameComplete && !gc->IsGameOver) {
      if (gc->IsGameStarted) WatchAirborne(*gc, kFrame, airborne_, stuck_, "session");
      return;
    }
    round_.nonFiniteBodies = 0;
    for (const auto& v : gc->AllPlayers)
      round_.nonFiniteBodies += v && v->COMP && !Math::IsFinite(v->COMP->position());
    round_.result = gc->IsGameComplete ? "win" : "lose";
    if (gc->_Player)
      if (auto* card = gc->_Player->GetComponent<IdCard>(); card && card->_info)
        round_.position = card->_info->_Position;
    const LevelManager* lm = LevelManager::Instance();
    if (gc->IsGameOver && lm && lm->IsTournmentMode) {
      // Out: back to the map to choose again, or (half the time, with rounds still to play) Continue, which
      // enters a new tournament at once for another crown.
      Press(!RoundsDone(1) && choices_.value() < 0.5f ? "CONTINUE" : "MENU");
      return;
    }
    Press("CONTINUE");
  }

  void ActInResults() {
    if (ResultManager* rm = ResultManager::Instance();
        rm && rm->earningsStored() && !resultsPaid_ && resultsRound_ >= 0) {
      resultsPaid_ = true;
      report_.rounds[resultsRound_].earnedXp = rm->levelXpCount;
      report_.rounds[resultsRound_].earnedCoins = rm->levelCoinsCount;
    }
    // Always back to the menu, which chooses the next round.
    if (!results_) results_ = std::make_unique<ResultsAutoplay>(ResultsAutoplay::Choices{.menuOnly = true});
    if (!Covered()) results_->Act();
  }

  App& app_;
  SessionOptions options_;
  SessionReport report_;
  std::string current_;
  float sceneTime_ = 0;
  long long frame_ = 0;       // of the session, from 1
  long long countFrom_ = -1;  // the frame maxFrames count from, once known
  long long Counted() const { return countFrom_ < 0 ? 0 : frame_ - countFrom_; }
  double lastProgress_ = 0;  // game time of the last round's end
  bool done_ = false;
  bool playingTutorial_ = false;
  double sceneStart_ = 0;
  TutorialDriver driver_;
  std::unique_ptr<ResultsAutoplay> results_;
  Rng choices_;
  bool returning_ = false;  // between the results' onward press and the menu taking presses
  SessionReport::MenuReturn return_;
  double returnStart_ = 0;
  std::optional<Pick> pick_;  // the menu's next choice, kept until a round starts from it
  int picks_ = 0;             // choices made

  // The ledger.
  Payment last_;        // the stored totals at the last look
  Payment pendingFee_;  // taken by the menu for the tournament round about to load
  bool menuStarting_ = false;
  bool menuVideo_ = false;  // a video was asked for on this menu visit
  bool lookedAtGift_ = false;
  long long giftWait_ = 0;  // the frame until which a pressed gift button's calendar is waited for
  SessionReport::Round round_;
  bool inRound_ = false;
  bool roundLoaded_ = false;
  std::optional<bool> stayIn_;
  bool askedStayIn_ = false;
  // The shop visit: the presses still to make, drawn apart from the menu's own choices.
  bool shopVisited_ = false;
  std::vector<std::string> shopSteps_;
  size_t shopStep_ = 0;
  Rng shopChoices_{options_.seed * 7919u + 17u};
  int resultsRound_ = -1;  // the round a results visit pays for
  bool resultsPaid_ = false;
  std::vector<float> airborne_;  // per roster character of the round, seconds clear of any floor in a row
  std::vector<bool> stuck_;      // per roster character, whether that went on too long
};

}  // namespace

SessionReport::Payment SessionReport::Paid() const {
  Payment sum;
  for (const Round& r : rounds) sum += Payment{r.earnedCoins, r.earnedXp, r.crownsDelta};
  for (const auto& [cause, p] : otherPayments) sum += p;
  return sum;
}

std::string SessionReport::Json() const {
  nlohmann::json j;
  j["scenes"] = scenes;
  j["scene_frames"] = sceneFrames;
  j["tutorial"] = tutorial;
  if (tutorial == "done")
    j["tutorial_seconds"] = std::round(static_cast<double>(tutorialSeconds) * 100) / 100;
  nlohmann::json list = nlohmann::json::array();
  for (const Round& r : rounds)
    list.push_back({{"level", r.level},
                    {"result", r.result},
                    {"position", r.position},
                    {"mode", r.mode},
                    {"section", r.section},
                    {"earned_xp", r.earnedXp},
                    {"earned_coins", r.earnedCoins},
                    {"crowns_delta", r.crownsDelta},
                    {"max_rss_kb", r.maxRssKb},
                    {"heap_kb", r.heapKb},
                    {"character", r.character},
                    {"rss_kb", r.rssKb},
                    {"nonfinite_bodies", r.nonFiniteBodies},
                    {"stuck_in_air", r.stuckInAir}});
  j["rounds"] = list;
  if (selected.character >= 0)
    j["selected"] = {{"character", selected.character}, {"dance", selected.dance}, {"trail", selected.trail}};
  else
    j["selected"] = nullptr;
  j["missing_draws"] = missingDraws;
  nlohmann::json returns = nlohmann::json::array();
  for (const MenuReturn& r : menuReturns)
    returns.push_back(
        {{"game_s", r.gameSeconds}, {"wall_ms", r.wallMs}, {"longest_frame_ms", r.longestFrameMs}});
  j["menu_returns"] = returns;
  nlohmann::json other = nlohmann::json::object();
  for (const auto& [cause, p] : otherPayments) other[cause] = ToJson(p);
  j["other_payments"] = other;
  j["paid"] = ToJson(Paid());
  j["coins"] = coins;
  j["xp"] = xp;
  j["crowns"] = crowns;
  j["events"] = events;
  j["daily_claims"] = dailyClaims;
  j["realtime_factor"] = std::round(static_cast<double>(realtimeFactor) * 100) / 100;
  j["finished"] = finished;
  return j.dump();
}

SessionReport RunAutoplayedSession(App& app, const SessionOptions& options) {
  return Session(app, options).Run();
}

}  // namespace wobble
