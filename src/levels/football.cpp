#include "levels/football.hpp"

#include <cmath>
#include <cstdio>

#include "core/level_manager.hpp"
#include "core/round_state.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {

// ---------------------------------------------------------------- the ball

void FootBall::Start() {
  _rb = GetComponent<RigidBody>();
}

void FootBall::OnCollisionEnter(const Collision& c) {
  if (!c.gameObject || !c.gameObject->CompareTag("DeathCollider")) return;
  // Off the pitch: back at once, and a reset still pending from a goal must not move it again later.
  CancelInvoke(&FootBall::ResetBall);
  ResetBall();
}

void FootBall::Goal() {
  _IsInNet = true;
  Invoke(&FootBall::ResetBall, kResetDelay);
}

void FootBall::ResetBall() {
  if (_rb) {
    const Vec3 v = _rb->velocity();
    _rb->SetVelocity(Vec3(0, v.y, 0));
  }
  if (BallResetPoint) transform().SetPosition(BallResetPoint->position());
  _IsInNet = false;
}

// ---------------------------------------------------------------- the match

std::string FootBallLevel::ClockText(float seconds) {
  const float t = std::fabs(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(std::floor(t / 60)),
                static_cast<int>(std::round(std::fmod(t, 60.0f))));
  return text;
}

void FootBallLevel::Start() {
  if (RoundState* round = RoundState::Current()) round->ShowMatchClock(ClockText(_PlayTime));
}

void FootBallLevel::Update() {
  RoundState* round = RoundState::Current();
  if (round && (!round->Started() || round->Complete() || round->Over())) return;
  if (_PlayTime >= 0) {
    _PlayTime -= Time::deltaTime();
    if (round) round->ShowMatchClock(ClockText(_PlayTime));
    return;
  }
  if (_resultConcluded) return;
  EndMatch();
}

void FootBallLevel::EndMatch() {
  // Decided once: a loss waiting behind the skip offer leaves the round running, and the end must not
  // run again on the next frame.
  _resultConcluded = true;
  _PlayTime = 0;
  RoundState* round = RoundState::Current();
  if (round) round->ShowMatchClock(ClockText(_PlayTime));
  LevelManager* lm = LevelManager::Instance();
  if (Team1Goals >= Team2Goals) {
    if (round) round->DoGameWin();
    if (!lm) return;
    // The blue side goes on: the first ten unplaced records, the player first.
    lm->CurrentPositionNumber = 0;
    std::vector<PlayerInfoRef> blue;
    for (const PlayerInfoRef& info : lm->AllPlayersInfo) {
      if (lm->CurrentPositionNumber >= 10) break;
      if (!info || info->_Position != 0) continue;
      info->_Position = ++lm->CurrentPositionNumber;
      blue.push_back(info);
    }
    lm->AllPlayersInfo = std::move(blue);
  } else {
    if (round) round->DoGameOver();
    if (!lm) return;
    // Counted down from the roster's size (twenty in a match), so the positions stay a permutation.
    lm->CurrentPositionNumber = static_cast<int>(lm->AllPlayersInfo.size());
    for (const PlayerInfoRef& info : lm->AllPlayersInfo)
      if (info && info->_Position == 0) info->_Position = lm->CurrentPositionNumber--;
  }
}

void FootBallLevel::BallEnteredNet(FootBall& ball, bool blueNet) {
  if (ball._IsInNet || _resultConcluded) return;
  ball.Goal();
  (blueNet ? Team2Goals : Team1Goals) += 1;
  if (RoundState* round = RoundState::Current()) round->GoalsCountChanged();
}

Transform* FootBallLevel::Ball(int index) const {
  if (index < 0 || index >= BallCount() || !_FootBalls[index]) return nullptr;
  return &_FootBalls[index]->transform();
}

bool FootBallLevel::BallInNet(int index) const {
  return index >= 0 && index < BallCount() && _FootBalls[index] && _FootBalls[index]->_IsInNet;
}

Transform* FootBallLevel::BallResetPoint(int index) const {
  if (index < 0 || index >= BallCount() || !_FootBalls[index]) return nullptr;
  return _FootBalls[index]->BallResetPoint.get();
}

Transform* FootBallLevel::GoalNet(int index) const {
  return index >= 0 && index < static_cast<int>(_GoalNets.size()) ? _GoalNets[index].get() : nullptr;
}

WOBBLE_REGISTER_COMPONENT(FootBall, WOBBLE_FIELD(BallResetPoint))
WOBBLE_REGISTER_COMPONENT(FootBallLevel, WOBBLE_FIELD(_FootBalls), WOBBLE_FIELD(_GoalNets),
                          WOBBLE_FIELD(_PlayTime), WOBBLE_FIELD(Team1Goals), WOBBLE_FIELD(Team2Goals))

}  // namespace wobble
