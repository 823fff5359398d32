/*
 * Runs a visit to the results scene as a chain of coroutines: the podium with its crowd, crowns
 * and level completion, then a tournament or a normal reward step, then the way out. Button
 * handlers mostly set flags such as isSpinClicked and isRewardReceived, which the waiting
 * coroutines poll, while step_ says which stage is open. Earnings gather in levelXpCount and
 * levelCoinsCount and are stored once, by the finished count-up or by CollectReward, whichever
 * comes first. The onward buttons pass through BeginOnward, which collects before the run's state
 * in LevelManager is reset and the next scene loads.
 */
#include "results/result_manager.hpp"

#include <algorithm>
#include <string>

#include "ads/ads_manager.hpp"
#include "bots/enemy_controller.hpp"
#include "characters/body_impact.hpp"
#include "characters/dances.hpp"
#include "characters/hand_contact.hpp"
#include "characters/id_card.hpp"
#include "characters/impact_contact.hpp"
#include "characters/positional_dance_trigger.hpp"
#include "characters/skins.hpp"
#include "characters/velk_controller.hpp"
#include "core/catalogue.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "core/xp_level.hpp"
#include "platform/anim/animator.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/memory.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/world_label.hpp"
#include "results/coins_collection_animation.hpp"
#include "results/rewards.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {

constexpr int kCrowdSize = 17;
constexpr int kCrowdFirstEntry = 3;
constexpr float kStandRise = 10;
constexpr float kStandRiseSeconds = 0.5f;
constexpr float kPlaceInterval = 0.2f;
// Indices into PositionalCharecters, after 0 to 2 for the first three: stand 3 takes a player who
// lost, stand 4 one who came 4th to 10th in a normal level.
constexpr int kPlayerBadStand = 3;
constexpr int kPlayerPlacedStand = 4;
constexpr const char* kFailedVideoLine = "\n\n\nFailed callbak here\n\n\n";

void PlayConfetti() {
  if (SoundManager* s = SoundManager::Instance()) s->PlayFX(s->Confetti, 0.3f);
}
void SetText(const Ref<ui::Label>& label, std::string text) {
  if (label) label->text = std::move(text);
}
int PodiumDance() {
  return Pref::SelectedDance.Get(Pref::kSelectedDancePodiumDefault);
}

}  // namespace

// ---------------------------------------------------------------- set-up

void ResultManager::Awake() {
  ClaimSceneInstance(this);
}

void ResultManager::OnEnable() {
  // Unused assets out, the allocator's idle memory back (the engine's garbage collection).
  DeviceMemory::UnloadUnusedAssets();
  DeviceMemory::Trim();
  Time::SetTargetFrameRate(30);
  sceneIn_.Watch("_Result");
  LevelManager* lm = LevelManager::Instance();
  // A look worn for a single try ends here. The stored choice has to be put back before
  // SelectedSkin is read further down, or the main body would keep the tried look's material.
  if (lm && lm->IsCharecterTryingOnce) {
    lm->IsCharecterTryingOnce = false;
    Pref::SelectedSkin.Set(lm->OriginalSelectedCharecter);
  }
  SetXp(Pref::TotalXp.Get());
  SetText(CoinsText, std::to_string(Pref::TotalCoins.Get()));
  const int skin = Pref::SelectedSkin.Get();
  if (skin >= 0 && skin < static_cast<int>(SkinColorMats.size()) && RendererMainSkin && SkinColorMats[skin])
    RendererMainSkin->material = SkinColorMats[skin];
  if (!podiumStarted_) {  // once per visit, whatever re-enables the component
    podiumStarted_ = true;
    StartCoroutine(PodiumRoutine());
  }
  if (lm) lm->SectionNumber = 1;
}

void ResultManager::OnDisable() {
  sceneIn_.Stop();
}

int ResultManager::PlayerSkin() const {
  const LevelManager* lm = LevelManager::Instance();
  // Entry 0 of AllPlayersInfo is taken as the player, here and in the podium. -1 means there is no
  // record to read a skin from.
  if (!lm || lm->AllPlayersInfo.empty() || !lm->AllPlayersInfo[0]) return -1;
  return lm->AllPlayersInfo[0]->_SkinId;
}

// ---------------------------------------------------------------- the podium

