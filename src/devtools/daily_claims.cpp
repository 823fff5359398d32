/*
 * Plays the daily reward calendar unattended. AttachDailyClaimer installs a settable clock and
 * listens for scene loads, so entering _MainMenu creates a driver; on its updates the driver opens
 * the calendar, moves the clock on when no claim is offered and leaves the tapping to
 * TapDailyRewardPanel. Options, clock and count live in gClaimer, outside the scene, so they carry
 * over from one menu visit to the next.
 */
#include "devtools/daily_claims.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>

#include "core/prefs_keys.hpp"
#include "daily/daily_reward_system.hpp"
#include "devtools/ui_taps.hpp"
#include "platform/runtime/time.hpp"
#include "platform/runtime/wall_clock.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/selectable.hpp"

namespace wobble {
namespace {

// What a person takes to look at the calendar before tapping.
constexpr float kReadSeconds = 0.5f;

struct Claimer {
  DailyClaimerOptions options;
  std::shared_ptr<ManualWallClock> clock;
  int claimed = 0;
  int sub = 0;
};
std::unique_ptr<Claimer> gClaimer;

class DailyClaimerDriver : public Component {
 public:
  void Update() override {
    Claimer* c = gClaimer.get();
    if (!c || c->claimed >= c->options.claims) return;
    if (!DailyRewardSystem::Instance()) {
      if (ui::Button* gift = ShownButtonNamed("DailyReward")) Tap(*gift);
      return;
    }
    // A player who comes back once the next day is due: 20 hours after the stored claim.
    DailyRewardSystem* drs = DailyRewardSystem::Instance();
    // The clock only moves forward: a claim stored at 10:00 sets it to 06:00 the next day, unless
    // it is already later. A stored time that does not parse leaves it alone.
    if (!drs->ClaimOffered() && drs->currRewardDay <= DailyRewardSystem::kDays)
      if (auto last = Clock::ParseIso8601(Pref::DailyRewardTime.Get()))
        c->clock->Set(std::max(c->clock->Now(), *last + std::chrono::hours(20)));
    bool claimed = false;
    if (TapDailyRewardPanel(&claimed) && claimed) ++c->claimed;
  }
};

}  // namespace

bool TapDailyRewardPanel(bool* claimed) {
  if (claimed) *claimed = false;
  DailyRewardSystem* drs = DailyRewardSystem::Instance();
  if (!drs) return false;
  // Up a moment first, in real time: the panel is made to be looked at.
  static Ref<DailyRewardSystem> seen;
  static double seenAt = 0;
  if (seen.get() != drs) {
    seen = drs;
    seenAt = Time::unscaledTimeAsDouble();
  }
  if (Time::unscaledTimeAsDouble() - seenAt < kReadSeconds) return false;
  // Restarted before a button is looked for, so a try that finds nothing to press also waits the
  // full time again.
  seenAt = Time::unscaledTimeAsDouble();
  const int day = drs->currRewardDay;
  if (drs->ClaimOffered() && day >= 1 && day <= static_cast<int>(drs->dailyRewardDays.size())) {
    const DailyRewardDayData& d = drs->dailyRewardDays[day - 1];
    if (ui::Button* b = d.dayBtn ? ShownButton(d.dayBtn->gameObject()) : nullptr) {
      Tap(*b);
      // The day moving on during the tap is the proof of a claim.
      if (claimed) *claimed = drs->currRewardDay != day;
      return true;
    }
  }
  if (ui::Button* close = drs->closeBtn ? ShownButton(drs->closeBtn.get()) : nullptr) {
    Tap(*close);
    return true;
  }
  return false;
}

void AttachDailyClaimer(const DailyClaimerOptions& options) {
  // Without this, a second attach would leave two subscriptions, each adding a driver.
  if (gClaimer && gClaimer->sub) SceneManager::UnsubscribeSceneLoaded(gClaimer->sub);
  gClaimer = std::make_unique<Claimer>();
  gClaimer->options = options;
  gClaimer->clock = std::make_shared<ManualWallClock>(std::chrono::system_clock::now());
  Clock::Install(gClaimer->clock);
  // The lambda keeps its own count: with killInClaim 2 the hook's first call returns and its
  // second raises the signal.
  if (options.killInClaim > 0)
    DailyRewardSystem::BeforeClaimCommit = [n = 0, k = options.killInClaim]() mutable {
      if (++n == k) raise(SIGKILL);
    };
  gClaimer->sub = SceneManager::SubscribeSceneLoaded([](Scene& s) {
    if (s.name() == "_MainMenu") SceneObject::Create("DailyClaimer")->AddComponent<DailyClaimerDriver>();
  });
}

}  // namespace wobble
