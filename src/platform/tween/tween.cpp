/*
 * Keeps all tweens in a slot table and moves them forward once a frame. TweenSystem::AfterUpdate
 * steps each top-level tween through Goto, which either applies an eased fraction through its
 * Driver or moves a sequence's timeline, which in turn calls Goto on its children. Handles carry a
 * slot and a generation, and Resolve turns them back into a TweenCore or null. Killing only sets a
 * flag; Collect frees the cores after the loop, so pointers stay valid while callbacks run.
 * Control calls made from a tween's own callbacks are noted on the core and carried out by Settle.
 */
#include "platform/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/object.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/tween/tween_internal.hpp"

namespace wobble {

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kPi = Math::kPi;
  constexpr float kBack = 1.70158f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      const float u = 2 - 2 * t;
      return 1 - u * u * u / 2;
    }
    // Dips below 0 first: t = 0.5 gives about -0.088.
    case Ease::InBack:
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      const float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    // Four pieces of one parabola, each shifted so that neighbours meet at 1. The first ends at t
    // = 1 / 2.75, where 7.5625 * t * t is 1; the second bottoms out at 0.75 when t = 1.5 / 2.75.
    case Ease::OutBounce: {
      constexpr float n = 7.5625f, d = 2.75f;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
      }
      if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
      }
      t -= 2.625f / d;
      return n * t * t + 0.984375f;
    }
    case Ease::OutElastic:
      // The ends are returned as they are because the formula misses the upper one: at t = 1 it
      // gives about 1.0005.
      if (t <= 0 || t >= 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1;
  }
  return t;
}

namespace {

// Infinity works in the clamps and comparisons below: no finite time reaches it, so Finish does
// not complete an endless tween.
constexpr double kForever = std::numeric_limits<double>::infinity();
using Callback = std::shared_ptr<const std::function<void()>>;

struct TweenCore;

// One step of a sequence's timeline: a tween it owns, or a callback.
struct Item {
  // Seconds on the sequence's timeline, its own delay not counted.
  double at = 0;
  TweenCore* tween = nullptr;
  Callback callback;
};

// State of a value tween or a sequence. Its address stays fixed while it lives, since the slot
// table holds it by unique_ptr and may grow without moving it.
struct TweenCore {
  uint32_t slot = 0;
  uint32_t generation = 0;
  std::unique_ptr<tween_detail::Driver> driver;  // null for a sequence
  bool isSequence = false;
  Ref<Object> target;
  bool hasTarget = false;
  std::string id;
  Ease ease = Ease::OutQuad;
  // For a sequence this is the timeline length, which grows as steps are added.
  double duration = 0;  // one pass
  double delay = 0;
  int loops = 1;  // -1 forever
  LoopType loopType = LoopType::Restart;
  bool relative = false;
  bool ignoreTimeScale = false;
  bool paused = false;
  // Only a mark: the core stays allocated until Collect or a Reset outside the frame loop.
  bool killed = false;
  bool started = false;  // start values read (a sequence: its timeline has begun)
  // Keeps onComplete from running again while the tween stays at its end; going back before the
  // end clears it.
  bool completed = false;
  // Set while the tween's own callbacks may run; control calls made then wait until they return.
  bool updating = false;
  bool pendingComplete = false;
  bool pendingRestart = false;
  TweenCore* owner = nullptr;  // the sequence holding it
  double time = 0;             // seconds played, delay included
  Callback onComplete, onUpdate;