namespace {

// Shows exactly the look of skinId (when the character has it) and its colour material when there is one.
void Wear(SceneObject& character, int skinId, const std::vector<MaterialPtr>& skinColorMats) {
  auto* card = character.GetComponent<IdCard>();
  if (!card) return;
  // An id that is out of range or has no look object leaves the current look on, instead of hiding
  // them all and showing an empty body. The colour below is checked separately, so it can still
  // apply when the look is missing.
  if (skinId >= 0 && skinId < static_cast<int>(card->Skins.size()) && card->Skins[skinId]) {
    for (size_t k = 0; k < card->Skins.size(); ++k)
      if (card->Skins[k] && static_cast<int>(k) != skinId) card->Skins[k]->SetActive(false);
    card->Skins[skinId]->SetActive(false);  // re-enabling the look paints the body again
    card->Skins[skinId]->SetActive(true);
  }
  if (skinId >= 0 && skinId < static_cast<int>(skinColorMats.size()) && skinColorMats[skinId])
    if (auto* look = character.GetComponent<CharacterLook>())
      for (const auto& r : look->BodyRenderers)
        if (r) r->material = skinColorMats[skinId];
}

// Our engine's physics has no cap on how fast touching bodies are pushed apart (other engines
// cap it near 10 m/s), and ragdolls landing on one another at 20 m/s are flung off the set or through the
// floor. Each part of a crowd body is held below kMaxSpeed, so the crowd falls as if through thick air and
// lands in a heap.
class CrowdBody : public Component {
 public:
  static constexpr float kMaxSpeed = 10;
  void FixedUpdate() override {
    auto* v = GetComponent<VelkController>();
    if (!v) return;
    for (const auto& rb : v->Velk_RBParts) {
      if (!rb) continue;
      const Vec3 velocity = rb->velocity();
      const float speed = Math::Magnitude(velocity);
      // Scaling the whole vector keeps the direction of the fall: at 20 m/s the factor is 10 / 20,
      // which gives 10 m/s. Slower parts are not touched.
      if (speed > kMaxSpeed) rb->SetVelocity(velocity * (kMaxSpeed / speed));
    }
  }
};

void Dance(const Ref<SceneObject>& stand, int dance) {
  if (stand)
    if (auto* trigger = stand->GetComponent<PositionalDanceTrigger>()) trigger->TriggerDance(dance);
}

}  // namespace

// Drops one body of the crowd. The caller has already checked the prefab, the manager and the
// roster's length, and they are used here unchecked. The height grows with k, so bodies start one
// above another: k = 0 falls from 15 with entry 3, k = 16 from 31 with entry 19.
void ResultManager::Crowd1(int k) {
  LevelManager* lm = LevelManager::Instance();
  const PlayerInfoRef& info = lm->AllTwentyPlayersInfo[k + kCrowdFirstEntry];
  const Vec3 at(Random::Range(-12.0f, -2.0f), static_cast<float>(k + 15), 15.0f);
  SceneObject* body = FallCharecterPrefab->Instantiate(
      at, FallCharecterPrefab->prototype().transform().rotation(), CrowdParent.get());
  if (!body) return;
  if (auto* brain = body->GetComponent<EnemyController>()) DestroyImmediate(brain);
  // A heap of bodies, not a round: no grabbing, and none of the round's bumps between characters' parts.
  for (HandContact* h : body->GetComponentsInChildren<HandContact>(true)) h->SetEnabled(false);
  for (BodyImpact* b : body->GetComponentsInChildren<BodyImpact>(true)) b->SetEnabled(false);
  for (ImpactContact* i : body->GetComponentsInChildren<ImpactContact>(true)) i->SetEnabled(false);
  if (auto* v = body->GetComponent<VelkController>()) {
    v->ActivateRagdoll();
    // Limp for good: the body's own routines would stand it up again.
    v->autoGetUpWhenPossible = false;
    // Disabled and not removed: CrowdBody still reads the rigid bodies to slow down from this
    // controller's Velk_RBParts.
    v->SetEnabled(false);
    body->AddComponent<CrowdBody>();
  }
  if (auto* card = body->GetComponent<IdCard>()) {
    card->_info = info;
    if (card->_NameText) card->_NameText->SetEnabled(false);
    if (card->_PositionText) card->_PositionText->SetEnabled(false);
  }
  // An empty roster entry still gives a body, in the look the prefab came with.
  if (info) Wear(*body, info->_SkinId, SkinColorMats);
  Crowd.emplace_back(body);
}

