// A phone's whole visit played with SDL finger events alone, the way a touch screen delivers them: the menu's
// PLAY, the instruction screen's play button and every button of the results are tapped; the round is run
// on the on-screen controls, the stick held by one finger while another taps Jump and a third drags the
// camera on the right. The autoplayer only decides where to go; its choices reach the body through the
// fingers and the touch controls, never as axes.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include "game_fixture.hpp"

#include "characters/camera_controller.hpp"
#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/ui_taps.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/input/event_pump.hpp"
#include "platform/input/input.hpp"
#include "platform/input/touch_controls.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "results/result_manager.hpp"
#include "round/game_controller.hpp"
#include "round/ui_controller.hpp"

namespace wobble {
namespace {

// Finger ids as SDL numbers them; each finger keeps its own for as long as it is down.
enum Finger : SDL_FingerID { kTapFinger = 11, kStickFinger = 21, kJumpFinger = 22, kCameraFinger = 23 };

class TouchRoundTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    RunningPlatform::Override(RuntimePlatform::Android);
    RewardedVideo::SetProvider(std::make_shared<ScriptedRewardedVideo>());
    // A landscape phone screen; the touch controls and the UI read the same pixels, as under a window.
    headlessSize_ = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    inputSize_ = Input::screenSize();
    Screen::SetHeadlessSize(2400, 1080);
    Input::SetScreenSize({2400, 1080});
    Autoplay::AttachToGameplayScenes(false, 1.0f);
  }
  void TearDown() override {
    if (TransitionCanvas* tc = TransitionCanvas::Instance()) DestroyImmediate(tc->gameObject());
    RewardedVideo::SetProvider(nullptr);
    RunningPlatform::Reset();
    Screen::SetHeadlessSize(static_cast<int>(headlessSize_.x), static_cast<int>(headlessSize_.y));
    Input::SetScreenSize(inputSize_);
    GameTest::TearDown();
  }

  // A finger event at a point in screen pixels (origin bottom-left, as the UI and the controls count).
  static void Touch(Uint32 type, SDL_FingerID finger, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = at.x / static_cast<float>(Screen::width());
    e.tfinger.y = 1 - at.y / static_cast<float>(Screen::height());
    e.tfinger.pressure = 1;
    EventPump::Dispatch(e);
  }
  static void TapAt(Vec2 at) {
    Touch(SDL_FINGERDOWN, kTapFinger, at);
    Touch(SDL_FINGERUP, kTapFinger, at);
  }
  static bool TapButton(SceneObject* o) {
    ui::Button* b = o ? ShownButton(o) : nullptr;
    if (!b) return false;
    TapAt(b->GetComponent<ui::RectTransform>()->worldRect().center());
    return true;
  }
  static std::string Active() { return SceneManager::GetActiveScene().name(); }

  // What a player taps next outside the round, or null.
  static SceneObject* NextTap(bool played) {
    const std::string scene = Active();
    if (scene == "_MainMenu" && !played) {
      ui::Button* play = ShownButton("PLAY");
      return play ? play->gameObject() : nullptr;
    }
    if (scene == "_GamePlay") {
      UIController* ui = UIController::Instance();
      if (ui && ShownButton(ui->NormalInstructionPlayBtn.get())) return ui->NormalInstructionPlayBtn.get();
      ui::Button* onward = ShownButton("CONTINUE");
      return onward ? onward->gameObject() : nullptr;
    }
    ResultManager* rm = ResultManager::Instance();
    if (scene != "_Result" || !rm || rm->leaving()) return nullptr;
    for (SceneObject* o : {rm->SpinBtn.get(), rm->NoSpinRewardContinueBtn.get()})
      if (ShownButton(o)) return o;
    if (ui::Button* b = ShownButton("NO THANKS")) return b->gameObject();
    return rm->onwardButtonsShown && ShownButton(rm->MenuBtn.get()) ? rm->MenuBtn.get() : nullptr;
  }

  // The autoplayer's choice of this frame, played on the controls for the next one: the stick finger
  // pushed to the deflection that reads back as the chosen axes, Jump pressed while it asks for a jump.
  void PlayChoices(int playFrame, VelkController& player) {
    TouchControls& controls = Input::touchControls();
    const Vec2 want{horizontal_, vertical_};
    const float length = glm::length(want);
    const Vec2 rest = controls.stickCenterPixels();
    if (!stickDown_) {
      Touch(SDL_FINGERDOWN, kStickFinger, rest);
      stickDown_ = true;
      stickCentre_ = rest;
    } else {
      // Past the dead zone, the reading grows from 0 at its edge to 1 at the ring.
      const float dead = controls.layout().stickDeadZone;
      const float radii = length > 1e-4f ? dead + std::min(length, 1.0f) * (1 - dead) : 0.0f;
      const Vec2 offset = length > 1e-4f ? want / length * radii * controls.stickRadiusPixels() : Vec2(0);
      Touch(SDL_FINGERMOTION, kStickFinger, stickCentre_ + offset);
    }
    // Over what the autoplayer asks, a hop now and then, as players do.
    const bool hop = playFrame % 90 >= 60 && playFrame % 90 < 72;
    const bool jump = jump_ > 0.5f || hop;
    if (jump && !jumpDown_) jumpFrom_ = player.COMP->position().y;
    if (jumpDown_ || jump) jumpRise_ = std::max(jumpRise_, player.COMP->position().y - jumpFrom_);
    const Vec2 jumpAt = controls.ButtonRect(TouchControls::Button::Jump).center();
    if (jump && !jumpDown_) {
      Touch(SDL_FINGERDOWN, kJumpFinger, jumpAt);
      ++jumpTaps_;
      jumpTapsWithStickHeld_ += controls.stickActive();
    } else if (!jump && jumpDown_) {
      Touch(SDL_FINGERUP, kJumpFinger, jumpAt);
    }
    jumpDown_ = jump;
  }
  void LiftRoundFingers() {
    if (stickDown_) Touch(SDL_FINGERUP, kStickFinger, stickCentre_);
    if (jumpDown_) Touch(SDL_FINGERUP, kJumpFinger, {0, 0});
    stickDown_ = jumpDown_ = false;
  }

