/*
 * Runs one round from loading its level to its result. Start picks a template key and loads it
 * asynchronously, OnLevelLoaded builds the level and its characters and leaves them inactive,
 * StartCounting brings them in one after another, and StartPlay then opens the round for play.
 * DoGameWin and DoGameOver end it, with shared flags that let one ending through; a loss early in
 * a tournament passes through a skip offer first. The section number, results and player list are
 * kept in the LevelManager, so many steps here depend on reading them before they are changed.
 */
#include "round/game_controller.hpp"

#include <algorithm>

#include "ads/ads_manager.hpp"
#include "bots/enemy_controller.hpp"
#include "characters/camera_controller.hpp"
#include "characters/hand_contact.hpp"
#include "characters/id_card.hpp"
#include "characters/skins.hpp"
#include "characters/velk_controller.hpp"
#include "core/catalogue.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "flow/transition_canvas.hpp"
#include "levels/round_mechanics.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/template_document.hpp"
#include "platform/scene/template_loader.hpp"
#include "platform/services/analytics.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/world_label.hpp"
#include "round/ui_controller.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {

// A reference that is not set is skipped, so callers can pass optional screens without testing
// each one.
void SetActive(const Ref<SceneObject>& o, bool active) {
  if (o) o->SetActive(active);
}

void SetLabelAlpha(ui::WorldLabel* label, float a) {
  if (label) label->color.a = a;
}

void SetImageAlpha(ui::Image* image, float a) {
  if (image) image->color.a = a;
}

// A look object's colours, so that it paints the body in them when it becomes active.
void PaintLook(SceneObject& look, const Color& color) {
  if (auto* skin = look.GetComponent<SkinLook>()) {
    skin->BodyColor = color;
    skin->LimbColor = color;
    // A look that is already active gets no new activation to paint it, so the painting is run by
    // hand; an inactive one paints when it is switched on.
    if (look.activeInHierarchy()) skin->OnEnable();
  }
}

// The name tag object of a character: the object holding its name text.
SceneObject* TagObject(IdCard& card) {
  return card._NameText ? card._NameText->gameObject() : nullptr;
}

void PrepareTag(IdCard& card) {
  if (!card._info) return;
  if (card._NameText) {
    card._NameText->text = NameTagText(*card._info);
    SetLabelAlpha(card._NameText, 1);
  }
  // The text is ready and opaque, but the tag stays hidden until ShowCharacters brings its
  // character in.
  if (SceneObject* tag = TagObject(card)) tag->SetActive(false);
  if (card._PositionText) card._PositionText->text.clear();
}

LevelManager* LM() {
  return LevelManager::Instance();
}

}  // namespace

void GameController::Awake() {
  instance_ = this;
  SetCurrent(this, this);
  backgroundVisitsSeen_ = App::BackgroundVisits();  // trips before this round are not its business
  // The key is used just when no template was set directly.
  if (!EnemyPrefab && !EnemyPrefabKey.empty()) EnemyPrefab = Templates::LoadNow(EnemyPrefabKey);
  if (!SmokeParticle && !SmokeParticleKey.empty()) SmokeParticle = Templates::LoadNow(SmokeParticleKey);
}

void GameController::OnEnable() {
  // The overlay that brought the game here uncovers the round once its scene is in.
  sceneIn_.Watch("_GamePlay");
}

void GameController::OnDisable() {
  sceneIn_.Stop();
}

void GameController::OnDestroy() {
  // The copy was made by this controller in OnLevelLoaded, so it goes with it. A round that ends
  // before the load has answered has none.
  if (levelCopy_) Destroy(levelCopy_.get());
}

// ---------------------------------------------------------------- round start