// An index outside the list gives a null Ref, which Dance, RaiseStand and DressStand all take as
// nothing to do, so a scene with fewer stands still plays through.
Ref<SceneObject> ResultManager::StandAt(int stand) const {
  return stand >= 0 && stand < static_cast<int>(PositionalCharecters.size()) ? PositionalCharecters[stand]
                                                                             : nullptr;
}

namespace {
void ShowTags(IdCard* card, bool shown) {
  if (!card) return;
  if (card->_NameText) card->_NameText->SetEnabled(shown);
  if (card->_PositionText) card->_PositionText->SetEnabled(shown);
}
}  // namespace

// Lifts the stand by moving the character's parent, so the character rides along. The target is
// relative to the present height, so a second call for the same stand would lift it another 10
// units; the podium raises a stand once per visit.
void ResultManager::RaiseStand(int stand, bool vibrate) {
  SceneObject* character = StandAt(stand).get();
  if (!character) return;
  Transform* parent = character->transform().parent();
  if (!parent) return;
  // Tags draw over the world, so a stand still under the floor would show its tag through it: they come
  // with the stand's arrival.
  Ref<IdCard> card = character->GetComponent<IdCard>();
  ShowTags(card.get(), false);
  Tween rise = DOLocalMoveY(parent, parent->localPosition().y + kStandRise, kStandRiseSeconds);
  rise.OnComplete([card, vibrate] {
    ShowTags(card.get(), true);
    if (vibrate) HeavyVibration();
  });
}

void ResultManager::DressStand(int stand, const PlayerInfo& info) {
  SceneObject* found = StandAt(stand).get();
  if (!found) return;
  SceneObject& character = *found;
  if (auto* card = character.GetComponent<IdCard>()) {
    // The roster's own record, so the tag shares it with the lists.
    const LevelManager* lm = LevelManager::Instance();
    // The record is matched by address, not by its contents, so info has to be an element of
    // AllPlayersInfo for the card to be linked to it. A copy would still set the texts and the
    // look, but leave _info as it was.
    if (lm)
      for (const auto& p : lm->AllPlayersInfo)
        if (p.get() == &info) card->_info = p;
    // The first three stands are named by their index, the other two by the record: position 7 on
    // stand 4 reads 7TH. Players placed 1 to 3 are not sent to those two stands, so 1TH and the
    // like do not come up.
    const std::string place =
        stand < 3 ? Rewards::PlaceText(stand + 1) : std::to_string(info._Position) + "TH";
    if (card->_PositionText) card->_PositionText->text = place;
    if (card->_NameText) card->_NameText->text = NameTagText(info);  // escaped: a name never injects markup
  }
  Wear(character, info._SkinId, SkinColorMats);
}