  // Sequences.
  std::vector<Item> items;
  // Where Join places its tween: the start of the last one appended, inserted or prepended.
  double lastInsert = 0;
  bool sorted = true;
  int64_t loop = 0;
  double cursor = -1;  // timeline position within the current loop; -1 before its first step
};

class TweenSystem final : public FrameSystem {
 public:
  void AfterUpdate(float dt, float unscaledDt) override;
  void Reset() override;
};

struct SlotEntry {
  std::unique_ptr<TweenCore> core;
  // Outlives the core and goes up when the slot is freed, which is what makes old handles stale.
  uint32_t generation = 1;
};

struct State {
  std::vector<SlotEntry> slots = std::vector<SlotEntry>(1);  // slot 0 is the handle to nothing
  std::vector<uint32_t> freeSlots;
  // May still list killed or adopted tweens until Collect runs, so readers must skip those.
  std::vector<uint32_t> active;  // tweens playing on their own, in creation order
  bool advancing = false;
  bool registered = false;
  TweenSystem system;
  Rng shakeRng{0x5ba4e};
};

State& S() {
  static State state;
  return state;
}

// Registers the frame system on first use, then takes a freed slot or adds one. Each new core
// joins the active list, even one that a sequence adopts a moment later.
TweenCore* NewCore() {
  State& s = S();
  if (!s.registered) {
    FrameSystems::Add(&s.system, 300);
    s.registered = true;
  }
  uint32_t slot;
  if (!s.freeSlots.empty()) {
    slot = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(s.slots.size());
    s.slots.emplace_back();
  }
  SlotEntry& entry = s.slots[slot];
  entry.core = std::make_unique<TweenCore>();
  entry.core->slot = slot;
  entry.core->generation = entry.generation;
  s.active.push_back(slot);
  return entry.core.get();
}

// Frees a sequence's children before the core that lists them. It leaves the active list alone, so
// Collect has to drop the slots.
void Free(TweenCore* core) {
  State& s = S();
  for (const Item& item : core->items)
    if (item.tween) Free(item.tween);
  const uint32_t slot = core->slot;
  s.slots[slot].core.reset();
  s.slots[slot].generation++;
  s.freeSlots.push_back(slot);
}

// Gives null for the empty handle, a freed slot, or a slot reused since the handle was made.
TweenCore* Resolve(const Tween& t) {
  State& s = S();
  const uint32_t slot = TweenAccess::Slot(t);
  if (slot == 0 || slot >= s.slots.size()) return nullptr;
  SlotEntry& entry = s.slots[slot];
  return entry.core && entry.generation == TweenAccess::Generation(t) ? entry.core.get() : nullptr;
}

Tween HandleOf(const TweenCore& c) {
  return TweenAccess::Make(c.slot, c.generation);
}

// A child counts as dead as soon as any sequence above it is killed, although its own flag is not
// set.
bool Alive(const TweenCore* c) {
  for (; c; c = c->owner)
    if (c->killed) return false;
  return true;
}

TweenCore* Root(TweenCore* c) {
  while (c->owner) c = c->owner;
  return c;
}

// hasTarget tells a tween that never had a target from one whose target was destroyed; both hold a
// null reference.
bool TargetGone(const TweenCore& c) {
  return c.hasTarget && c.target.get() == nullptr;
}

void Call(const Callback& cb) {
  if (!cb) return;
  const Callback hold = cb;  // the callback may replace itself
  (*hold)();
}

// An empty function becomes a null pointer, which Call skips.
Callback MakeCallback(std::function<void()> fn) {
  if (!fn) return nullptr;
  return std::make_shared<const std::function<void()>>(std::move(fn));
}

// Full length with delay and loops: delay 0.5, duration 1 and 3 loops give 3.5.
double Length(const TweenCore& c) {
  return c.loops < 0 ? kForever : c.delay + c.duration * c.loops;
}

// Which loop p (seconds after the delay) falls in, and how far into it.
struct LoopPos {
  int64_t loop;
  double t;
};
// With duration 2 and 3 loops, p = 5 gives loop 2 at 1 second. p = 6 gives loop 2 at 2 seconds, so
// the final moment belongs to the end of the last loop and not to a fourth one. A zero duration is
// answered first to avoid dividing by it.
LoopPos Locate(const TweenCore& c, double p) {
  if (c.duration <= 0) return {c.loops < 0 ? 0 : c.loops - 1, 0};
  const auto k = static_cast<int64_t>(std::floor(p / c.duration));
  if (c.loops >= 0 && k >= c.loops) return {c.loops - 1, c.duration};
  return {k, p - static_cast<double>(k) * c.duration};
}

bool Backward(const TweenCore& c, int64_t loop) {
  return c.loopType == LoopType::Yoyo && (loop & 1);
}

void Goto(TweenCore& c, double time, bool fire);

// Moves a sequence's timeline within its current loop to b; callbacks run when moving forward with fire.
// Returns false once the sequence was killed on the way.
bool MoveTimeline(TweenCore& s, double b, bool fire) {
  const double a = s.cursor;
  if (b >= a) {
    for (Item& item : s.items) {
      // Items are sorted by start time, so nothing later can be due.
      if (item.at > b) break;
      if (item.tween) {
        TweenCore& c = *item.tween;
        const double local = std::min(b - item.at, Length(c));
        // A child that has not started gets its Goto even when local equals its time, so that its
        // start values are read.
        if (!(c.started && c.time == local)) Goto(c, local, fire);
      } else if (fire && item.at > a) {
        Call(item.callback);
      }
      // A callback may have killed the sequence, so leave before touching another item.
      if (!Alive(&s)) return false;
    }
  } else {
    // Going back visits later items first, so where two tweens change the same value the earlier
    // one writes last. Clamping to 0 returns items that lie after b to their start.
    for (auto it = s.items.rbegin(); it != s.items.rend(); ++it) {
      if (!it->tween || !it->tween->started) continue;
      TweenCore& c = *it->tween;
      const double local = std::clamp(b - it->at, 0.0, Length(c));
      if (c.time != local) Goto(c, local, false);
      if (!Alive(&s)) return false;
    }
  }
  s.cursor = b;
  return true;
}

// Puts a started tween back on its start values, children last to first.
void Rewind(TweenCore& c) {
  c.time = 0;
  c.completed = false;
  if (!c.started) return;
  if (c.isSequence) {
    for (auto it = c.items.rbegin(); it != c.items.rend(); ++it)
      if (it->tween) Rewind(*it->tween);
    c.loop = 0;
    c.cursor = -1;
    c.started = false;  // its timeline begins again, callbacks included; children keep their start values
  } else if (!TargetGone(c)) {
    c.driver->Apply(0);
  }
}

// Shared end of a step: the per-frame callback, then completion once the end is reached.
void Finish(TweenCore& c, double time, bool fire) {
  // Runs whatever fire says; fire holds back only onComplete here.
  Call(c.onUpdate);
  // onUpdate may have killed the tween, and a killed tween must not complete.
  if (!Alive(&c)) return;
  if (time >= Length(c)) {
    if (!c.completed) {
      c.completed = true;
      if (fire) Call(c.onComplete);
    }
  } else {
    c.completed = false;
  }
}

// Start runs just once per start, and Goto gets here only after the delay, so the start value is
// the one found at that moment. In a yoyo of duration 2, p = 2.5 is loop 1 at 0.5 seconds:
// fraction 0.25, turned into 0.75.
void GotoValue(TweenCore& c, double time, double p, bool fire) {
  if (!c.started) {
    c.started = true;
    c.driver->Start(c.relative);
  }
  const LoopPos lp = Locate(c, p);
  // A zero duration counts as a finished pass.
  double fraction = c.duration > 0 ? lp.t / c.duration : 1.0;
  if (Backward(c, lp.loop)) fraction = 1 - fraction;
  c.driver->Apply(EaseValue(c.ease, static_cast<float>(fraction)));
  Finish(c, time, fire);
}

void GotoSequence(TweenCore& s, double time, double p, bool fire) {
  if (!s.started) {
    s.started = true;
    s.loop = 0;
    s.cursor = -1;
    if (!s.sorted) {
      // The sort is stable so that steps with equal times play in the order they were added.
      std::stable_sort(s.items.begin(), s.items.end(),
                       [](const Item& a, const Item& b) { return a.at < b.at; });
      s.sorted = true;
    }
  }
  const LoopPos lp = Locate(s, p);
  const bool yoyo = s.loopType == LoopType::Yoyo;
  // Plays each loop passed to its end, so a long frame skips no forward callbacks. With duration 1
  // and restart loops, a step from 0.9 to 2.1 finishes loop 0, plays all of loop 1, then moves to
  // 0.1 in loop 2.
  while (s.loop < lp.loop) {
    if (!MoveTimeline(s, Backward(s, s.loop) ? 0.0 : s.duration, fire)) return;
    ++s.loop;
    // A restart loop puts the children back and resets the cursor so callbacks at 0 run again. A
    // yoyo keeps its cursor, since the next loop runs back from there.
    if (!yoyo) {
      for (auto it = s.items.rbegin(); it != s.items.rend(); ++it)
        if (it->tween) Rewind(*it->tween);
      s.cursor = -1;
    }
  }
  // Only when a yoyo sequence holding this one plays it backward. Behind a restart the earlier loop is
  // rebuilt by playing forward from its start (children were rewound), so back to each loop's beginning.
  while (s.loop > lp.loop) {
    if (!MoveTimeline(s, Backward(s, s.loop) ? s.duration : 0.0, false)) return;
    --s.loop;
  }
  if (!MoveTimeline(s, Backward(s, lp.loop) ? s.duration - lp.t : lp.t, fire)) return;
  Finish(s, time, fire);
}

// Brings a tween to `time` seconds (delay included) of its own clock.
void Goto(TweenCore& c, double time, bool fire) {
  time = std::clamp(time, 0.0, Length(c));
  c.time = time;
  double p = time - c.delay;
  if (p < 0) {
    // Still in the delay: only the clock has moved. A tween that has started holds its start value
    // instead, for instance during the delay after a restart.
    if (!c.started) return;
    p = 0;
  }
  if (TargetGone(c)) {
    Root(&c)->killed = true;  // ends quietly, with whatever holds it
    return;
  }
  if (c.isSequence)
    GotoSequence(c, time, p, fire);
  else
    GotoValue(c, time, p, fire);
}

// Jumps a tween playing on its own to its end (of the current loop when it loops forever) and completes it.
void CompleteNow(TweenCore& c) {
  double end = Length(c);
  if (end == kForever) {
    const double p = std::max(0.0, c.time - c.delay);
    const double passes = c.duration > 0 ? std::floor(p / c.duration) + 1 : 1;
    end = c.delay + passes * c.duration;
  }
  // Makes Complete and Restart calls from the callbacks below wait for Settle instead of entering
  // Goto again.
  c.updating = true;
  Goto(c, end, true);
  // Finish cannot complete a tween that loops forever, so its completion is recorded here.
  if (Alive(&c) && !c.completed) {
    c.completed = true;
    Call(c.onComplete);
  }
  c.updating = false;
}

// After a tween's callbacks ran: carries out what they asked for, then removes it once complete. A request
// to complete made while completing (say a kill-all from its own update) changes nothing; a restart wins.
void Settle(TweenCore& c) {
  if (c.killed) return;
  if (c.pendingComplete && !c.pendingRestart) {
    if (!c.completed) CompleteNow(c);
    c.pendingComplete = false;
    if (c.killed) return;
  }
  // Checked after the completion above, whose callbacks may themselves ask for a restart. Rewind
  // clears completed, which keeps the tween from being killed below.
  if (c.pendingRestart) {
    c.pendingRestart = c.pendingComplete = false;
    Rewind(c);
    c.paused = false;
    return;
  }
  if (c.completed) c.killed = true;
}

void Step(TweenCore& c, double dt) {
  c.updating = true;
  Goto(c, c.time + dt, true);
  c.updating = false;
  Settle(c);
}

// Packs the active list in place, keeping its order. Must not run while AfterUpdate is looping,
// because it frees cores.
void Collect() {
  State& s = S();
  size_t kept = 0;
  for (const uint32_t slot : s.active) {
    TweenCore* c = s.slots[slot].core.get();
    if (!c || c->owner) continue;  // freed, or now held by a sequence
    if (c->killed)
      Free(c);
    else
      s.active[kept++] = slot;
  }
  s.active.resize(kept);
}

void TweenSystem::AfterUpdate(float dt, float unscaledDt) {
  State& s = S();
  s.advancing = true;
  const size_t count = s.active.size();  // tweens made from here on start next frame
  // Loops by index because callbacks can create tweens and make the active list reallocate.
  for (size_t i = 0; i < count; ++i) {
    TweenCore* c = s.slots[s.active[i]].core.get();
    if (!c || c->killed || c->owner) continue;
    // Tested before the pause, so a paused tween also goes once its target is destroyed.
    if (TargetGone(*c)) {
      c->killed = true;
      continue;
    }
    if (c->paused) continue;
    // The top-level tween picks the clock; its children follow the sequence's time and their own
    // setting is not read.
    Step(*c, c->ignoreTimeScale ? unscaledDt : dt);
  }
  s.advancing = false;
  Collect();
}

void TweenSystem::Reset() {
  State& s = S();
  if (s.advancing) {  // a callback ended the App: free nothing under the running loop
    for (SlotEntry& e : s.slots)
      if (e.core) e.core->killed = true;
    return;
  }
  s.freeSlots.clear();
  // Counts down so that the lowest slots end up at the back of the free list and are handed out
  // first.
  for (uint32_t slot = static_cast<uint32_t>(s.slots.size()) - 1; slot >= 1; --slot) {
    SlotEntry& e = s.slots[slot];
    if (e.core) {
      e.core.reset();
      e.generation++;
    }
    s.freeSlots.push_back(slot);
  }
  s.active.clear();
  s.registered = false;  // registered again by the next tween, whatever the next App did with the systems
  s.shakeRng.Seed(0x5ba4e);
}

// Negative, infinite and NaN values become 0, which keeps the timeline sums and the sort valid.
double Sanitize(float seconds, const char* what) {
  if (std::isfinite(seconds) && seconds >= 0) return seconds;
  Logger::Warning(std::string("tween: ") + what + " must be a finite number of seconds, 0 or more; 0 used");
  return 0;
}

// A tween inside a sequence, whose place on the timeline is already fixed.
bool TimingFixed(const TweenCore& c, const char* what) {
  if (!c.owner) return false;
  Logger::Warning(std::string("tween: ") + what + " of a tween inside a sequence is fixed when it is added");
  return true;
}

// Dead handles give null silently; a live child gives null with a warning.
TweenCore* Controllable(const Tween& t, const char* what) {
  TweenCore* c = Resolve(t);
  if (!c || !Alive(c)) return nullptr;
  if (c->owner) {
    Logger::Warning(std::string("tween: ") + what +
                    " of a tween inside a sequence ignored; control the sequence");
    return nullptr;
  }
  return c;
}

// Searches nested sequences too, so a match deep inside picks the whole top-level sequence.
bool Matches(const TweenCore& c, const Object* a, const Object* b) {
  if (c.hasTarget) {
    const Object* t = c.target.get();
    if (t && (t == a || t == b)) return true;
  }
  for (const Item& item : c.items)
    if (item.tween && Matches(*item.tween, a, b)) return true;
  return false;
}

bool HasId(const TweenCore& c, std::string_view id) {
  return c.id == id;
}

// Kills (or completes) every top-level tween that pred picks; returns how many.
template <class Pred>
int KillWhere(Pred&& pred, bool complete) {
  State& s = S();
  // Handles are gathered first because completing a tween runs callbacks that may change the
  // active list. One that has ended by the time its turn comes is ignored by Kill.
  std::vector<Tween> picked;
  for (const uint32_t slot : s.active) {
    TweenCore* c = s.slots[slot].core.get();
    if (c && !c->killed && !c->owner && pred(*c)) picked.push_back(HandleOf(*c));
  }
  for (const Tween& t : picked) t.Kill(complete);
  return static_cast<int>(picked.size());
}

// The sequence a step can be added to.
TweenCore* Building(const Tween& seq) {
  TweenCore* s = Resolve(seq);
  if (!s || !Alive(s) || !s->isSequence) return nullptr;
  if (s->started) {
    Logger::Warning("tween: a sequence cannot take new steps once it has started");
    return nullptr;
  }
  return s;
}

// The tween a sequence can take in.
TweenCore* Adoptable(TweenCore* s, const Tween& t) {
  TweenCore* c = Resolve(t);
  if (!c || !Alive(c)) {
    Logger::Warning("tween: a sequence was given a tween that is not active; skipped");
    return nullptr;
  }
  if (c->owner) {
    Logger::Warning("tween: a tween already inside a sequence cannot join another; skipped");
    return nullptr;
  }
  // Walks up from the receiving sequence, so a sequence cannot be put inside one of its own
  // children.
  for (const TweenCore* o = s; o; o = o->owner)
    if (o == c) {
      Logger::Warning("tween: a sequence cannot hold itself; skipped");
      return nullptr;
    }
  return c;
}

void Place(TweenCore* s, TweenCore* c, double at) {
  if (c->loops < 0) {
    Logger::Warning("tween: a tween looping forever plays once inside a sequence");
    c->loops = 1;
  }
  Rewind(*c);  // it may have played a frame on its own
  // Makes the start value be read again when the sequence reaches this tween, after earlier steps
  // have moved it.
  c->started = false;
  // From here AfterUpdate skips the tween and Collect drops it from the active list.
  c->owner = s;
  c->paused = false;
  s->items.push_back({at, c, nullptr});
  // A child at 1 with delay 0.5, duration 1 and 2 loops needs a timeline of at least 3.5.
  s->duration = std::max(s->duration, at + Length(*c));
  s->sorted = false;
}

}  // namespace