void GameController::Start() {
  LevelManager* lm = LM();
  if (!lm) {
    Logger::Info("the round needs a LevelManager");
    return;
  }
  // Comes before the event below because it raises PlayCounts, except in a tournament's later
  // sections, and the event reports the raised number.
  SendAnalytics(ProgressionStatus::Start);
  AnalyticsSink::Current().DesignEvent("LevelPlayCounts : " + std::to_string(Pref::PlayCounts.Get()));
  Time::SetTargetFrameRate(60);
  IsGameStarted = IsGameComplete = IsGameOver = false;
  lm->LevelContinued = false;

  // In a tournament SelectedLevel decides the index; otherwise the index decides SelectedLevel, a
  // few lines down. An index of -1 stands for the special level and has no catalogue key of its
  // own here.
  if (lm->IsTournmentMode) lm->levelIndex = Catalogue::Of(lm->SelectedLevel).keyIndex;
  std::string key;
  if (const CatalogueEntry* e = Catalogue::ByKeyIndex(lm->levelIndex)) {
    key = std::string(e->templateKey);
    lm->SelectedLevel = e->type;
  } else if (lm->levelIndex == -1) {
    lm->IsSpecialLevel = true;
  }
  // Replaces just the template: levelIndex and SelectedLevel stay as chosen above.
  if (!DeveloperLevelKey.empty()) key = DeveloperLevelKey;
  Logger::Info("level key: " + key);
  // The load may answer after this controller is gone. The Ref then tests false and the answer is
  // dropped.
  Ref<GameController> self = this;
  Templates::LoadTemplateAsync(key, [self, key](std::shared_ptr<Template> level) {
    if (!self) return;
    if (level)
      self->OnLevelLoaded(level);
    else
      self->LevelMissing(key);
  });
}

// Undoes the state a started round leaves in the LevelManager: a skin on a single trial is swapped
// back for the player's own, and the tournament is reset. Where no menu scene is registered, the
// current scene stays.
void GameController::LevelMissing(const std::string& key) {
  Logger::Info("no level template for key \"" + key + "\": back to the menu");
  if (LevelManager* lm = LM()) {
    if (lm->IsCharecterTryingOnce) {
      lm->IsCharecterTryingOnce = false;
      Pref::SelectedSkin.Set(lm->OriginalSelectedCharecter);
    }
    lm->ResetTournament();
    lm->LevelContinued = false;
  }
  if (SceneManager::IsRegistered("_MainMenu")) ChangeScene("_MainMenu");
}