Routine ResultManager::PodiumRoutine() {
  step_ = Step::Podium;
  // The crowd, one body a frame, from the run's first roster (its entries 3..19).
  if (!FallCharecterPrefab) Logger::Info("results: no crowd template, the podium has no crowd");
  for (int k = 0; k < kCrowdSize && FallCharecterPrefab; ++k) {
    // Fetched again on every pass, because the routine sleeps a frame between bodies and the
    // manager may have changed meanwhile. The last pass has k = 16 and reads entry 19, so a full
    // crowd needs 20 entries; a shorter roster just ends it early.
    LevelManager* lm = LevelManager::Instance();
    if (!lm || k + kCrowdFirstEntry >= static_cast<int>(lm->AllTwentyPlayersInfo.size())) {
      Logger::Info("results: the run's roster has " +
                   std::to_string(lm ? lm->AllTwentyPlayersInfo.size() : 0) +
                   " entries, the crowd stops at " + std::to_string(k));
      break;
    }
    Crowd1(k);
    co_await WaitForNextFrame();
  }

  if (TournamentResultStand) TournamentResultStand->SetActive(true);
  if (NormalResultStand) NormalResultStand->SetActive(false);

  // The first three on their stands, 0.2 s apart.
  for (int i = 0; i < 3; ++i) {
    // A random dance starts on every stand. When entry 0 of the roster, the player, turns out to
    // hold this place, the dance chosen in the preferences replaces it further down.
    Dance(StandAt(i), Random::Range(Dances::kFirstPodiumDance, Dances::kLastDance + 1));
    RaiseStand(i, true);
    if (LevelManager* lm = LevelManager::Instance()) {
      const auto& roster = lm->AllPlayersInfo;
      // The place is looked up by its number, as the roster need not be sorted by position. A
      // place nobody holds keeps its raised, dancing stand, with the look and tag texts unchanged.
      auto it = std::find_if(roster.begin(), roster.end(),
                             [i](const PlayerInfoRef& p) { return p && p->_Position == i + 1; });
      if (it != roster.end()) {
        DressStand(i, **it);
        if (it == roster.begin()) Dance(StandAt(i), PodiumDance());
      }
    }
    co_await WaitForSeconds(kPlaceInterval);
  }

  // What the placing earns.
  LevelManager* lm = LevelManager::Instance();
  const PlayerInfoRef player = lm && !lm->AllPlayersInfo.empty() ? lm->AllPlayersInfo[0] : nullptr;
  // 0 stands for no player record. It is outside the top three and below 4, so such a visit ends
  // on the losing stand, which is then left undressed.
  const int position = player ? player->_Position : 0;
  const bool tournament = lm && lm->IsTournmentMode;
  const bool top3 = position >= 1 && position <= 3;
  if (!podiumRewarded_) {
    podiumRewarded_ = true;
    Prefs::Transaction once;  // the crowns and the completion of a visit land together
    auto summary = [this](bool won) {
      if (!GameSummryImg) return;
      GameSummryImg->sprite = won ? Won : Lose;
      GameSummryImg->color = won ? Color{1.0f, 0.78f, 0.16f, 1} : Color{1.0f, 0.38f, 0.36f, 1};
      SetText(GameSummryText, won ? "WELL PLAYED!" : "TRY AGAIN!");
    };
    if (top3) {
      if (tournament) {
        // A tournament podium gives one crown, or two with the skin kExtraCrownSkin. The player
        // record needs no check here, since a position of 1 to 3 can only have come from one.
        Pref::TotalCrowns.Add(1);
        if (player->_SkinId == Rewards::kExtraCrownSkin) Pref::TotalCrowns.Add(1);
      } else {
        summary(true);
        LevelCompletion();
      }
    } else if (tournament || position < 4 || position > 10) {
      // In a tournament any place outside the first three lands here, 4th included. In a normal
      // level it takes 11th or worse, or no valid position.
      playerStand_ = kPlayerBadStand;
      RaiseStand(kPlayerBadStand, false);
      if (player) DressStand(kPlayerBadStand, *player);
      Dance(StandAt(kPlayerBadStand), Dances::kLosingGesture);
      if (!tournament) summary(false);
    } else {
      // Only a normal level with a position of 4 to 10 gets here, so the player record is known to
      // exist and is dereferenced below without a test.
      playerStand_ = kPlayerPlacedStand;
      const Ref<SceneObject> stand = StandAt(kPlayerPlacedStand);
      Dance(stand, Random::Range(Dances::kFirstPodiumDance, Dances::kLastDance + 1));
      RaiseStand(kPlayerPlacedStand, true);
      DressStand(kPlayerPlacedStand, *player);
      Dance(stand, PodiumDance());
      summary(true);
      LevelCompletion();
    }
  }

  if (BlackBG) BlackBG->SetActive(true);
  if (tournament)
    StartCoroutine(TournamentReward());
  else
    StartCoroutine(NormalReward());
}

void ResultManager::LevelCompletion() {
  LevelManager* lm = LevelManager::Instance();
  if (!lm) return;
  // Two records are kept under different keys: Level by the level's own number from the sequence,
  // LevelCompleted by the position plus one. With number 7 at position 2, Level 7 and
  // LevelCompleted 3 are set. A -1 in the sequence marks the special level, which earns no
  // completion.
  const int index = lm->levelIndex;
  if (index < 0 || index >= static_cast<int>(lm->_SelectedLevelSequence.size()) ||
      lm->_SelectedLevelSequence[index] == -1) {
    Logger::Info("results: no level completion for position " + std::to_string(index));
    return;
  }
  const int k = lm->_SelectedLevelSequence[index];
  // The crown is for the first completion only. Winning the same level again leaves here, before
  // any of the records is written.
  if (Pref::Level.Get(k) != 0) return;
  Pref::TotalCrowns.Add(1);
  Pref::Level.Set(k, 1);
  if (Pref::LevelCompleted.Get(index + 1) == 0) Pref::LevelCompleted.Set(index + 1, 1);
}

// ---------------------------------------------------------------- the reward step

void ResultManager::ShowScreen(const Ref<SceneObject>& screen, bool shown) {
  if (screen) screen->SetActive(shown);
}