// Handles.

Tween Tween::SetEase(Ease ease) const {
  if (TweenCore* c = Resolve(*this)) c->ease = ease;
  return *this;
}

Tween Tween::SetDelay(float seconds) const {
  if (TweenCore* c = Resolve(*this); c && !TimingFixed(*c, "the delay"))
    c->delay = Sanitize(seconds, "a delay");
  return *this;
}

Tween Tween::SetUpdate(bool ignoreTimeScale) const {
  if (TweenCore* c = Resolve(*this)) c->ignoreTimeScale = ignoreTimeScale;
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
  TweenCore* c = Resolve(*this);
  if (!c || TimingFixed(*c, "the loop count")) return *this;
  // Any negative count means forever, and 0 becomes 1.
  c->loops = loops < 0 ? -1 : std::max(loops, 1);
  c->loopType = type;
  return *this;
}

Tween Tween::SetRelative(bool relative) const {
  if (TweenCore* c = Resolve(*this)) c->relative = relative;
  return *this;
}

Tween Tween::SetId(std::string id) const {
  if (TweenCore* c = Resolve(*this)) c->id = std::move(id);
  return *this;
}

Tween Tween::SetTarget(Object* target) const {
  if (TweenCore* c = Resolve(*this)) {
    c->target = target;
    c->hasTarget = target != nullptr;
  }
  return *this;
}