void GameController::OnLevelLoaded(const std::shared_ptr<Template>& level) {
  LevelManager* lm = LM();
  UIController* ui = UIController::Instance();
  SetActive(MainCameraObject, false);
  Logger::Info("level loaded: " + level->name());

  levelCopy_ = level->Instantiate(LevelParentTrans.get());
  levelCopy_->SetActive(true);
  _CurrentLevel = levelCopy_->GetComponent<Level>();
  // Handled like a missing template. The return matters, as everything below reads _CurrentLevel
  // without testing it.
  if (!_CurrentLevel) {
    Logger::Info("level template \"" + level->name() + "\" has no Level descriptor");
    Destroy(levelCopy_.get());
    LevelMissing(level->name());
    return;
  }
  if (SpecialLevel) Destroy(SpecialLevel.get());
  if (PlayerCamera)
    if (auto* follow = PlayerCamera->GetComponent<CameraController>()) follow->StartNow();

  if (ui) {
    SetActive(ui->MenuScreen, false);
    SetActive(ui->LevelInstructionScreen, true);
    if (ui->LevelInstructionTitleText) ui->LevelInstructionTitleText->text = _CurrentLevel->LevelNameString;
    if (ui->LevelInstructionDescriptionText)
      ui->LevelInstructionDescriptionText->text = _CurrentLevel->LevelDescriptionString;
    // The button stays hidden for a second, then grows from scale 0 to 1 in 0.3 seconds. Autoplay
    // waits for it to be active before it clicks.
    if (SceneObject* btn = ui->NormalInstructionPlayBtn.get()) {
      btn->SetActive(false);
      Ref<SceneObject> button = btn;
      Tweens::NewSequence()
          .AppendInterval(1.0f)
          .AppendCallback([button] {
            if (!button) return;
            button->SetActive(true);
            button->transform().SetLocalScale(Vec3(0));
            DOScale(&button->transform(), 1.0f, 0.3f).SetUpdate(true);
          })
          .SetUpdate(true)
          .SetTarget(btn);
    }
  }

  const int spawnCount = static_cast<int>(_CurrentLevel->LevelEnemySpawnPoints.size());
  // A tournament's first section and every single level get a new list of players. Later sections
  // keep the players who are left and just clear their positions.
  if (lm->SectionNumber == 1 || !lm->IsTournmentMode)
    lm->SetUpAllPlayersInfo(spawnCount - 1);
  else
    for (auto& info : lm->AllPlayersInfo) info->_Position = 0;

  // The bots must exist before the query below, which hands out the speeds and fills AllPlayers.
  PlaceCharacters();

  // Every character's speeds, in the order the scene query returns them; all wait inactive for the count-in.
  AllPlayers.clear();
  for (VelkController* v : FindObjectsOfType<VelkController>()) {
    v->moveSpeed = v->useControls ? _CurrentLevel->PlayerSpeed : _CurrentLevel->EnemySpeed;
    v->StepDuration = _CurrentLevel->FeetSpeed;
    AllPlayers.emplace_back(v);
    v->gameObject()->SetActive(false);
  }
  if (_CurrentLevel->_Type == MovementType::HaxMovement) {
    for (auto& v : AllPlayers)
      for (auto& part : v->Velk_Parts)
        if (part)
          if (auto* rb = part->GetComponent<RigidBody>())
            rb->collisionDetectionMode = CollisionDetectionMode::ContinuousDynamic;
  }
  SetCharecterSkin();

  if (ui) {
    // The rule sets the starting position: 0 for qualification and team rounds, the size of
    // AllPlayersInfo for elimination, so 20 entries start at 20.
    switch (Catalogue::RuleOf(_CurrentLevel->_Type)) {
      case RoundRule::Qualification:
        ui->UpdateQualifiedCountText();
        lm->CurrentPositionNumber = 0;
        break;
      case RoundRule::Team:
        if (PlayerRenderer && BlueMat) PlayerRenderer->material = BlueMat;
        ui->UpdateGoalsCountText();
        lm->CurrentPositionNumber = 0;
        break;
      case RoundRule::Elimination:
        ui->UpdateEliminatedCountText();
        lm->CurrentPositionNumber = static_cast<int>(lm->AllPlayersInfo.size());
        break;
    }
  }

  const std::string levelNum = std::to_string(Pref::PlayerLevelNum.Get());
  AnalyticsSink::Current().ProgressionEvent(ProgressionStatus::Start, levelNum);
  AnalyticsSink::Current().LevelStart(Pref::PlayerLevelNum.Get(), "GameMode");
  // Adding 1 moves the special level's index of -1 to 0 and level 0 to 1, so the two do not share
  // a key. The mark is written once.
  if (Pref::LevelStarted.Get(lm->levelIndex + 1) == 0) Pref::LevelStarted.Set(lm->levelIndex + 1, 1);
  Invoke(&GameController::StopLevelInstructionAnim, 0.7f);
}