// Adds the run's earnings to the visit's totals and decides how the reward step ends. With the
// wheel, isRewardReceived stays false until a later handler sets it; without it the flag is set at
// once, and the caller's wait lets go without any input.
void ResultManager::Earn(const Rewards::Earnings& e, bool wheel) {
  levelXpCount += e.xp;
  levelCoinsCount += e.coins;
  if (wheel) {
    SetText(SpinWheelCoinsText, std::to_string(levelCoinsCount));
    ShowScreen(SpinWheelScreen, true);
    StartCoroutine(Wheel());
  } else {
    ShowScreen(ResultStatsScreen, true);
    isRewardReceived = true;
  }
}

void ResultManager::ShowOnward(const Ref<SceneObject>& button) {
  if (button) button->SetActive(true);
}

Routine ResultManager::TournamentReward() {
  LevelManager* lm = LevelManager::Instance();
  // Taken by value: the onward buttons work before the marks are drawn, and leaving resets the
  // manager's Results while this routine may still be going through them.
  const std::array<int, 3> results = lm ? lm->Results : std::array<int, 3>{0, 0, 0};
  // Only a won third section opens the wheel: {1, 1, 1} does, while {1, 2, 0} goes straight to the
  // stats screen.
  Earn(Rewards::Tournament(results, PlayerSkin()), results[2] == 1);
  co_await WaitUntil([this] { return isRewardReceived; });
  // Has to come before the buttons and the count-up, because StoreEarnings refuses to write in any
  // other step.
  step_ = Step::Over;
  ShowOnward(TournamentContinueBtn);
  ShowOnward(MenuBtn);
  // From here BeginOnward and ToMenu accept clicks, although marks and numbers are still to be
  // animated. A player who leaves early loses nothing, as BeginOnward collects first.
  onwardButtonsShown = true;

  // The sections' marks: ticks and crosses, then the final's crown.
  for (int s = 0; s < 2; ++s) {
    SectionMark(s, results[s], false);
    co_await WaitForSeconds(0.15f);
  }
  SectionMark(2, results[2], true);
  co_await CountUps();
}

void ResultManager::SectionMark(int section, int result, bool final) {
  if (section >= static_cast<int>(Steps.size()) || !Steps[section]) return;
  ui::Image& mark = *Steps[section];
  // 0 means the section gets no mark, 1 is a win, and any other value counts as a loss.
  if (result == 0) {
    mark.gameObject()->SetActive(false);
    return;
  }
  mark.sprite = result == 1 ? (final ? Crown : Tick) : Cross;
  mark.color = result == 1 ? (final ? Color{1.0f, 0.78f, 0.16f, 1} : Color{0.35f, 0.82f, 0.36f, 1})
                           : Color{1.0f, 0.38f, 0.36f, 1};
  mark.gameObject()->SetActive(true);
  Transform* t = &mark.transform();
  // Starts from nothing so that the mark pops up to full size. A lost final takes 0.15 s, half the
  // time of the other marks.
  t->SetLocalScale(Vec3(0));
  DOScale(t, 1.0f, final && result != 1 ? 0.15f : 0.3f);
}

Routine ResultManager::NormalReward() {
  if (StepsObject) StepsObject->SetActive(false);
  LevelManager* lm = LevelManager::Instance();
  // Kept in a local because the flag is cleared just below, so that it does not carry over into
  // the next round, while the analytics name still depends on it after the wait.
  const bool special = lm && lm->IsSpecialLevel;
  const MovementType level = lm ? lm->SelectedLevel : MovementType::DoorDash;
  if (special) {
    lm->IsSpecialLevel = false;
    SetText(LevelNameText, std::string(Catalogue::kSpecialDisplayName));
  } else {
    SetText(LevelNameText, std::string(Catalogue::Of(level).displayName));
  }
  co_await WaitForSeconds(1);

  lm = LevelManager::Instance();
  const int result = lm ? lm->Results[0] : 0;
  // Without a manager the result is 0, so a win implies that lm is set; the block below relies on
  // that when it reads levelIndex.
  const bool won = result == 1;
  if (won) {
    const std::string name = special ? std::string(Catalogue::kSpecialAnalyticsName)
                                     : std::string(Catalogue::Of(level).analyticsName);
    const std::string key = Pref::LevelCompleteSentKey(name);
    const IntPref sent{key, 0};
    // The event goes out once per level name, remembered in the preferences, and only for
    // positions up to 4. The special level's position of -1 passes this test too.
    if (sent.Get() == 0 && lm->levelIndex <= 4) {
      sent.Set(1);
      Logger::Info("Index " + std::to_string(lm->levelIndex));
      AnalyticsSink::Current().DesignEvent(name + "Complete");
    }
  }
  Earn(Rewards::Normal(result, PlayerSkin()), won);
  co_await WaitUntil([this] { return isRewardReceived; });
  step_ = Step::Over;
  // A loss offers a retry, a win the next level if there is one. With _TotalLevels at 30, a win at
  // position 28 shows the continue button, and at 29 only the menu button is left.
  lm = LevelManager::Instance();
  if (!won)
    ShowOnward(RetryNormalBtn);
  else if (lm && lm->levelIndex < lm->_TotalLevels - 1)
    ShowOnward(NormalContinueBtn);
  ShowOnward(MenuBtn);
  onwardButtonsShown = true;
  co_await CountUps();
}

