#include "levels/finish_rule.hpp"

#include <algorithm>

#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/round_state.hpp"
#include "platform/scene/fields.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

bool RunPlayerFinishRule(const Transform& finalLine) {
  RoundState* round = RoundState::Current();
  LevelManager* lm = LevelManager::Instance();
  if (!round || !lm || !round->Player() || !round->CurrentLevel()) return false;
  VelkController& p = *round->Player();
  if (!p.COMP || !(p.COMP->position().z > finalLine.position().z) || p._IsQualified) return false;

  p._IsQualified = true;
  // A crossing after the seats are gone finds the player already placed: the standings stay as handed out,
  // or the late arrival would take position 21 of 20. He still vanishes like every finisher.
  if (!lm->AllPlayersInfo.empty() && lm->AllPlayersInfo[0]->_Position != 0) {
    round->SpawnSmoke(p.COMP.get());
    return false;
  }
  if (SoundManager* s = SoundManager::Instance()) s->PlayFX(s->QualifySmoke, 0.6f, false);
  HeavyVibration();

  // The records of those who did not make it, up to the number of seats.
  std::vector<PlayerInfo*> outOfSeats;
  const int seats = round->CurrentLevel()->_QualificationSeats;
  for (auto& v : round->Roster()) {
    if (static_cast<int>(outOfSeats.size()) >= seats) break;
    if (!v || v->_IsQualified) continue;
    if (auto* card = v->GetComponent<IdCard>(); card && card->_info) outOfSeats.push_back(card->_info.get());
  }
  if (lm->IsTournmentMode && lm->SectionNumber != 3) {
    auto& roster = lm->AllPlayersInfo;
    roster.erase(std::remove_if(roster.begin(), roster.end(),
                                [&](const PlayerInfoRef& r) {
                                  return std::find(outOfSeats.begin(), outOfSeats.end(), r.get()) !=
                                         outOfSeats.end();
                                }),
                 roster.end());
  }
  lm->CurrentPositionNumber += 1;
  if (!lm->AllPlayersInfo.empty()) lm->AllPlayersInfo[0]->_Position = lm->CurrentPositionNumber;
  for (auto& info : lm->AllPlayersInfo)
    if (info->_Position == 0) info->_Position = ++lm->CurrentPositionNumber;

  round->QualifiedCountChanged();
  round->DoGameWin();
  round->SpawnSmoke(p.COMP.get());
  return true;
}

void QualificationLevel::Update() {
  if (FinalLine) RunPlayerFinishRule(*FinalLine);
}

WOBBLE_REGISTER_COMPONENT(QualificationLevel, WOBBLE_FIELD(FinalLine))

}  // namespace wobble