void GameController::PlaceCharacters() {
  LevelManager* lm = LM();
  const auto& spawns = _CurrentLevel->LevelEnemySpawnPoints;
  const bool football = _CurrentLevel->_Type == MovementType::FootBall;
  if (spawns.empty()) {
    Logger::Info("level \"" + levelCopy_->name() + "\" has no spawn points");
    return;
  }
  // Indices past the end share the last spawn point: with 12 points, characters 12 to 19 all get
  // number 11. An empty entry falls back to the first point, which may be empty too, so callers
  // test the result.
  auto spawnAt = [&](int i) -> Transform* {
    Transform* t = spawns[std::clamp(i, 0, static_cast<int>(spawns.size()) - 1)].get();
    return t ? t : spawns[0].get();
  };

  if (PlayerObject) {
    PlayerObject->SetActive(true);
    if (auto* card = PlayerObject->GetComponent<IdCard>()) {
      // Entry 0 is the player; the bots use the entries from 1 on.
      if (!lm->AllPlayersInfo.empty()) card->_info = lm->AllPlayersInfo[0];
      PrepareTag(*card);
    }
  }
  if (UIController* ui = UIController::Instance()) SetImageAlpha(ui->HeadArrowIcon, 0);

  // The tournament's list shrinks from section to section, so it sets the head count there;
  // otherwise each spawn point stands for one character. The count includes the player.
  const int n =
      lm->IsTournmentMode ? static_cast<int>(lm->AllPlayersInfo.size()) : static_cast<int>(spawns.size());
  // A football player draws from the first ten places because the first ten entries are the blue
  // team. The max keeps the range from being empty when n is 0.
  const int a = football ? Random::Range(0, 10) : Random::Range(0, std::max(n, 1));
  if (PlayerObject)
    if (Transform* s = spawnAt(a))
      PlayerObject->transform().SetPositionAndRotation(s->position(), s->rotation());

  if (!EnemyPrefab) {
    if (n > 1) Logger::Info("no bot template: the round has the player only");
    return;
  }
  const bool shadows = Pref::GraphicsQualityValue.Get() > 0.5f;
  // With n at 20 this makes 19 bots. The second bound keeps AllPlayersInfo[i + 1] valid when there
  // are more spawn points than entries.
  for (int i = 0; i + 1 < n && i + 1 < static_cast<int>(lm->AllPlayersInfo.size()); ++i) {
    // The bot whose place the player drew takes place 0 instead. With a at 3, the bots go to 1, 2,
    // 0, 4 and so on; with a at 0, each keeps its own number.
    Transform* s = spawnAt(i + 1 == a ? 0 : i + 1);
    if (!s) continue;
    SceneObject* bot =
        EnemyPrefab->Instantiate(s->position(), EnemyPrefab->prototype().transform().rotation());
    const PlayerInfoRef& info = lm->AllPlayersInfo[i + 1];
    if (auto* card = bot->GetComponent<IdCard>()) {
      card->_info = info;
      PrepareTag(*card);
      // A skin id outside the list leaves the bot's looks as the template has them.
      if (info->_SkinId >= 0 && info->_SkinId < static_cast<int>(card->Skins.size())) {
        for (size_t k = 0; k < card->Skins.size(); ++k)
          if (card->Skins[k]) card->Skins[k]->SetActive(static_cast<int>(k) == info->_SkinId);
        // The look paints the body when it becomes active: a team colour goes into the look itself.
        if (SceneObject* body = card->Skins[info->_SkinId].get()) {
          // Bots 1 to 9 and the player, entry 0, make ten blue bodies; the rest are red. The same
          // test decides IsBlueTeam below.
          const MaterialPtr& team = i + 1 < 10 ? BlueMat : RedMat;
          if (football && team) PaintLook(*body, team->color);
        }
      }
    }
    if (!shadows)
      for (MeshRenderer* r : bot->GetComponentsInChildren<MeshRenderer>(true))
        r->castShadows = r->receiveShadows = false;
    if (auto* steering = bot->GetComponent<EnemyController>()) {
      steering->_MovementType = _CurrentLevel->_Type;
      if (football)
        steering->IsBlueTeam = i + 1 < 10;  // blue bodies attack red's net and the other way round
    }
  }
}

void GameController::SetCharecterSkin() {
  const int skin = Pref::SelectedSkin.Get();
  // A stored skin outside the list, or one with an empty entry, changes none of the looks.
  if (skin >= 0 && skin < static_cast<int>(Skins.size()) && Skins[skin]) {
    for (size_t k = 0; k < Skins.size(); ++k)
      if (Skins[k] && static_cast<int>(k) != skin) Skins[k]->SetActive(false);
    // Painted before it is switched on, so that its activation already finds the blue.
    if (_CurrentLevel && _CurrentLevel->_Type == MovementType::FootBall && BlueMat)
      PaintLook(*Skins[skin], BlueMat->color);
    Skins[skin]->SetActive(true);
  }
  if (RendererMainSkin) {
    if (skin >= 0 && skin < static_cast<int>(SkinColorMats.size()) && SkinColorMats[skin])
      RendererMainSkin->material = SkinColorMats[skin];
    // Set after the skin's own colour so that the team colour wins in football.
    if (_CurrentLevel && _CurrentLevel->_Type == MovementType::FootBall && BlueMat)
      RendererMainSkin->material = BlueMat;
  }
  const int trail = Pref::SelectedTrail.Get();
  // The chosen trail has to be switched on first, since the loop below destroys every trail that
  // is off.
  if (trail >= 0 && trail < static_cast<int>(Trails.size()) && Trails[trail]) Trails[trail]->SetActive(true);
  for (auto& t : Trails)
    if (t && !t->activeSelf()) Destroy(t.get());
}

// Runs 0.7 seconds after the level is set up, so the Animator is already off when the Play button
// appears at 1 second.
void GameController::StopLevelInstructionAnim() {
  if (UIController* ui = UIController::Instance())
    if (ui->LevelInstructionScreen)
      if (auto* anim = ui->LevelInstructionScreen->GetComponent<Animator>()) anim->SetEnabled(false);
  PlayButtonClick();
}