Routine ResultManager::Wheel() {
  step_ = Step::WheelIdle;
  co_await WaitUntil([this] { return isSpinClicked || isRewardReceived; });
  if (isRewardReceived) co_return;  // the step was ended from outside before the spin
  step_ = Step::Turning;
  // The segment is drawn before the wheel moves. The rotation only acts it out, and the prize does
  // not depend on where the picture stops.
  const int r = Random::Range(0, Rewards::kWheelSegments);
  wheelSegment = r;
  if (SpinWheelImage)
    DOLocalRotate(SpinWheelImage, Vec3(0, 0, Rewards::WheelTurnDegrees(r)), 1.5f, RotateMode::FastBeyond360)
        .SetEase(Ease::InOutSine)
        .OnComplete([] {
          if (SoundManager* s = SoundManager::Instance()) s->PlayFX(s->SpinWheelStop, 0.6f);
          HeavyVibration();
        });
  // Timed apart from the tween, so the routine goes on even without a wheel image. The turn takes
  // 1.5 s, which leaves a second to look at the result.
  co_await WaitForSeconds(2.5f);
  // Tested a second time because the step may also have been ended during the turn; showing a
  // prize then would reopen a finished step.
  if (isRewardReceived) co_return;
  step_ = Step::PrizeShown;
  const Rewards::WheelPrize prize = Rewards::PrizeOf(r, levelCoinsCount);
  AditionalRewardCoins = prize.extraCoins;
  if (r == 0 || AditionalRewardCoins < 1) {
    // Nothing won (a prize of 0 coins too, so the step can always go on).
    ShowOnward(NoSpinRewardContinueBtn);
    co_return;
  }
  ShowPicture(r);
  for (const auto& c : Confettis)
    if (c) c->SetActive(true);
  PlayConfetti();
  HeavyVibration();
  // Shows what the total would become, but adds nothing yet: with 100 earned and 100 extra it
  // reads 200, while levelCoinsCount stays at 100 until OnVideoResult accepts the video.
  SetText(SpinRewardCoinsText, std::to_string(AditionalRewardCoins + levelCoinsCount));
  ShowScreen(SpinWheelScreen, false);
  ShowScreen(RewardScreen, true);
}

void ResultManager::ShowPicture(int segment) {
  // Only the picture is used, so the coin count passed in is a placeholder and the amount that
  // comes back is ignored.
  const Rewards::WheelPicture p = Rewards::PrizeOf(segment, 1).picture;
  if (SpinRewardImage) SpinRewardImage->SetActive(p != Rewards::WheelPicture::None);
  if (X2) X2->SetActive(p == Rewards::WheelPicture::X2);
  if (X3) X3->SetActive(p == Rewards::WheelPicture::X3);
  if (Sack) Sack->SetActive(p == Rewards::WheelPicture::Sack);
}

Routine ResultManager::CountUp(Ref<ui::Label> text, int total) {
  // The loop ends only if this step is at least 1 for a positive total. With a total of 10 and a
  // step of 4 the label would read 4, 8 and 10, one value a frame; a total of 0 leaves the label
  // alone.
  const int step = Rewards::CountUpStep(total);
  for (int shown = 0; shown < total;) {
    shown += step;
    if (text) text->text = std::to_string(std::min(shown, total));
    co_await WaitForNextFrame();
  }
}

Routine ResultManager::CountUps() {
  co_await CountUp(ResultXpText, levelXpCount);
  co_await CountUp(ResultCoinsText, levelCoinsCount);
  StoreEarnings();  // nothing more when CollectReward came first
}

