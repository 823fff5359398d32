#pragma once
// One round of a level played without a window to its end, then reported as one JSON line: what the
// measurement runs and scripts/play read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devtools/autoplay.hpp"

namespace wobble {

class App;

struct RoundReport {
  std::string level;
  std::string result = "lose";  // "win" or "lose"; a round given up on is a loss; "error" with error set
  std::string error;            // why no round was played (its level never arrived); empty when one was
  bool endedByRule = false;     // false when the round was given up on
  float gameSeconds = 0;        // from the start of play to the end (or to giving up)
  int botsQualified = 0;
  int botsEliminated = 0;
  int playerPosition = 0;
  int nonFiniteBodies = 0;         // characters whose centre of mass is not a finite point at the end
  int stuckInAir = 0;              // characters that hung clear of any floor for kStuckInAirSeconds in play
  int seats = 0;                   // qualification seats of the level
  int eliminationLimit = 0;        // eliminations that end an elimination round
  std::vector<int> positions;      // every roster entry's position, in roster order (the player first)
  std::vector<std::string> names;  // the roster's names, in the same order
  std::vector<float>
      botQualifySeconds;     // seconds of play at which each bot that qualified crossed, earliest first
  float realtimeFactor = 0;  // game time over wall time of the whole run
  // Respawns at a checkpoint after a fall off the course (seen as a jump of the COMP within one frame):
  // of the bots together, of the player, and the seconds of play of each bot's first one.
  int botFalls = 0;
  int playerFalls = 0;
  std::vector<float> botFirstFallSeconds;
  // Through the results scene: whether it was shown, the stored totals afterwards and this visit's pay.
  bool resultScene = false;
  int coins = 0, xp = 0, crowns = 0;
  int earnedCoins = 0, earnedXp = 0;
  int wheelSegment = -1;  // the wheel's segment when it was spun
  // A football match: the clock's length, the goals of the blue and the red side, the balls lost for good
  // at the end (gone, or below the pitch for longer than a fall to the death collider takes) and those
  // that nobody had moved for kBallIdleSeconds (left alone, or out of reach).
  float matchSeconds = 0;
  std::vector<int> goals;
  int ballsLost = 0;
  int ballsIdle = 0;

  std::string Json() const;

  // Longer than any jump or fall onto a floor or into a death collider takes.
  static constexpr float kStuckInAirSeconds = 5;
  // COMP above the floor below it by more than this counts as in the air (standing it is about 0.9).
  static constexpr float kInAirHeight = 2.5f;
  // Longer than any ball on the pitch goes untouched by twenty characters chasing two balls.
  static constexpr float kBallIdleSeconds = 60;
  static constexpr float kBallFallSeconds = 5;
};

struct HeadlessRoundOptions {
  std::string level;
  bool autoplay = true;
  bool standStill = false;                // the autoplayer presses play only: the bots race alone
  float skill = Autoplay::kAverageSkill;  // the autoplayer's, 0..1
  std::optional<float> difficulty{};      // the roster's difficulty for this round, 0..100
  float giveUpSeconds = 180;              // of play (a match gets its clock and a little more)
  float startGraceSeconds = 30;           // from the level's arrival to the start of play
  float loadWallSeconds = 20;             // real time the template may take to load
  float settleSeconds = 2;                // after the end, for the last positions to be handed out
  // After the round: on through the results scene as a player goes on to the menu, up to the next scene.
  bool throughResults = false;
  bool watchVideos = true;            // in the results: collect a wheel prize by watching the video
  std::optional<int> wheelSegment{};  // in the results: the segment the wheel is made to stop on
  float resultsGiveUpSeconds = 120;   // of unscaled time (a video stops game time) from the round's end
};

// Sets the roster's difficulty (0..100) in every gameplay scene loaded from now on, before its level starts.
// Returns the scene-loaded subscription.
int ApplyDifficultyToGameplayScenes(float percentage);

// One frame of watching a round's characters for hanging clear of any floor: per roster character, the
// seconds in a row it has (airborne) and whether that ever went past RoundReport::kStuckInAirSeconds
// (stuck, logged once). who names the watcher in the log line.
void WatchAirborne(class GameController& gc, float dt, std::vector<float>& airborne, std::vector<bool>& stuck,
                   const std::string& who);

// Plays the round step by step; tests drive it frame by frame and may end the round their own way.
class HeadlessRound {
 public:
  HeadlessRound(App& app, HeadlessRoundOptions options);
  ~HeadlessRound();
  HeadlessRound(const HeadlessRound&) = delete;
  HeadlessRound& operator=(const HeadlessRound&) = delete;