// ---------------------------------------------------------------- count-in and play

void GameController::StartCounting() {
  // Lets the count-in start once, and not before a level is there, whoever asks first: Autoplay
  // calls this directly when there is no button.
  if (countingStarted_ || !_CurrentLevel) return;
  countingStarted_ = true;
  // The level's pending timed calls are dropped before its camera object goes, so none of them
  // fires after that.
  _CurrentLevel->CancelInvoke();
  if (SceneObject* fly = _CurrentLevel->CamMovementObject.get()) {
    fly->SetActive(false);
    Destroy(fly);
  }
  StartCoroutine(ShowCharacters());
  SetActive(PlayerCamera, true);
  Time::SetTimeScale(1);
  if (UIController* ui = UIController::Instance()) {
    SetActive(ui->MenuScreen, true);
    SetActive(ui->LevelInstructionScreen, false);
  }
  // Must leave room for ShowCharacters: 20 characters take 19 waits of 0.1 seconds, about 1.9 in
  // all, and so are in before play starts. From 23 on, the last would come in at about 2.2 seconds
  // or later.
  Invoke(&GameController::StartPlay, 2.2f);
  if (SoundManager* s = SoundManager::Instance()) {
    s->StopBGM();
    s->PlayRandomRoundMusic();
  }
}

Routine GameController::ShowCharacters() {
  for (size_t k = 0; k < AllPlayers.size(); ++k) {
    if (k > 0) co_await WaitForSeconds(0.1f);
    // Looked up after the wait, because a character may have been destroyed in the meantime.
    VelkController* v = AllPlayers[k].get();
    if (!v) continue;
    if (auto* card = v->GetComponent<IdCard>())
      if (SceneObject* tag = TagObject(*card)) tag->SetActive(true);
    v->gameObject()->SetActive(true);
    if (SmokeParticle && v->COMP)
      SmokeParticle->Instantiate(v->COMP->position(), SmokeParticle->prototype().transform().rotation());
  }
}

void GameController::StartPlay() {
  if (MainCameraObject)
    if (auto* listener = MainCameraObject->GetComponent<AudioListener>()) listener->SetEnabled(false);
  // Until this is set, DoGameOver returns at once, so a fall during the count-in does not lose the
  // round.
  IsGameStarted = true;
  if (UIController* ui = UIController::Instance()) {
    SetActive(ui->MenuScreen, false);
    SetActive(ui->GamePlayScreen, true);
    if (ui->GamePlayScreen)
      if (auto* group = ui->GamePlayScreen->GetComponent<ui::CanvasGroup>()) {
        // The tween outlives this call, so its functions hold a Ref and test it: the screen may be
        // gone before the 0.3 seconds are over.
        Ref<ui::CanvasGroup> g = group;
        Tweens::To([g] { return g ? g->alpha : 0.0f; },
                   [g](float v) {
                     if (g) g->alpha = v;
                   },
                   1.0f, 0.3f, group);
      }
  }
  if (_CurrentLevel) {
    const MovementType kind = _CurrentLevel->_Type;
    // Lowers the jump in these two kinds of level, for example from 10 to 8.5. It multiplies the
    // current value, so running StartPlay twice would lower it twice; countingStarted_ keeps it
    // from being scheduled again.
    if (kind == MovementType::BlockParty || kind == MovementType::GateCrash)
      for (auto& v : AllPlayers)
        if (v) v->jumpForce *= 0.85f;
    if (levelCopy_)
      for (RoundMechanics* m : levelCopy_->GetComponentsInChildren<RoundMechanics>(true))
        m->StartRoundMechanics();
  }
  for (auto& v : AllPlayers) {
    if (!v) continue;
    auto* card = v->GetComponent<IdCard>();
    if (!card || !card->_NameText) continue;
    Ref<ui::WorldLabel> label = card->_NameText;
    // A name stays for 3 seconds, fades for half a second and is then switched off.
    Tweens::NewSequence()
        .AppendInterval(3.0f)
        .Append(Tweens::To([label] { return label ? label->color.a : 0.0f; },
                           [label](float a) { SetLabelAlpha(label, a); }, 0.0f, 0.5f, label.get()))
        .AppendCallback([label] {
          if (label) label->gameObject()->SetActive(false);
        })
        .SetTarget(label.get());
  }
  if (UIController* ui = UIController::Instance())
    if (ui->HeadArrowIcon) {
      Ref<ui::Image> arrow = ui->HeadArrowIcon;
      // The delay and length match those of the name tags, so the arrow fades in while the names
      // fade out.
      Tweens::To([arrow] { return arrow ? arrow->color.a : 0.0f; },
                 [arrow](float a) { SetImageAlpha(arrow, a); }, 1.0f, 0.5f, arrow.get())
          .SetDelay(3.0f);
    }
}

