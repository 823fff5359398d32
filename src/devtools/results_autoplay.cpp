#include "devtools/results_autoplay.hpp"

#include "ads/ads_manager.hpp"
#include "ads/house_video.hpp"
#include "devtools/ui_taps.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/selectable.hpp"
#include "results/result_manager.hpp"
#include "results/rewards.hpp"

namespace wobble {
namespace {
// How long a person looks at a new screen before pressing on.
constexpr float kReadSeconds = 0.6f;
}  // namespace

bool ResultsAutoplay::Press(ui::Button* b) {
  if (!b) return false;
  Tap(*b);
  shownFor_ = 0;
  return true;
}

void ResultsAutoplay::Spin(ui::Button& spin) {
  Press(&spin);
  if (!choices_.wheelSegment) return;
  // The wheel draws in a later frame of the same routine; nothing else draws in between.
  for (uint32_t seed = 1;; ++seed) {
    Rng probe(seed);
    if (probe.Range(0, Rewards::kWheelSegments) != *choices_.wheelSegment) continue;
    Random::InitState(seed);
    return;
  }
}

void ResultsAutoplay::Act() {
  const float dt = Time::unscaledDeltaTime();
  shownFor_ += dt;
  // A video on screen: watched to its end, then closed, as a viewer who wants the prize does.
  if (HouseVideoCard* card = HouseVideoProvider::ShownCard()) {
    if (card->earned() && shownFor_ >= kReadSeconds) Press(ShownButton(card->CloseButton.get()));
    return;
  }
  ResultManager* rm = ResultManager::Instance();
  if (pressedOnward_ || !rm || rm->leaving() || shownFor_ < kReadSeconds) return;
  if (ui::Button* spin = ShownButton(rm->SpinBtn.get())) return Spin(*spin);
  if (Press(ShownButton(rm->NoSpinRewardContinueBtn.get()))) return;
  if (rm->RewardScreen && rm->RewardScreen->activeInHierarchy()) {
    prizeFor_ += dt;
    const AdsManager* ads = AdsManager::Instance();
    const bool offered = ads && ads->IsRewardedAvailableToShow;
    if (choices_.watchVideo && !triedVideo_ && offered)
      triedVideo_ = Press(ShownButton("COLLECT"));
    else if (!choices_.watchVideo || triedVideo_ || prizeFor_ > kVideoWaitSeconds)
      Press(ShownButton("NO THANKS"));
    return;
  }
  if (!rm->onwardButtonsShown) return;
  if (choices_.menuOnly) {
    pressedOnward_ = Press(ShownButton(rm->MenuBtn.get()));
    return;
  }
  pressedOnward_ = Press(ShownButton(rm->NormalContinueBtn.get())) ||
                   Press(ShownButton(rm->TournamentContinueBtn.get())) ||
                   Press(ShownButton(rm->MenuBtn.get()));
}

}  // namespace wobble
