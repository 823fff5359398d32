#pragma once
// The desktop's rewarded video: a full-screen card of our own standing in for the ads SDK, so
// that every placement can be played on a desktop. It is the provider AdsManager uses when none is set, and
// it ignores ad unit ids.
//
// The card is a top-most canvas (over the scenes and the transition overlay, under the memory alert) that
// survives scene changes: a short animated preview of a door round drawn with UI images (beans running at a
// wall of doors, two of which burst open), the round's name, a countdown to the reward, a progress bar, and a
// close button that appears after 5 s (Back closes it then too). Watching to the end (15 s) earns the reward;
// closing earlier does not. It counts on unscaled time: game time is stopped while a video shows.
//
// Like an SDK, the provider raises its events from a thread of its own: loaded 0.25 s (real time) after a
// load, opened when shown, earned at the end, closed when the viewer closes it. Headless runs show the card
// too: UI objects need no GL.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/services/rewarded_video.hpp"

namespace wobble {

class SdkThread;
namespace ui {
class BackPanel;
class Image;
class Label;
}  // namespace ui

class HouseVideoCard : public Component {
 public:
  static constexpr float kCloseAfterSeconds = 5;
  static constexpr float kLengthSeconds = 15;
  // Over the scenes and the transition overlay (1000), under the memory alert (2000).
  static constexpr int kCanvasOrder = 1500;

  // The card on its own canvas object "HouseVideo", shown from now. onEarned runs once, when the video has
  // played to its end; onClosed when the viewer closes it (before the card goes). Both on the main thread.
  static HouseVideoCard* Create(std::function<void()> onEarned, std::function<void()> onClosed);

  Ref<SceneObject> CloseButton;
  Ref<ui::Label> TitleText, CountdownText, CaptionText;
  Ref<ui::Image> ProgressFill;

  // Unscaled seconds since it was shown.
  float elapsed() const { return elapsed_; }
  bool earned() const { return earned_; }
  bool closeShown() const { return closeShown_; }
  // The close button (and Back): closes the card once the button is up; before that it does nothing.
  void Close();

  void Update() override;

 private:
  struct Bean;
  struct Door;
  void Advance(float seconds);
  void Animate(float t);

  std::function<void()> onEarned_, onClosed_;
  Ref<ui::BackPanel> back_;
  std::vector<std::unique_ptr<Bean>> beans_;
  std::vector<std::unique_ptr<Door>> doors_;
  std::vector<Ref<ui::Image>> stripes_, clouds_;
  std::vector<float> cloudBaseX_;
  float elapsed_ = 0;
  bool earned_ = false;
  bool closeShown_ = false;
  bool closed_ = false;

 public:
  HouseVideoCard();
  // A card is built by Create, never copied.
  HouseVideoCard(const HouseVideoCard&) = delete;
  ~HouseVideoCard() override;
};

class HouseVideoProvider : public RewardedVideoProvider,
                           public std::enable_shared_from_this<HouseVideoProvider> {
 public:
  static constexpr double kLoadSeconds = 0.25;
  static constexpr double kRewardAmount = 1;
  static constexpr const char* kRewardType = "reward";

  HouseVideoProvider();
  ~HouseVideoProvider() override;

  std::string Name() const override { return "house video"; }
  void Initialise(std::function<void()> onInitialised) override;
  std::unique_ptr<RewardedAd> CreateAd(const std::string& unitId) override;

  // The process's house video, made on first use.
  static std::shared_ptr<HouseVideoProvider> Default();
  // The card of the ad being shown, null when none is up.
  static HouseVideoCard* ShownCard();
  // Blocks until the provider's thread has raised what it was given (tests).
  void WaitIdle();

 private:
  class Ad;
  std::shared_ptr<SdkThread> thread_;
};

}  // namespace wobble