void ResultManager::StoreEarnings() {
  // Before Step::Over a wheel prize can still raise the coin total, so storing early would write
  // too little and the flag would then block the rest.
  if (earningsStored_ || step_ != Step::Over) return;
  earningsStored_ = true;
  // Both or neither: a process killed at any moment has the visit's XP and coins once or not at all.
  Prefs::Transaction visit;
  Pref::TotalXp.Add(levelXpCount);
  Pref::TotalCoins.Add(levelCoinsCount);
}

// ---------------------------------------------------------------- reward buttons

void ResultManager::SpinClicked() {
  PlayButtonClick();
  // The wheel turns once per visit; a repeated click gets its sound and nothing else.
  if (isSpinClicked) return;
  isSpinClicked = true;
  if (SpinBtn)
    if (auto* b = SpinBtn->GetComponent<ui::Button>()) b->interactable = false;
}

void ResultManager::RewardedVideoClicked() {
  if (step_ != Step::PrizeShown || isRewardReceived) return;
  AdsManager* ads = AdsManager::Instance();
  if (!ads || !ads->IsRewardedAvailableToShow) return;
  // Taken back as soon as it is used, so a second click does not ask for another video on the same
  // availability.
  ads->IsRewardedAvailableToShow = false;
  // Set before the request, so that an answer arriving during the call itself clears it. Set
  // afterwards, the mark would outlive that answer.
  videoPending_ = true;
  Ref<ResultManager> self = this;
  ads->ShowRewardedAd([self](bool ok) {
    if (ResultManager* rm = self.get()) rm->OnVideoResult(ok);
  });
  PlayButtonClick();
}

// The prize's video was asked for and may still answer: declining now would lose a reward being watched.
bool ResultManager::VideoOnItsWay() {
  const AdsManager* ads = AdsManager::Instance();
  // The mark is dropped when the ads manager is gone or no longer expects an answer. Otherwise a
  // video that never reported back would keep the decline buttons dead.
  if (videoPending_ && !(ads && ads->AnswerPending())) videoPending_ = false;
  return videoPending_;
}

void ResultManager::OnVideoResult(bool ok) {
  videoPending_ = false;
  if (!ok) {
    Logger::Info(kFailedVideoLine);
    return;
  }
  if (isRewardReceived) {
    // Declined meanwhile: the earnings may already be counted and stored, so a late reward adds nothing.
    Logger::Info("results: a rewarded video ended after the reward step; nothing added");
    return;
  }
  IsRewarded = true;
  // The waiting reward routine resumes on a later poll, after this call has returned, so it counts
  // up to the total that already includes the prize added on the next line.
  isRewardReceived = true;
  levelCoinsCount += AditionalRewardCoins;
  ShowScreen(RewardScreen, false);
  ShowScreen(ResultStatsScreen, true);
  PlayConfetti();
  HeavyVibration();
}

void ResultManager::SkipRewardClicked() {
  if (VideoOnItsWay()) return;
  // Ends the step with the earnings as they were; the extra coins on offer are not added.
  isRewardReceived = true;
  ShowScreen(RewardScreen, false);
  ShowScreen(ResultStatsScreen, true);
  PlayButtonClick();
}

void ResultManager::RewardSkipClicked() {
  if (VideoOnItsWay()) return;
  ShowScreen(RewardScreen, false);
  ShowScreen(ResultStatsScreen, true);
  PlayConfetti();
  HeavyVibration();
  PlayButtonClick();
}

void ResultManager::ZeroRewardContinueClicked() {
  isRewardReceived = true;
  ShowScreen(SpinWheelScreen, false);
  ShowScreen(ResultStatsScreen, true);
  PlayButtonClick();
}

void ResultManager::CollectReward() {
  if (!IsCollected) {
    IsCollected = true;
    // Stored first, because the XP bar and the coin label below are read back from the
    // preferences. If the count-up has already finished, this call does nothing.
    StoreEarnings();
    if (levelXpCount > 0 && XpCollect) XpCollect->SetEnabled(true);
    if (levelCoinsCount > 0 && CoinsCollect) CoinsCollect->SetEnabled(true);
    SetText(ResultXpText, "0");
    SetText(ResultCoinsText, "0");
    SetXp(Pref::TotalXp.Get());
    SetText(CoinsText, std::to_string(Pref::TotalCoins.Get()));
  }
  PlayButtonClick();
}

void ResultManager::SetXp(int xp) {
  const XpLevel l = XpLevelOf(xp);
  SetText(XPlevelText, std::to_string(l.level));
  if (XpBar) XpBar->fillAmount = l.progress;
}

// ---------------------------------------------------------------- onward