Tween Tween::OnComplete(std::function<void()> fn) const {
  if (TweenCore* c = Resolve(*this)) c->onComplete = MakeCallback(std::move(fn));
  return *this;
}

Tween Tween::OnUpdate(std::function<void()> fn) const {
  if (TweenCore* c = Resolve(*this)) c->onUpdate = MakeCallback(std::move(fn));
  return *this;
}

void Tween::Kill(bool complete) const {
  if (complete) {
    Complete();
  } else if (TweenCore* c = Controllable(*this, "Kill")) {
    c->killed = true;
  }
}

void Tween::Complete() const {
  TweenCore* c = Controllable(*this, "Complete");
  if (!c) return;
  // Called from the tween's own callbacks: Settle does the work once they return.
  if (c->updating) {
    c->pendingComplete = true;
    return;
  }
  if (TargetGone(*c)) {
    c->killed = true;
    return;
  }
  CompleteNow(*c);
  Settle(*c);
}

void Tween::Pause() const {
  if (TweenCore* c = Controllable(*this, "Pause")) c->paused = true;
}

void Tween::Play() const {
  if (TweenCore* c = Controllable(*this, "Play")) c->paused = false;
}

void Tween::Restart() const {
  TweenCore* c = Controllable(*this, "Restart");
  if (!c) return;
  if (c->updating) {
    c->pendingRestart = true;
    return;
  }
  Rewind(*c);
  c->paused = false;
}

