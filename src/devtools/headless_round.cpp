/*
 * Drives one gameplay round in fixed steps of 1/60 s and condenses what happened into a
 * RoundReport. Step hands each pass to StepRound until the round is over, then, if the results
 * were asked for, to StepOnward, which taps through the end screen and the results. The Watch
 * methods sample players and balls after a frame and leave tallies in the object, which RoundPart
 * reads together with the live scene. Game time measures play, while the wall clock limits loading
 * and gives the realtime factor.
 */
#include "devtools/headless_round.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/results_autoplay.hpp"
#include "devtools/ui_taps.hpp"
#include "levels/football.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/renderer.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/tasks.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_loader.hpp"
#include "results/result_manager.hpp"
#include "round/game_controller.hpp"
#include "round/gameplay_scene.hpp"

namespace wobble {
namespace {

constexpr float kFrame = 1 / 60.0f;
constexpr const char* kGamePlay = "_GamePlay";
constexpr const char* kResult = "_Result";
// Seconds allowed beyond a match's own clock, so that its end can come by rule before the round is
// given up.
constexpr float kMatchEndGrace = 5;
// A ball this far below its spot has left the pitch; the death collider should have put it back.
constexpr float kBallBelowPitch = 5;
constexpr float kBallMoved = 0.5f;

// Steady rather than system time, so that a clock adjustment during a run cannot bend the
// timeouts.
double WallNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Milliseconds are plenty in a report and keep the line short.
double Rounded(double v) {
  // NaN and infinity become 0, as the JSON writer would turn them into null; 1.23456 becomes
  // 1.235.
  return std::isfinite(v) ? std::round(v * 1000) / 1000 : 0.0;
}

std::string Point(const Vec3& p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return text;
}

}  // namespace

std::string RoundReport::Json() const {
  nlohmann::json j;
  j["level"] = level;
  j["result"] = result;
  if (!error.empty()) j["error"] = error;
  j["ended_by_rule"] = endedByRule;
  j["game_seconds"] = Rounded(gameSeconds);
  j["bots_qualified"] = botsQualified;
  j["bots_eliminated"] = botsEliminated;
  j["player_position"] = playerPosition;
  j["nonfinite_bodies"] = nonFiniteBodies;
  j["stuck_in_air"] = stuckInAir;
  j["seats"] = seats;
  j["elimination_limit"] = eliminationLimit;
  j["positions"] = positions;
  j["names"] = names;
  nlohmann::json crossings = nlohmann::json::array();
  for (float s : botQualifySeconds) crossings.push_back(Rounded(s));
  j["bot_qualify_seconds"] = crossings;
  j["bot_falls"] = botFalls;
  j["player_falls"] = playerFalls;
  nlohmann::json firstFalls = nlohmann::json::array();
  for (float s : botFirstFallSeconds) firstFalls.push_back(Rounded(s));
  j["bot_first_fall_seconds"] = firstFalls;
  j["realtime_factor"] = Rounded(realtimeFactor);
  j["result_scene"] = resultScene;
  j["coins"] = coins;
  j["xp"] = xp;
  j["crowns"] = crowns;
  j["earned_coins"] = earnedCoins;
  j["earned_xp"] = earnedXp;
  j["wheel_segment"] = wheelSegment;
  // Goals are filled in only when there is a football level, so other rounds lack these keys
  // altogether.
  if (!goals.empty()) {
    j["match_seconds"] = Rounded(matchSeconds);
    j["goals"] = goals;
    j["balls_lost"] = ballsLost;
    j["balls_idle"] = ballsIdle;
  }
  return j.dump();
}

// Returns the subscription's id, which the caller has to unsubscribe, or later gameplay scenes get
// the same difficulty. A percentage of 140 is applied as 100.
int ApplyDifficultyToGameplayScenes(float percentage) {
  // The level and the bots read it when the round starts, after the scene is up.
  const float d = std::clamp(percentage, 0.0f, 100.0f);
  return SceneManager::SubscribeSceneLoaded([d](Scene& scene) {
    if (scene.name() != kGamePlay) return;
    if (LevelManager* lm = LevelManager::Instance()) lm->DificultyPercentage = d;
  });
}

HeadlessRound::HeadlessRound(App& app, HeadlessRoundOptions options)
    : app_(app), options_(std::move(options)) {}

void HeadlessRound::Begin() {
  begun_ = true;
  // Nobody looks at a headless round: its frames gather nothing to draw.
  Renderer::SetHeadlessGather(false);
  finished_ = ended_ = reachedRound_ = false;
  // -1 stands for a moment that has not come yet. StepRound fills each in once, and later checks
  // go by the sign.
  loadedAt_ = playStart_ = endTime_ = -1;
  matchSeconds_ = 0;
  ballMarks_.clear();
  ballMoved_.clear();
  ballBelow_.clear();
  airborne_.clear();
  stuck_.clear();
  if (options_.autoplay) {
    Autoplay::AttachToGameplayScenes(options_.standStill, options_.skill);
    attachedAutoplay_ = true;
  }
  // The hook acts on the scene-loaded event, so it has to be in place before LoadScene below.
  if (options_.difficulty) difficultySubscription_ = ApplyDifficultyToGameplayScenes(*options_.difficulty);
  PlayLevelDirectly(options_.level);
  SceneManager::LoadScene(kGamePlay);
  wallStart_ = wallNow_ = WallNow();
}

// Begins the round on the first call if nobody has, does one pass and tells whether more is to
// come. Once finished it keeps returning false without running a frame.
bool HeadlessRound::Step() {
  if (finished_) return false;
  if (!begun_) Begin();
  if (onward_ != Onward::None) {
    StepOnward();
    return !finished_;
  }
  // Only a round that ended by rule goes on to the results. One that timed out or failed to load
  // has finished_ set but not ended_, and stops here.
  if (StepRound() || !options_.throughResults || !ended_) return !finished_;
  // The round is over: keep its standings, then go on as a player does.
  round_ = RoundPart();
  // StepRound set this when the round was over; left set, the next Step would return at once and
  // the results would never be played.
  finished_ = false;
  onward_ = Onward::Leaving;
  onwardStart_ = Time::unscaledTimeAsDouble();
  // Report subtracts these from the totals it finds: 500 coins here and 620 later give 120 earned.
  coinsBefore_ = Pref::TotalCoins.Get();
  xpBefore_ = Pref::TotalXp.Get();
  return true;
}

// Works in two phases: Leaving taps CONTINUE until the results scene is up, then Results lets
// ResultsAutoplay act once per frame until another scene takes over.
void HeadlessRound::StepOnward() {
  app_.Step(kFrame);
  wallNow_ = WallNow();
  const std::string scene = SceneManager::GetActiveScene().name();
  if (onward_ == Onward::Leaving) {
    if (scene == kResult) {
      onward_ = Onward::Results;
      resultsPlayer_ = std::make_unique<ResultsAutoplay>(
          ResultsAutoplay::Choices{options_.watchVideos, options_.wheelSegment});
    } else if (scene != kGamePlay) {
      finished_ = true;  // the end screen led somewhere else
    } else if (ui::Button* b = ShownButton("CONTINUE")) {
      Tap(*b);
    }
  } else if (scene != kResult) {
    finished_ = true;  // the next scene is entered
  } else {
    resultsPlayer_->Act();
    // Copied every frame because Report may run after the results scene has been left, when the
    // manager can no longer be asked.
    if (const ResultManager* rm = ResultManager::Instance()) wheelSegment_ = rm->wheelSegment;
  }
  // One limit covers both phases, counted from the moment the round was left.
  if (!finished_ && Time::unscaledTimeAsDouble() - onwardStart_ > options_.resultsGiveUpSeconds) {
    Logger::Info("headless round: the results did not lead on within " +
                 std::to_string(int(options_.resultsGiveUpSeconds)) + " s");
    finished_ = true;
  }
  if (app_.quitRequested()) finished_ = true;
}

// Waits for the level, runs one frame, notes the milestones in order (level there, play started,
// round ended), samples the bodies and then looks for a reason to stop.
bool HeadlessRound::StepRound() {
  if (LevelOnItsWay()) {
    // No frames run while the worker reads the template, so a seed replays the same round however long
    // that takes.
    MainThread::Pump();
    // The pump may just have delivered the level; this pass then goes on to a frame instead of
    // waiting.
    if (LevelOnItsWay()) {
      // LevelLoadTimedOut compares this stored time, so it must be refreshed first: no frame runs
      // on this path to do it.
      wallNow_ = WallNow();
      if (!LevelLoadTimedOut()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return !finished_;
    }
  }
  app_.Step(kFrame);
  wallNow_ = WallNow();
  const double now = Time::timeAsDouble();
  const bool inRound = SceneManager::GetActiveScene().name() == kGamePlay;
  // Tells a scene that has not come up yet, which is waited for, from one that has been left,
  // which finishes the round.
  if (inRound) reachedRound_ = true;
  GameController* gc = inRound ? GameController::Instance() : nullptr;
  if (reachedRound_ && !gc) {
    Logger::Info("headless round: left the gameplay scene before the round ended");
    finished_ = true;
  } else if (gc && !gc->_CurrentLevel && loadedAt_ < 0) {
    // Nothing on its way yet (or the round could not ask for it): give it real time rather than spin frames.
    if (!LevelLoadTimedOut()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } else if (gc) {
    // Both clocks are marked in the same frame, so that the realtime factor compares equal
    // stretches: 60 s of game in 4 s of wall time give 15.
    if (loadedAt_ < 0) {
      loadedAt_ = now;
      wallLoaded_ = wallNow_;
    }
    if (playStart_ < 0 && gc->IsGameStarted) {
      playStart_ = now;
      if (const FootBallLevel* match = FootBallLevel::Instance()) matchSeconds_ = match->_PlayTime;
    }
    if (!ended_ && (gc->IsGameComplete || gc->IsGameOver)) {
      ended_ = true;
      endTime_ = now;
      // A round that ended before its start was seen gets a length of 0 s; otherwise the length
      // would be counted from -1.
      if (playStart_ < 0) playStart_ = endTime_;
    }
    // Crossings are still recorded during the settle time, so bots that qualify just after the end
    // are listed. The other watches stop at the end.
    if (playStart_ >= 0) WatchCrossings(*gc, now);
    if (playStart_ >= 0 && !ended_) WatchAirborne(*gc, kFrame);
    if (playStart_ >= 0 && !ended_) WatchBalls(now);
    if (playStart_ >= 0 && !ended_) WatchFalls(*gc, now);
    if (ended_) {
      if (now - endTime_ >= options_.settleSeconds) finished_ = true;
    } else if (playStart_ >= 0) {
      // A match ends by its clock, which may run longer than a race is given.
      const float limit = std::max(options_.giveUpSeconds, matchSeconds_ + kMatchEndGrace);
      // With giveUpSeconds at 90, a match of 120 s gets 125 s, while a level without a match clock
      // gets the 90.
      if (now - playStart_ >= limit) {
        Logger::Info("headless round: no end by rule after " + std::to_string(int(limit)) + " s of play");
        finished_ = true;
      }
    } else if (now - loadedAt_ >= options_.startGraceSeconds) {
      Logger::Info("headless round: play did not start within " +
                   std::to_string(int(options_.startGraceSeconds)) + " s");
      finished_ = true;
    }
  } else if (wallNow_ - wallStart_ > options_.loadWallSeconds) {
    Logger::Info("headless round: the gameplay scene did not come up");
    finished_ = true;
  }
  if (app_.quitRequested()) finished_ = true;
  if (reachedRound_) Release();
  return !finished_;
}

// Sets finished_ itself; callers use the answer only to skip their sleep. The time runs from
// Begin, so loading the scene counts towards it as well.
bool HeadlessRound::LevelLoadTimedOut() {
  if (wallNow_ - wallStart_ <= options_.loadWallSeconds) return false;
  Logger::Info("headless round: the level \"" + options_.level + "\" did not load");
  finished_ = true;
  return true;
}

// True only while the template is being read. Before the controller has asked for it this is
// false, so frames keep running and give it the chance to ask.
bool HeadlessRound::LevelOnItsWay() const {
  if (SceneManager::GetActiveScene().name() != kGamePlay) return false;
  const GameController* gc = GameController::Instance();
  return gc && !gc->_CurrentLevel && Templates::IsLoading(GameController::DeveloperLevelKey);
}

void HeadlessRound::WatchAirborne(GameController& gc, float dt) {
  wobble::WatchAirborne(gc, dt, airborne_, stuck_, "headless round");
}

// The caller owns both lists, indexed like AllPlayers, whose order must therefore hold between
// calls. airborne_ is the current unbroken stretch in seconds; stuck_ is never cleared here, so
// each player is logged and counted once.
void WatchAirborne(GameController& gc, float dt, std::vector<float>& airborne_, std::vector<bool>& stuck_,
                   const std::string& who) {
  // The rays use the inverse of this mask, so a body resting on another character does not count
  // as having floor.
  const int characters = (1 << Layers::kBot) | (1 << Layers::kPlayer) | (1 << Layers::kRagdoll) |
                         (1 << Layers::kIgnoreRaycast) | (1 << Layers::kDrowned);
  airborne_.resize(gc.AllPlayers.size(), 0);
  stuck_.resize(gc.AllPlayers.size(), false);
  for (size_t i = 0; i < gc.AllPlayers.size(); ++i) {
    VelkController* v = gc.AllPlayers[i].get();
    // Out of the race, or put aside for good: no longer in anybody's way.
    if (!v || !v->COMP || v->_IsDead || v->_IsQualified || !v->gameObject()->activeInHierarchy()) {
      airborne_[i] = 0;
      continue;
    }
    const Vec3 at = v->COMP->position();
    // From a little above, at the centre and four corners around it: a body lying in a floor's surface or
    // across the gaps between tiles still has floor under it.
    bool floor = false;
    // Each ray starts 1 above the body, so the 1 added to its length makes it reach exactly
    // kInAirHeight below. One hit among the five is enough.
    for (const Vec3& offset :
         {Vec3(0), Vec3(0.5f, 0, 0.5f), Vec3(-0.5f, 0, 0.5f), Vec3(0.5f, 0, -0.5f), Vec3(-0.5f, 0, -0.5f)})
      floor = floor ||
              Physics::Raycast(at + offset + Vec3(0, 1, 0), Vec3(0, -1, 0), RoundReport::kInAirHeight + 1,
                               ~characters, QueryTriggerInteraction::Ignore)
                  .has_value();
    airborne_[i] = floor ? 0 : airborne_[i] + dt;
    if (airborne_[i] > RoundReport::kStuckInAirSeconds && !stuck_[i]) {
      stuck_[i] = true;
      Logger::Info(who + ": \"" + v->gameObject()->name() + "\" has hung clear of any floor for " +
                   std::to_string(int(RoundReport::kStuckInAirSeconds)) + " s at " + Point(at));
    }
  }
}

void HeadlessRound::WatchFalls(GameController& gc, double now) {
  // Farther than any body moves in one frame: only a respawn carries it so far.
  constexpr float kRespawnJump = 4;
  // NaN marks a player without an earlier position, so that the first sighting is not taken for a
  // jump.
  lastComp_.resize(gc.AllPlayers.size(), Vec3(NAN));
  firstFall_.resize(gc.AllPlayers.size(), -1);
  for (size_t i = 0; i < gc.AllPlayers.size(); ++i) {
    VelkController* v = gc.AllPlayers[i].get();
    // A skipped player keeps its last position, so a body switched off and brought back far away
    // still counts as a fall.
    if (!v || !v->COMP || v->_IsQualified || !v->gameObject()->activeInHierarchy()) continue;
    const Vec3 at = v->COMP->position();
    const Vec3 before = lastComp_[i];
    lastComp_[i] = at;
    // Going from a height of -9 to 2 in one frame is a jump of 11 and counts; a stride of 0.1 does
    // not.
    if (!Math::IsFinite(before) || Math::Magnitude(at - before) < kRespawnJump) continue;
    if (v == gc._Player.get()) {
      ++playerFalls_;
      continue;
    }
    ++botFalls_;
    if (firstFall_[i] < 0) firstFall_[i] = static_cast<float>(now - playStart_);
  }
}

void HeadlessRound::WatchBalls(double now) {
  const FootBallLevel* match = FootBallLevel::Instance();
  if (!match) return;
  ballMarks_.resize(match->BallCount(), Vec3(0));
  ballMoved_.resize(match->BallCount(), -1);
  ballBelow_.resize(match->BallCount(), -1);
  for (int i = 0; i < match->BallCount(); ++i) {
    const Transform* ball = match->Ball(i);
    const Transform* spot = match->BallResetPoint(i);
    if (!ball) continue;
    const bool below = spot && ball->position().y < spot->position().y - kBallBelowPitch;
    // Holds the time the ball went below, and coming back up clears it, so RoundPart measures one
    // unbroken stretch.
    if (!below)
      ballBelow_[i] = -1;
    else if (ballBelow_[i] < 0)
      ballBelow_[i] = now;
    // Measured from the last mark, not the last frame: a ball creeping 0.01 a frame has moved
    // after about 50 frames, while one trembling on the spot has not.
    if (ballMoved_[i] < 0 || Math::Magnitude(ball->position() - ballMarks_[i]) > kBallMoved) {
      ballMarks_[i] = ball->position();
      ballMoved_[i] = now;
    }
  }
}

void HeadlessRound::WatchCrossings(GameController& gc, double now) {
  qualified_.resize(gc.AllPlayers.size(), false);
  for (size_t i = 0; i < gc.AllPlayers.size(); ++i) {
    const VelkController* v = gc.AllPlayers[i].get();
    // useControls leaves out the player, and qualified_ lets each bot in once, so the times come
    // in the order of crossing.
    if (!v || v->useControls || !v->_IsQualified || qualified_[i]) continue;
    qualified_[i] = true;
    qualifyTimes_.push_back(static_cast<float>(now - playStart_));
  }
}

void HeadlessRound::Release() {
  // Later scenes of the process are none of this round's business.
  if (difficultySubscription_) SceneManager::UnsubscribeSceneLoaded(difficultySubscription_);
  // Cleared so that Release can run every frame of the round and again from the destructor.
  difficultySubscription_ = 0;
  if (attachedAutoplay_) Autoplay::DetachFromGameplayScenes();
  attachedAutoplay_ = false;
}

HeadlessRound::~HeadlessRound() {
  Release();
}

// Once the results have been entered upon, the standings come from the copy Step kept, because the
// gameplay scene may be gone. The stored totals are read afresh either way.
RoundReport HeadlessRound::Report() const {
  RoundReport r = round_ ? *round_ : RoundPart();
  r.resultScene = onward_ == Onward::Results;
  r.wheelSegment = wheelSegment_;
  r.coins = Pref::TotalCoins.Get();
  r.xp = Pref::TotalXp.Get();
  r.crowns = Pref::TotalCrowns.Get();
  if (round_) {
    r.earnedCoins = r.coins - coinsBefore_;
    r.earnedXp = r.xp - xpBefore_;
  }
  return r;
}

// Reads the live controller, level and info cards, so it has to run while the gameplay scene is
// still up.
RoundReport HeadlessRound::RoundPart() const {
  RoundReport r;
  r.level = options_.level;
  const double now = Time::timeAsDouble();
  GameController* gc = GameController::Instance();
  r.endedByRule = ended_;
  r.botQualifySeconds = qualifyTimes_;
  r.botFalls = botFalls_;
  r.playerFalls = playerFalls_;
  for (float s : firstFall_)
    if (s >= 0) r.botFirstFallSeconds.push_back(s);
  // Sorting gives up the link to the players: the places no longer match AllPlayers.
  std::sort(r.botFirstFallSeconds.begin(), r.botFirstFallSeconds.end());
  if (ended_)
    r.gameSeconds = static_cast<float>(endTime_ - playStart_);
  else if (playStart_ >= 0)
    r.gameSeconds = static_cast<float>(now - playStart_);
  if (gc) {
    // Anything short of a completed game reads as "lose", a round given up included; endedByRule
    // tells those apart.
    r.result = gc->IsGameComplete ? "win" : "lose";
    for (const auto& v : gc->AllPlayers) {
      // Tested before the player is skipped, so the player's body is counted here but not among
      // the bots.
      if (v && v->COMP && !Math::IsFinite(v->COMP->position())) ++r.nonFiniteBodies;
      if (!v || v.get() == gc->_Player.get()) continue;
      r.botsQualified += v->_IsQualified;
      r.botsEliminated += v->_IsDead;
    }
    r.stuckInAir = static_cast<int>(std::count(stuck_.begin(), stuck_.end(), true));
    if (gc->_CurrentLevel) {
      r.seats = gc->_CurrentLevel->_QualificationSeats;
      r.eliminationLimit = gc->_CurrentLevel->_EliminationCount;
    }
    if (gc->_Player)
      if (auto* card = gc->_Player->GetComponent<IdCard>(); card && card->_info)
        r.playerPosition = card->_info->_Position;
  }
  if (const FootBallLevel* match = FootBallLevel::Instance()) {
    r.matchSeconds = matchSeconds_ > 0 ? matchSeconds_ : match->_PlayTime;
    r.goals = {match->Team1Goals, match->Team2Goals};
    for (int i = 0; i < match->BallCount(); ++i) {
      const Transform* ball = match->Ball(i);
      const bool watched = i < static_cast<int>(ballMoved_.size());
      // WatchBalls stops at the end of the round, so ages are taken up to then; up to now, the
      // settle time would make balls look idle.
      const double last = ended_ ? endTime_ : now;
      const bool idle = watched && ballMoved_[i] >= 0 && last - ballMoved_[i] > RoundReport::kBallIdleSeconds;
      const bool fallen =
          watched && ballBelow_[i] >= 0 && last - ballBelow_[i] > RoundReport::kBallFallSeconds;
      // A ball that is missing, non-finite or fallen counts once, even if several of these hold.
      r.ballsLost += !ball || !Math::IsFinite(ball->position()) || fallen;
      r.ballsIdle += idle;
    }
  }
  if (LevelManager* lm = LevelManager::Instance())
    for (const auto& info : lm->AllPlayersInfo) {
      // Both lists get an entry even when the info is missing, so that the same index means the
      // same player.
      r.positions.push_back(info ? info->_Position : 0);
      r.names.push_back(info ? info->_Name : std::string());
    }
  // Without a level nothing was played: not a lost round.
  if (loadedAt_ < 0) {
    r.result = "error";
    r.error = "the level \"" + options_.level + "\" did not load";
  }
  // Measured from the level's arrival: loading the template is not part of the round.
  if (loadedAt_ >= 0 && wallNow_ > wallLoaded_)
    r.realtimeFactor = static_cast<float>((now - loadedAt_) / (wallNow_ - wallLoaded_));
  return r;
}

// The blocking form, for callers that have no loop of their own to call Step from.
RoundReport HeadlessRound::Run() {
  Begin();
  while (Step()) {
  }
  return Report();
}

}  // namespace wobble