// ---------------------------------------------------------------- each frame: the grab icon

void GameController::Update() {
  // The pause screen holds time still even when something else sets the scale back; losing the window's
  // focus or going to the background mid-round pauses (the pause screen is what the player finds on coming
  // back), but never over the skip offer or a win or lose screen.
  if (paused_ && Time::timeScale() != 0) Time::SetTimeScale(0);
  // Comparing visit counts also catches a trip that began and ended between two frames: 2 seen
  // before and 3 now means the game was away.
  const uint64_t visits = App::BackgroundVisits();
  const bool wasAway = visits != backgroundVisitsSeen_ || App::InBackground();
  // Stored even while paused, so that a trip made during the pause does not pause the game again
  // after resuming.
  backgroundVisitsSeen_ = visits;
  if (!paused_ && Running() && !Ended() && (!Input::hasFocus() || wasAway)) GamePause();

  if (UIController* ui = UIController::Instance())
    grabIcon_.Follow(ui->GrabIcon.get(), leftHand.get(), rightHand.get());
}

// ---------------------------------------------------------------- the end of the round

void GameController::DoGameWin() {
  // IsAllreadyWaiting is set by DoGameOver, so a win cannot come in while the skip offer is open.
  if (IsGameComplete || IsGameOver || IsAllreadyWaiting) return;
  LevelManager* lm = LM();
  lm->AdjustDifficulty(true);
  Time::SetTargetFrameRate(30);
  // Reads SectionNumber, so it has to come before the increase at the end: a win in section 1 of a
  // tournament is reported, while with 2 nothing would be sent.
  SendAnalytics(ProgressionStatus::Complete);
  IsGameStarted = false;
  HeavyVibration();
  if (SoundManager* s = SoundManager::Instance()) {
    s->StopBGM();
    s->PlayRandomMenuMusic();
    s->PlayFX(s->WinSound, 0.6f, false);
  }
  Time::SetTimeScale(1);
  IsGameComplete = true;
  if (lm->IsSpecialLevel) Pref::SpecialLevelWins.Add(1);
  if (UIController* ui = UIController::Instance()) {
    SetActive(ui->GamePlayScreen, false);
    SetActive(ui->GameWinScreen, true);
  }
  // Sections count from 1 and results from 0, so section 2 writes entry 1; 1 is a win and -1 a
  // loss. The number is raised after this, so the win lands in the section just played.
  lm->Results[std::clamp(lm->SectionNumber - 1, 0, 2)] = 1;
  if (lm->IsTournmentMode) {
    Time::SetTimeScale(1);
    lm->SectionNumber += 1;
  }
}

void GameController::DoGameOver() {
  if (IsGameOver || IsGameComplete || !IsGameStarted || IsAllreadyWaiting) return;
  // Set before IsGameOver, which waits for FinalLoss, so that neither ending can start while the
  // offer is still undecided.
  IsAllreadyWaiting = true;
  LevelManager* lm = LM();
  lm->AdjustDifficulty(false);
  if (SoundManager* s = SoundManager::Instance()) {
    s->StopBGM();
    s->PlayRandomMenuMusic();
  }
  HeavyVibration();
  if (SoundManager* s = SoundManager::Instance()) s->PlayFX(s->LostSound, 0.6f, false);
  UIController* ui = UIController::Instance();
  if (ui) SetActive(ui->GamePlayScreen, false);
  // The last section of a tournament and single levels have no offer and go straight to FinalLoss.
  if (lm->IsTournmentMode && (lm->SectionNumber == 1 || lm->SectionNumber == 2)) {
    if (ui) SetActive(ui->TournamentLevelSkipScreen, true);
    StartCoroutine(SkipOffer());
    return;
  }
  FinalLoss();
}