bool ResultManager::BeginOnward(const Ref<SceneObject>& button) {
  // The common gate for leaving: the first call to pass sets leaving_, so a double tap or a second
  // button is refused and only one scene change is started. A button missing from the scene does
  // not block the way.
  if (leaving_ || !onwardButtonsShown) return false;
  if (button && !button->activeSelf()) return false;  // a button the reward step did not show
  leaving_ = true;
  CollectReward();
  Time::SetTimeScale(1);
  PlayButtonClick();
  return true;
}

void ResultManager::ResetRun() {
  if (LevelManager* lm = LevelManager::Instance()) {
    lm->Results = {0, 0, 0};
    lm->SectionNumber = 1;
  }
}

void ResultManager::ToMenu() {
  // Repeats the first test of BeginOnward because the two continue buttons are hidden before it is
  // called; a click that comes too early must not make them vanish.
  if (leaving_ || !onwardButtonsShown) return;
  if (NormalContinueBtn) NormalContinueBtn->SetActive(false);
  if (TournamentContinueBtn) TournamentContinueBtn->SetActive(false);
  if (!BeginOnward(MenuBtn)) return;
  Invoke(&ResultManager::DelayedToMenu, OnwardDelay());
}

void ResultManager::DelayedToMenu() {
  LeaveForMenu(false);
}

// The menu starts a new tournament at once when it finds tournament mode in section 1.
void ResultManager::LeaveForMenu(bool tournament) {
  // Puts the section back to 1, which, together with the mode set below, is the state the menu
  // looks for.
  ResetRun();
  if (LevelManager* lm = LevelManager::Instance()) {
    lm->IsTournmentMode = tournament;
    lm->LevelContinued = false;
  }
  ChangeScene("_MainMenu");
}

void ResultManager::ContinueTournament() {
  if (!BeginOnward(TournamentContinueBtn)) return;
  Invoke(&ResultManager::DelayedContinueTournament, OnwardDelay());
}

void ResultManager::DelayedContinueTournament() {
  LeaveForMenu(true);
}

void ResultManager::ContinueNormalLevel() {
  if (!BeginOnward(NormalContinueBtn)) return;
  StartCoroutine(ContinueToRound(true));
}

void ResultManager::ContinueNormalRetryLevel() {
  if (!BeginOnward(RetryNormalBtn)) return;
  StartCoroutine(ContinueToRound(false));
}

Routine ResultManager::ContinueToRound(bool nextLevel) {
  co_await WaitForSeconds(OnwardDelay());
  ResetRun();
  if (LevelManager* lm = LevelManager::Instance()) {
    lm->IsTournmentMode = false;
    if (nextLevel) {
      // Position -1 lies outside the level order, so there is no next entry to move to, and going
      // on from it asks for the special level again.
      if (lm->levelIndex == -1) {
        lm->IsSpecialLevel = true;
      } else if (lm->levelIndex + 1 >= static_cast<int>(lm->_SelectedLevelSequence.size())) {
        Logger::Info("results: no level after position " + std::to_string(lm->levelIndex) +
                     ", the same level again");
      } else {
        // In a sequence of 4, -1, 9, going on from position 0 gives the special level and leaves
        // SelectedLevel alone; going on from position 1 looks up key index 9. If the catalogue
        // lacks that key, the position has still advanced but the level selected before is played.
        lm->levelIndex += 1;
        const int k = lm->_SelectedLevelSequence[lm->levelIndex];
        if (k == -1) {
          lm->IsSpecialLevel = true;
        } else if (const CatalogueEntry* e = Catalogue::ByKeyIndex(k)) {
          lm->SelectedLevel = e->type;
          lm->IsSpecialLevel = false;
        } else {
          Logger::Info("results: the level order names key index " + std::to_string(k) +
                       ", which has no level");
        }
      }
    }
  }
  // The transition runs to its end before loading begins; with no canvas the scene is loaded
  // straight away.
  if (TransitionCanvas* tc = TransitionCanvas::Instance()) {
    co_await tc->GatheringCountUp(0.3f, true, CountColor);
  }
  const std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync("_GamePlay");
  // The wait's condition holds a plain pointer: a temporary with a destructor inside a co_await expression
  // is not safe with every compiler's coroutines (GCC 12 may destroy it twice), and `load` keeps it alive.
  const AsyncOperation* loading = load.get();
  co_await WaitUntil([loading] { return loading->isDone(); });
}

}  // namespace wobble