  // Once in the round, half a second of camera drag to the right and back on the right side of the screen,
  // with the stick held all the while.
  void DragCamera(int playFrame, FollowCamera* camera) {
    const Vec2 start{Screen::width() * 0.62f, Screen::height() * 0.55f};
    constexpr int kDragFrames = 30;
    const int k = playFrame - 120;
    if (k < 0 || k > 2 * kDragFrames || !camera) return;
    const float step = Screen::width() * 0.006f;
    if (k == 0) {
      yawBeforeDrag_ = camera->currentSwipeValue;
      Touch(SDL_FINGERDOWN, kCameraFinger, start);
      dragAt_ = start;
      return;
    }
    if (k == 2 * kDragFrames) {
      Touch(SDL_FINGERUP, kCameraFinger, dragAt_);
      return;
    }
    dragAt_.x += k <= kDragFrames ? step : -step;
    Touch(SDL_FINGERMOTION, kCameraFinger, dragAt_);
    const TouchControls& controls = Input::touchControls();
    if (controls.cameraActive() && controls.stickActive()) ++framesDraggingWhileRunning_;
    yawTurned_ = std::max(yawTurned_, std::abs(camera->currentSwipeValue - yawBeforeDrag_));
  }

  Vec2 headlessSize_{0}, inputSize_{0};
  float vertical_ = 0, horizontal_ = 0, jump_ = 0;
  bool stickDown_ = false, jumpDown_ = false;
  Vec2 stickCentre_{0}, dragAt_{0};
  int jumpTaps_ = 0, jumpTapsWithStickHeld_ = 0, framesDraggingWhileRunning_ = 0;
  float yawBeforeDrag_ = 0, yawTurned_ = 0;
  float jumpFrom_ = 0, jumpRise_ = 0;
};

TEST_F(TouchRoundTest, AVisitFromTheMenuThroughARoundAndBackIsPlayedWithFingersAlone) {
  EnsureTransitionCanvas();
  IdleLevelManager(0);  // bots that leave a seat for an average runner
  SceneManager::LoadScene("_MainMenu");
  Frames(2);
  ASSERT_EQ(Active(), "_MainMenu");
  const int xpBefore = Pref::TotalXp.Get();

  bool played = false, sawResults = false, qualified = false;
  int sinceLastTap = 0, playFrames = 0, taps = 0, stickFrames = 0, visits = 1;
  for (int frame = 0; frame < 60 * 300; ++frame) {
    played = played || Active() == "_GamePlay";
    sawResults = sawResults || Active() == "_Result";
    if (played && sawResults && Active() == "_MainMenu" && MainMenuController::Instance()) {
      // The round's outcome follows the frame its level arrived in, which the machine's load moves: a lost
      // round is played again, as a person would.
      if (qualified || visits == 3) break;
      ++visits;
      played = sawResults = false;
      playFrames = 0;
    }

    GameController* gc = GameController::Instance();
    Autoplay* brain = Autoplay::Current();
    if (brain && !brain->Choices)
      brain->Choices = [this](float v, float h, float j) {
        vertical_ = v;
        horizontal_ = h;
        jump_ = j;
      };
    VelkController* player = gc && gc->_Player ? gc->_Player.get() : nullptr;
    const bool inPlay = gc && gc->Running() && player && !player->_IsQualified && !player->_IsDead;
    if (inPlay) {
      PlayChoices(playFrames, *player);
      DragCamera(playFrames++, FindObjectOfType<FollowCamera>());
      // What the body reads is what the stick finger says.
      const Vec2 stick = Input::touchControls().stickValue();
      EXPECT_NEAR(Input::GetAxisRaw(player->forwardBackward), stick.y, 1e-4f);
      stickFrames += glm::length(stick) > 0.3f;
    } else {
      LiftRoundFingers();
      if (player && player->_IsQualified) qualified = true;
      // A person reads the screen a moment before tapping.
      if (++sinceLastTap > 40 && TapButton(NextTap(played))) {
        sinceLastTap = 0;
        ++taps;
      }
    }
    app.Step(1 / 60.0f);
    if (frame % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(played && sawResults && Active() == "_MainMenu") << "stuck in " << Active();
  EXPECT_TRUE(qualified) << "the fingers brought the player over the finish";
  EXPECT_GT(stickFrames, 120) << "the stick ran the player";
  EXPECT_GT(jumpTaps_, 0);
  EXPECT_EQ(jumpTapsWithStickHeld_, jumpTaps_) << "every jump tapped while the stick was held";
  EXPECT_GT(jumpRise_, 0.3f) << "a tap on Jump lifts the player";
  EXPECT_GT(framesDraggingWhileRunning_, 20) << "the camera dragged on the right while running";
  EXPECT_GT(yawTurned_, 5.0f) << "the drag turned the camera";
  EXPECT_GE(taps, 4) << "menu, instructions, the win screen and the results, all tapped";
  EXPECT_GT(Pref::TotalXp.Get(), xpBefore) << "the results paid the round";
}

}  // namespace
}  // namespace wobble
