/*
 * Fills the level manager with the state of a finished round, chosen from a table of named cases,
 * so that the results scene has something to show. Suffixes on the case name also subscribe to
 * scene loads, and a component created in the results scene then works the reward step by polling
 * its state each frame.
 */
#include "devtools/result_preview.hpp"

#include <string>

#include "core/level_manager.hpp"
#include "flow/process_services.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "results/result_manager.hpp"

namespace wobble {
namespace {

// Presses the reward step's buttons for the preview, as asked.
class ResultPreviewDriver : public Component {
 public:
  bool spin = false, decline = false;
  void Update() override {
    ResultManager* rm = ResultManager::Instance();
    if (!rm) return;
    // Update runs every frame, so the step and the clicked flag together keep the spin from being
    // pressed again.
    if (spin && rm->step() == ResultManager::Step::WheelIdle && !rm->isSpinClicked) rm->SpinClicked();
    if (decline && rm->step() == ResultManager::Step::PrizeShown && !rm->isRewardReceived) {
      // A prize is turned down on the reward screen; without that screen, the no-prize Continue
      // button is the way on.
      if (rm->RewardScreen && rm->RewardScreen->activeSelf())
        rm->SkipRewardClicked();
      else if (rm->NoSpinRewardContinueBtn && rm->NoSpinRewardContinueBtn->activeSelf())
        rm->ZeroRewardContinueClicked();
    }
  }
};

// Positions 1..n over the roster, the player at `player`.
void Place(std::vector<PlayerInfoRef>& roster, int player) {
  // The others take the free positions in roster order: with the player at 2, they get 1, 3, 4 and
  // so on. The player's position must lie within 1 to the roster's size, or the numbering has a
  // gap.
  int next = 1;
  for (size_t i = 0; i < roster.size(); ++i) {
    if (i == 0) {
      roster[0]->_Position = player;
      continue;
    }
    if (next == player) ++next;
    roster[i]->_Position = next++;
  }
}

}  // namespace

bool PrepareResultPreview(std::string_view kind) {
  const size_t plus = kind.find('+');
  const std::string_view base = kind.substr(0, plus);
  // The extras keep their plus signs: "normal-win+spin" splits into "normal-win" and "+spin".
  // Unknown extras are ignored.
  const std::string_view extras = plus == std::string_view::npos ? std::string_view{} : kind.substr(plus);
  struct Case {
    std::string_view name;
    bool tournament;
    std::array<int, 3> results;
    int position;
    int finalists;  // the roster's size at the end (0: all twenty)
  };
  static constexpr Case kCases[] = {
      {"normal-win", false, {1, 0, 0}, 2, 0},     {"normal-7th", false, {-1, 0, 0}, 7, 0},
      {"normal-loss", false, {-1, 0, 0}, 14, 0},  {"tournament-final", true, {1, 1, 1}, 1, 5},
      {"tournament-out", true, {1, 1, -1}, 4, 5},
  };
  const Case* c = nullptr;
  for (const Case& k : kCases)
    if (k.name == base) c = &k;
  // Leaves before any service or roster is touched.
  if (!c) return false;

  EnsureProcessServices();
  LevelManager* lm = LevelManager::Instance();
  lm->SetUpAllPlayersInfo(19);
  lm->IsTournmentMode = c->tournament;
  lm->Results = c->results;
  lm->SectionNumber = c->tournament ? 4 : 1;
  lm->levelIndex = 0;
  lm->SelectedLevel = c->tournament ? MovementType::HaxMovement : MovementType::DoorDash;
  // Has to come before Place, so that positions run from 1 to 5 without gaps; the player is entry
  // 0 and survives the cut.
  if (c->finalists > 0) lm->AllPlayersInfo.resize(static_cast<size_t>(c->finalists));
  Place(lm->AllPlayersInfo, c->position);
  Logger::Info("results preview: " + std::string(kind));

  const bool spin = extras.find("+spin") != std::string_view::npos;
  const bool decline = extras.find("+decline") != std::string_view::npos;
  if (spin || decline) {
    static int subscription = 0;
    // Replaces the subscription of an earlier call, so one load doesn't create two drivers.
    if (subscription) SceneManager::UnsubscribeSceneLoaded(subscription);
    subscription = SceneManager::SubscribeSceneLoaded([spin, decline](Scene& s) {
      if (s.name() != "_Result") return;
      auto* driver = SceneObject::Create("ResultPreviewDriver")->AddComponent<ResultPreviewDriver>();
      // Declining needs a prize on show first, so "+decline" alone spins as well.
      driver->spin = spin || decline;
      driver->decline = decline;
    });
  }
  return true;
}

}  // namespace wobble
