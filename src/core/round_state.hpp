#pragma once
// What the in-round components (characters, levels, bots) read of the round that is being played and tell
// it. The round controller of the gameplay scene implements it; in the tutorial, the menus and the labs
// there is no round and Current() is null.
#include <string>
#include <vector>

#include "platform/runtime/object.hpp"

namespace wobble {

class Component;
class Level;
class Template;
class SceneObject;
class Transform;
class VelkController;

class RoundState {
 public:
  static RoundState* Current();

  virtual bool Started() const = 0;   // play has begun (after the count-in)
  virtual bool Complete() const = 0;  // won
  virtual bool Over() const = 0;      // lost
  virtual bool Waiting() const = 0;   // a loss is pending behind the tournament skip offer
  // Started and neither won nor lost: when hazards move, tiles arm and bots steer.
  bool Running() const { return Started() && !Complete() && !Over(); }
  // What the spinning floors wait for: started and not lost.
  bool StartedAndNotOver() const { return Started() && !Over(); }
  // Won, lost, or a loss pending: nothing more may change the standings.
  bool Ended() const { return Complete() || Over() || Waiting(); }

  virtual Level* CurrentLevel() const = 0;
  virtual SceneObject* LevelCopy() const = 0;  // the level placed in the scene, null until it loads
  virtual VelkController* Player() const = 0;
  // Every character of the round, the player among them, in the order they were counted in.
  virtual const std::vector<Ref<VelkController>>& Roster() const = 0;

  virtual bool CountingStarted() const = 0;
  virtual void StartCounting() = 0;
  virtual void DoGameWin() = 0;
  virtual void DoGameOver() = 0;
  // The puff where a finisher vanishes: 1.5 s later at spawnPoint, which then takes its character away.
  virtual void SpawnSmoke(Transform* spawnPoint) = 0;
  // The smoke template itself, for levels that puff where they throw; null when there is none.
  virtual const Template* SmokeParticleTemplate() const { return nullptr; }

  // The heads-up display's counters, and whether the elimination counter is the one shown.
  virtual bool EliminationShown() const = 0;
  virtual void QualifiedCountChanged() = 0;
  virtual void EliminatedCountChanged() = 0;
  // The football match's goal counter and its clock (the clock's panel shows with the first call).
  virtual void GoalsCountChanged() = 0;
  virtual void ShowMatchClock(const std::string& text) = 0;
  // The arrow over the player's head, placed in screen space by the follow camera; null when there is none.
  virtual Transform* HeadArrow() const = 0;

 protected:
  ~RoundState() = default;
  // The implementation registers itself while its component lives; the last one registered wins.
  static void SetCurrent(Component* owner, RoundState* state);
};

// The two questions of the in-round components, false when there is no round.
bool RoundRunning();
bool RoundStartedAndNotOver();

}  // namespace wobble