  // Loads the gameplay scene with the level; the next steps load the template. With autoplay, this round's
  // gameplay scene gets the autoplayer.
  void Begin();
  // One frame of 1/60 s of game time (beginning first if need be); while the level template is still being
  // read, a step only takes in what has arrived and advances no game time. False once the round is over
  // (ended and settled, or given up on).
  bool Step();
  bool finished() const { return finished_; }
  // The standings now.
  RoundReport Report() const;
  // Begin, steps to the end, the report.
  RoundReport Run();

 private:
  void Release();
  // The gameplay scene is up and its level template is still being read.
  bool LevelOnItsWay() const;
  // Logs and finishes once the template has had its real time to arrive.
  bool LevelLoadTimedOut();
  // Follows every character's height over the floor below it while the round is played.
  void WatchAirborne(class GameController& gc, float dt);
  // Notes when each ball of a match last moved.
  void WatchBalls(double now);
  // Notes the play time at which each bot qualified.
  void WatchCrossings(class GameController& gc, double now);
  // Counts the respawns after falls, and when each bot first fell.
  void WatchFalls(class GameController& gc, double now);
  // The round's part: false once the round is over (ended and settled, or given up on).
  bool StepRound();
  // After the round: the end screen's Continue, then the results, up to the next scene.
  void StepOnward();
  RoundReport RoundPart() const;

  App& app_;
  HeadlessRoundOptions options_;
  bool begun_ = false;
  bool finished_ = false;
  // Past the round's end: leaving its end screen, then in the results.
  enum class Onward { None, Leaving, Results } onward_ = Onward::None;
  std::optional<RoundReport> round_;  // the round's standings, kept when its scene goes
  int coinsBefore_ = 0, xpBefore_ = 0;
  int wheelSegment_ = -1;
  double onwardStart_ = 0;  // unscaled time at the round's end
  std::unique_ptr<class ResultsAutoplay> resultsPlayer_;
  bool ended_ = false;
  bool reachedRound_ = false;
  bool attachedAutoplay_ = false;
  int difficultySubscription_ = 0;
  double loadedAt_ = -1;  // game time when the level arrived
  double playStart_ = -1, endTime_ = -1;
  double wallStart_ = 0, wallLoaded_ = 0, wallNow_ = 0;
  std::vector<float> airborne_;  // per roster character, seconds clear of any floor in a row
  std::vector<bool> stuck_;      // per roster character, whether that ever went past the limit
  std::vector<bool> qualified_;  // per roster character, whether its crossing is in qualifyTimes_
  std::vector<float> qualifyTimes_;
  std::vector<Vec3> lastComp_;    // per roster character, its COMP in the frame before
  std::vector<float> firstFall_;  // per roster character, seconds of play at its first fall; -1 none yet
  int botFalls_ = 0, playerFalls_ = 0;
  float matchSeconds_ = 0;         // the match's clock at the start of play; 0 in a race
  std::vector<Vec3> ballMarks_;    // per ball, where it was when it last moved
  std::vector<double> ballMoved_;  // per ball, the game time of that
  std::vector<double> ballBelow_;  // per ball, since when it has been below the pitch; -1 when not
};

}  // namespace wobble