bool Tween::IsActive() const {
  const TweenCore* c = Resolve(*this);
  return c && Alive(c);
}

bool Tween::IsPlaying() const {
  TweenCore* c = Resolve(*this);
  // Children cannot be paused themselves, so the outermost sequence's pause decides.
  return c && Alive(c) && !Root(c)->paused && !c->completed;
}

float Tween::Duration() const {
  const TweenCore* c = Resolve(*this);
  return c ? static_cast<float>(c->duration) : 0.0f;
}

// Sequences.

Sequence Sequence::Append(Tween tween) const {
  if (TweenCore* s = Building(tween_))
    if (TweenCore* c = Adoptable(s, tween)) {
      // Read before Place extends the duration. Appending 2 seconds, then 1, puts the second at 2;
      // joining a third of 4 seconds also starts at 2 and stretches the timeline to 6.
      s->lastInsert = s->duration;
      Place(s, c, s->duration);
    }
  return *this;
}

Sequence Sequence::Join(Tween tween) const {
  if (TweenCore* s = Building(tween_))
    if (TweenCore* c = Adoptable(s, tween)) Place(s, c, s->lastInsert);
  return *this;
}

Sequence Sequence::Insert(float atTime, Tween tween) const {
  if (TweenCore* s = Building(tween_))
    if (TweenCore* c = Adoptable(s, tween)) {
      s->lastInsert = Sanitize(atTime, "an insert time");
      Place(s, c, s->lastInsert);
    }
  return *this;
}