void GameController::FinalLoss() {
  LevelManager* lm = LM();
  // The report and the result both need the section that was lost, so they come before
  // SectionNumber goes back to 1.
  SendAnalytics(ProgressionStatus::Fail);
  IsGameOver = true;
  if (UIController* ui = UIController::Instance()) SetActive(ui->GameLoseScreen, true);
  lm->Results[std::clamp(lm->SectionNumber - 1, 0, 2)] = -1;
  lm->SectionNumber = 1;
  Time::SetTargetFrameRate(30);
}

Routine GameController::SkipOffer() {
  co_await WaitForNextFrame();
  GameOverSkiped = false;
  GameOverMissed = false;
  skipTimer_ = 10.0f;
  // Ends on a paid reward, on the player declining or after ten seconds. The button handlers just
  // set flags, which this loop picks up on a later frame.
  while (skipTimer_ > 0 && !GameOverSkiped && !GameOverMissed) {
    co_await WaitForNextFrame();
    // A video on its way holds the offer open until its answer comes: the reward restores time a moment
    // before it is paid.
    const AdsManager* ads = AdsManager::Instance();
    // Once no answer is pending, the countdown goes on from where it stopped: a video that failed
    // with 6.5 seconds left leaves 6.5 seconds.
    if (skipVideoAsked_ && !(ads && ads->AnswerPending())) skipVideoAsked_ = false;
    if (!GameOverSkiped && !GameOverMissed && !skipVideoAsked_) skipTimer_ -= Time::deltaTime();
  }
  UIController* ui = UIController::Instance();
  // Running out of time and declining end the same way. A reward that was paid counts even if the
  // offer was declined as well.
  if (!GameOverSkiped) {
    if (ui) {
      SetActive(ui->NormalLevelSkipScreen, false);
      SetActive(ui->TournamentLevelSkipScreen, false);
    }
    FinalLoss();
    co_return;
  }
  LevelManager* lm = LM();
  Pref::TotalCrowns.Add(1);
  if (lm->IsCharecterTryingOnce) {
    lm->IsCharecterTryingOnce = false;
    Pref::SelectedSkin.Set(lm->OriginalSelectedCharecter);
  }
  lm->Results[std::clamp(lm->SectionNumber - 1, 0, 2)] = 1;
  Time::SetTimeScale(1);
  // Leaves 10 players after section 1 and 5 after section 2. Entries go from the back, so the
  // player at entry 0 stays, and SectionNumber is read here before it is raised. The next round
  // then places the player and 9 bots.
  const size_t keep = lm->SectionNumber == 1 ? 10 : 5;
  while (lm->AllPlayersInfo.size() > keep) lm->AllPlayersInfo.pop_back();
  lm->SectionNumber += 1;
  if (SceneManager::IsRegistered("_MainMenu")) ChangeScene("_MainMenu");
}

void GameController::GameOverSkipVideoClicked() {
  AdsManager* ads = AdsManager::Instance();
  if (!ads || !ads->IsRewardedAvailableToShow) return;
  // Cleared before the video is asked for, so a second click returns above instead of asking
  // twice.
  ads->IsRewardedAvailableToShow = false;
  Time::SetTimeScale(0);
  skipVideoAsked_ = true;
  Ref<GameController> self = this;
  ads->ShowRewardedAd([self](bool success) {
    // Comes before both tests: the time scale is global and must be restored after a failed video,
    // or when this controller no longer exists.
    Time::SetTimeScale(1);
    if (!success) {
      Logger::Info("\n\n\nFailed callbak here\n\n\n");
      return;
    }
    Logger::Info("\n\n\nSuccess callbak here\n\n\n");
    if (self) self->GameOverSkiped = true;
  });
}

void GameController::GameOverMissClicked() {
  // SkipOffer sees this on its next pass and turns it into the final loss.
  GameOverMissed = true;
  PlayButtonClick();
}

// The pause screen holds game time still while it is up.
void GameController::GamePause() {
  if (UIController* ui = UIController::Instance()) SetActive(ui->PauseScreen, true);
  paused_ = true;
  Time::SetTimeScale(0);
  PlayButtonClick();
}

void GameController::GameResume() {
  // As long as this is set, Update puts the time scale back to 0 each frame, so restoring the
  // scale alone would not resume the game.
  paused_ = false;
  Time::SetTimeScale(1);
  if (UIController* ui = UIController::Instance()) SetActive(ui->PauseScreen, false);
  PlayButtonClick();
}

