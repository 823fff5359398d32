#include "devtools/session_autoplay.hpp"

#include "devtools/results_autoplay.hpp"
#include "devtools/tutorial_driver.hpp"
#include "devtools/ui_taps.hpp"
#include "levels/tutorial_level.hpp"

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/catalogue.hpp"
#include "core/level.hpp"
#include "core/prefs_keys.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

constexpr float kFrame = 1 / 60.0f;
// How long a person looks at a new screen before pressing on.
constexpr float kReadSeconds = 0.6f;

int EventLines() {
  std::ifstream in(Paths::UserDataDir() / "events.jsonl");
  int n = 0;
  for (std::string line; std::getline(in, line);) n += !line.empty();
  return n;
}

class Session {
 public:
  Session(App& app, const SessionOptions& o) : app_(app), options_(o), driver_(o.skill) {}

  SessionReport Run() {
    const int sub = SceneManager::SubscribeSceneLoaded([this](Scene& s) {
      report_.scenes.push_back(s.name());
      report_.sceneFrames.push_back(frame_);
      if (s.name() == options_.countFromScene && countFrom_ < 0) countFrom_ = frame_;
      sceneStart_ = Time::timeAsDouble();
      sceneTime_ = 0;
      roundRecorded_ = false;
      results_.reset();
    });
    Autoplay::AttachToGameplayScenes(false, options_.skill);
    const auto wallStart = std::chrono::steady_clock::now();
    const double gameStart = Time::timeAsDouble();
    SceneManager::LoadScene(SceneManager::NameOfBuildIndex(0));
    if (options_.countFromScene.empty()) countFrom_ = 0;
    for (frame_ = 1; !done_ && Time::timeAsDouble() - gameStart < options_.giveUpSeconds &&
                     !app_.quitRequested() && (options_.maxFrames < 0 || Counted() <= options_.maxFrames);
         ++frame_) {
      if (Counted() == options_.maxFrames && options_.beforeLastFrame) options_.beforeLastFrame();
      app_.Step(kFrame);
      sceneTime_ += kFrame;
      Act();
    }
    Autoplay::DetachFromGameplayScenes();
    SceneManager::UnsubscribeSceneLoaded(sub);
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
  // Presses a shown button once the screen has been up a moment and the overlay is out of the way.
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
    const std::string scene = SceneManager::GetActiveScene().name();
    if (scene == "_Tutorial") {
      ActInTutorial();
    } else if (scene == "_MainMenu") {
      if (static_cast<int>(report_.rounds.size()) >= options_.rounds)
        done_ = true;
      else if (!Press(ShownButton(Find("MapSlot0"))))  // the map's first level
        Press(ShownButton(Find("TapToStart")));        // a tournament's round waits for the tap
    } else if (scene == "_GamePlay") {
      ActInRound();
    } else if (scene == "_Result") {
      if (!results_) {
        // On to the next round while the session has rounds to play, else back to the menu to stop there.
        ResultsAutoplay::Choices choices;
        choices.menuOnly = static_cast<int>(report_.rounds.size()) >= options_.rounds;
        results_ = std::make_unique<ResultsAutoplay>(choices);
      }
      if (!Covered()) results_->Act();
    }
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
    // The instructions' play button; the round autoplayer also finds it, whichever comes first.
    if (!gc->CountingStarted()) Press("PLAY");
    if (!gc->IsGameComplete && !gc->IsGameOver) return;
    if (!roundRecorded_) {
      roundRecorded_ = true;
      SessionReport::Round r;
      r.level = gc->_CurrentLevel ? std::string(Catalogue::Of(gc->_CurrentLevel->_Type).templateKey)
                                  : std::string();
      r.result = gc->IsGameComplete ? "win" : "lose";
      if (gc->_Player)
        if (auto* card = gc->_Player->GetComponent<IdCard>(); card && card->_info)
          r.position = card->_info->_Position;
      report_.rounds.push_back(r);
      sceneTime_ = 0;
    }
    Press("CONTINUE");
  }

  App& app_;
  SessionOptions options_;
  SessionReport report_;
  float sceneTime_ = 0;
  long long frame_ = 0;       // of the session, from 1
  long long countFrom_ = -1;  // the frame maxFrames count from, once known
  long long Counted() const { return countFrom_ < 0 ? 0 : frame_ - countFrom_; }
  bool roundRecorded_ = false;
  bool done_ = false;
  bool playingTutorial_ = false;
  double sceneStart_ = 0;
  TutorialDriver driver_;
  std::unique_ptr<ResultsAutoplay> results_;
};

}  // namespace

std::string SessionReport::Json() const {
  nlohmann::json j;
  j["scenes"] = scenes;
  j["scene_frames"] = sceneFrames;
  j["tutorial"] = tutorial;
  if (tutorial == "done")
    j["tutorial_seconds"] = std::round(static_cast<double>(tutorialSeconds) * 100) / 100;
  nlohmann::json list = nlohmann::json::array();
  for (const Round& r : rounds)
    list.push_back({{"level", r.level}, {"result", r.result}, {"position", r.position}});
  j["rounds"] = list;
  j["coins"] = coins;
  j["xp"] = xp;
  j["crowns"] = crowns;
  j["events"] = events;
  j["realtime_factor"] = std::round(static_cast<double>(realtimeFactor) * 100) / 100;
  j["finished"] = finished;
  return j.dump();
}

SessionReport RunAutoplayedSession(App& app, const SessionOptions& options) {
  return Session(app, options).Run();
}

}  // namespace wobble