Sequence Sequence::Prepend(Tween tween) const {
  if (TweenCore* s = Building(tween_))
    if (TweenCore* c = Adoptable(s, tween)) {
      // Place will cut an endless tween to one loop, so its shift is one pass; Length would be
      // infinite here.
      const double shift = c->loops < 0 ? c->delay + c->duration : Length(*c);
      for (Item& item : s->items) item.at += shift;
      s->duration += shift;
      s->lastInsert = 0;
      Place(s, c, 0);
    }
  return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
  // Moves only the end: the next Append starts later, while Join still goes with the last tween.
  if (TweenCore* s = Building(tween_)) s->duration += Sanitize(seconds, "an interval");
  return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> fn) const {
  // No sorting is needed: no item starts after the current duration, so this one belongs last.
  if (TweenCore* s = Building(tween_))
    s->items.push_back({s->duration, nullptr, MakeCallback(std::move(fn))});
  return *this;
}

Sequence Sequence::InsertCallback(float atTime, std::function<void()> fn) const {
  if (TweenCore* s = Building(tween_)) {
    const double at = Sanitize(atTime, "a callback time");
    s->items.push_back({at, nullptr, MakeCallback(std::move(fn))});
    // Extends the timeline so that a callback placed past the end is still reached.
    s->duration = std::max(s->duration, at);
    s->sorted = false;
  }
  return *this;
}