void GameController::SpawnSmoke(Transform* spawnPoint) {
  StartCoroutine(Smoke(spawnPoint));
}

// The Ref is taken by value because the coroutine keeps its own copy over the 1.5 second wait, and
// the spawn point may be destroyed by then.
Routine GameController::Smoke(Ref<Transform> spawnPoint) {
  co_await WaitForSeconds(1.5f);
  if (!spawnPoint) co_return;
  if (SmokeParticle)
    SmokeParticle->Instantiate(spawnPoint->position(), SmokeParticle->prototype().transform().rotation());
  // Hides the object two levels above the spawn point, if there is one, once the smoke has been
  // made.
  if (Transform* p = spawnPoint->parent())
    if (Transform* gp = p->parent()) gp->gameObject()->SetActive(false);
}

Level* GameController::CurrentLevel() const {
  return _CurrentLevel.get();
}

VelkController* GameController::Player() const {
  return _Player.get();
}

bool GameController::EliminationShown() const {
  const UIController* ui = UIController::Instance();
  return ui && ui->EliminationHolder && ui->EliminationHolder->activeSelf();
}

// This and the three calls below pass news on to the UI and do nothing when there is none, so a
// round can run without a HUD.
void GameController::QualifiedCountChanged() {
  if (UIController* ui = UIController::Instance()) ui->UpdateQualifiedCountText();
}

void GameController::EliminatedCountChanged() {
  if (UIController* ui = UIController::Instance()) ui->UpdateEliminatedCountText();
}

void GameController::GoalsCountChanged() {
  if (UIController* ui = UIController::Instance()) ui->UpdateGoalsCountText();
}

void GameController::ShowMatchClock(const std::string& text) {
  if (UIController* ui = UIController::Instance()) ui->ShowClock(text);
}

Transform* GameController::HeadArrow() const {
  const UIController* ui = UIController::Instance();
  // Null without a UI or an arrow, so callers have to test it.
  return ui && ui->HeadArrowIcon ? &ui->HeadArrowIcon->transform() : nullptr;
}

void GameController::SendAnalytics(ProgressionStatus status) {
  LevelManager* lm = LM();
  auto& sink = AnalyticsSink::Current();
  if (lm->IsTournmentMode) {
    // A tournament is reported as one play: what happens in its later sections sends nothing and
    // leaves PlayCounts alone.
    if (lm->SectionNumber != 1) return;
    if (status == ProgressionStatus::Start) Pref::PlayCounts.Add(1);
    sink.ProgressionEvent(status, std::to_string(Pref::PlayCounts.Get()), "Tournament");
    return;
  }
  // Raised at the start alone, so a round's start and its ending carry the same number: from 7,
  // both report 8.
  if (status == ProgressionStatus::Start) Pref::PlayCounts.Add(1);
  const std::string name = lm->IsSpecialLevel ? std::string(Catalogue::kSpecialAnalyticsName)
                                              : std::string(Catalogue::Of(lm->SelectedLevel).analyticsName);
  sink.ProgressionEvent(status, std::to_string(Pref::PlayCounts.Get()), name);
  const std::string startKey = Pref::LevelStartSentKey(name);
  const IntPref startSent{startKey, 0};
  // Sent once for each name, and just for indices up to 4, which takes in the special level's -1.
  if (startSent.Get() == 0 && lm->levelIndex <= 4) {
    startSent.Set(1);
    sink.DesignEvent(name + "Start");
  }
}

WOBBLE_REGISTER_COMPONENT(GameController, WOBBLE_FIELD(_Player), WOBBLE_FIELD(leftHand),
                          WOBBLE_FIELD(rightHand), WOBBLE_FIELD(PlayerRenderer),
                          WOBBLE_FIELD(RendererMainSkin), WOBBLE_FIELD(Skins), WOBBLE_FIELD(Trails),
                          WOBBLE_FIELD(SpecialLevel), WOBBLE_FIELD(PlayerObject), WOBBLE_FIELD(PlayerCamera),
                          WOBBLE_FIELD(LevelParentTrans), WOBBLE_FIELD(MainCameraObject),
                          WOBBLE_FIELD(EnemyPrefabKey), WOBBLE_FIELD(SmokeParticleKey))

}  // namespace wobble