namespace tween_detail {

// The start value is not read here, so setup calls chained onto the handle take effect before the
// first step.
Tween Create(std::unique_ptr<Driver> driver, float duration, Object* target, Ease ease) {
  TweenCore* c = NewCore();
  c->driver = std::move(driver);
  c->duration = Sanitize(duration, "a duration");
  c->ease = ease;
  c->target = target;
  c->hasTarget = target != nullptr;
  return HandleOf(*c);
}

Tween Skip(const char* what) {
  Logger::Warning(std::string("tween: ") + what + " was given nothing to animate; skipped");
  return Tween();
}

Rng& ShakeRng() {
  return S().shakeRng;
}

}  // namespace tween_detail

namespace Tweens {

// It is active at once, so add its steps before the next frame update; an empty sequence without a
// delay completes on its first step.
Sequence NewSequence() {
  TweenCore* c = NewCore();
  c->isSequence = true;
  c->ease = Ease::Linear;
  return TweenAccess::MakeSequence(HandleOf(*c));
}

int Kill(Object* target, bool complete) {
  if (!target) return 0;
  // A scene object and its transform are one target.
  const Object* other = nullptr;
  if (auto* so = dynamic_cast<SceneObject*>(target))
    other = &so->transform();
  else if (auto* tr = dynamic_cast<Transform*>(target))
    other = tr->gameObject();
  return KillWhere([&](const TweenCore& c) { return Matches(c, target, other); }, complete);
}

int KillById(std::string_view id, bool complete) {
  // Tweens without an id hold an empty one, so an empty search would match all of them.
  if (id.empty()) return 0;
  return KillWhere([&](const TweenCore& c) { return HasId(c, id); }, complete);
}

void KillAll(bool complete) {
  KillWhere([](const TweenCore&) { return true; }, complete);
}

int ActiveCount() {
  State& s = S();
  int n = 0;
  for (const uint32_t slot : s.active) {
    const TweenCore* c = s.slots[slot].core.get();
    if (c && !c->killed && !c->owner) ++n;
  }
  return n;
}

}  // namespace Tweens
}  // namespace wobble
