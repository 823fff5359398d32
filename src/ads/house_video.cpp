/*
 * Draws a rewarded video out of UI panels and serves it through the rewarded-ad interface that
 * AdsManager drives. Loading is a delayed post on the provider's own thread; showing builds a card
 * whose clock, fed by Update, drives the looping preview, the close button and the reward. The
 * card reports through two callbacks, which post the earned and closed events to the provider's
 * thread, so event handlers run there. The preview keeps no state between frames: every position
 * is computed afresh from the elapsed time. A load has to finish before a show, and serves one
 * showing.
 */
#include "ads/house_video.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "core/catalogue.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/sdk_thread.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_builder.hpp"

namespace wobble {

using ui::AnchorPreset;
using ui::Palette::kShade;
using ui::Palette::kYellow;

namespace {

// ---------------------------------------------------------------- the preview's script (reference units)
// A wall of five doors across the far end of a floor; beans run at it from the front. Doors 1 and 3 burst
// open; a bean that hits a solid one bounces back, steps to the next open lane and runs through. It loops.
constexpr float kLoop = 5.0f;
// Centre of each lane; kBreaks, kDoorColors and the card's doors_ use the same lane index.
constexpr float kLaneX[5] = {-620, -310, 0, 310, 620};
constexpr bool kBreaks[5] = {false, true, false, true, false};
constexpr float kStartY = -400;  // from the centre of the screen
constexpr float kDoorY = -150;   // the doors' foot
// How far a bean is thrown back from a solid door; it also sidesteps at that distance, at y =
// -240.
constexpr float kBounce = 90;
constexpr float kBounceTime = 0.4f, kSideTime = 0.5f, kRerunTime = 0.3f, kThroughTime = 0.35f;
constexpr float kFarScale = 0.6f;
constexpr float kDoorFall = 0.3f;

// One bean's run, in seconds from the start of the loop. throughLane is read only when lane has a
// solid door, and nothing checks that it names an open one, so a new entry has to.
struct BeanPlan {
  int lane, throughLane;
  float start, run;
  Color color;
};
// Every plan has to end within kLoop, or its bean is cut off by the restart. The last one here
// starts at 1.1, runs 1.4, loses 1.2 to the bounce and fades for 0.35, so it is gone at 4.05 of 5
// seconds.
const BeanPlan kBeans[] = {
    {0, 1, 0.0f, 1.5f, {1.0f, 0.38f, 0.58f, 1}},  {2, 3, 0.3f, 1.3f, {1.0f, 0.78f, 0.16f, 1}},
    {1, 1, 0.6f, 1.4f, {0.30f, 0.82f, 0.36f, 1}}, {3, 3, 0.2f, 1.6f, {0.24f, 0.58f, 1.0f, 1}},
    {4, 3, 0.8f, 1.2f, {1.0f, 0.55f, 0.2f, 1}},   {2, 1, 1.1f, 1.4f, {0.62f, 0.42f, 0.98f, 1}},
};
const Color kDoorColors[5] = {{0.96f, 0.44f, 0.62f, 1},
                              {1.0f, 0.74f, 0.22f, 1},
                              {0.36f, 0.72f, 1.0f, 1},
                              {0.44f, 0.84f, 0.46f, 1},
                              {0.98f, 0.56f, 0.3f, 1}};

float Clamp01(float x) {
  return std::clamp(x, 0.0f, 1.0f);
}
// Clamping t lets callers pass a fraction past the end of a phase and stay at b.
float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
// Fast at first, slowing to a stop: half the time covers three quarters of the way.
float EaseOut(float t) {
  t = Clamp01(t);
  return 1 - (1 - t) * (1 - t);
}

// x and y place the bean's foot, measured from the centre of the screen; alpha multiplies the
// alpha of each of its parts.
struct Pose {
  float x = 0, y = kStartY, scale = 1, angle = 0, alpha = 1;
  bool running = false;
};

// Where a bean is at t seconds into the loop; throughAt is when it reaches the door line for good.
Pose BeanPose(const BeanPlan& b, float t, float* throughAt = nullptr) {
  Pose p;
  p.x = kLaneX[b.lane];
  // Time since this bean set off. The conditions below subtract each finished phase from u as they
  // are tested, so their order matters. The second bean at t = 2.2 has u = 1.9, less its 1.3 run
  // is 0.6, less the 0.4 bounce is 0.2: it is 0.2 s into its sidestep, at x = 198.
  float u = t - b.start;
  const bool bounces = !kBreaks[b.lane];
  // A bounce costs 0.4 + 0.5 + 0.3 = 1.2 s, so the first bean gets through at 2.7, while the
  // third, in an open lane, does at 2.0.
  const float reach = b.start + b.run + (bounces ? kBounceTime + kSideTime + kRerunTime : 0);
  if (throughAt) *throughAt = reach;
  if (u < 0) {
    p.y = kStartY;  // waiting on the start line
  } else if (u < b.run) {
    p.y = Lerp(kStartY, kDoorY, u / b.run);
    p.running = true;
  } else if (bounces && (u -= b.run) < kBounceTime + kSideTime + kRerunTime) {
    if (u < kBounceTime) {
      const float k = u / kBounceTime;
      p.y = kDoorY - kBounce * EaseOut(k);
      // Half a sine wave: upright at both ends of the bounce, tilted 30 degrees in the middle.
      p.angle = -30 * std::sin(k * 3.14159f);  // knocked back
    } else if ((u -= kBounceTime) < kSideTime) {
      p.x = Lerp(kLaneX[b.lane], kLaneX[b.throughLane], EaseOut(u / kSideTime));
      p.y = kDoorY - kBounce;
      p.running = true;
    } else {
      u -= kSideTime;
      p.x = kLaneX[b.throughLane];
      p.y = Lerp(kDoorY - kBounce, kDoorY, u / kRerunTime);
      p.running = true;
    }
  } else {
    // Measured from reach and not from u, because u has had the run subtracted only for beans that
    // bounce.
    const float k = (t - reach) / kThroughTime;
    p.x = kLaneX[bounces ? b.throughLane : b.lane];
    p.y = Lerp(kDoorY, kDoorY + 70, k);
    p.alpha = 1 - Clamp01(k);
    // Once faded out the bean stops hopping and stays invisible until the loop restarts.
    p.running = k < 1;
  }
  // Taken before the hop is added, so hopping does not change the size. A bean thrown back to -240
  // is 0.64 of the way in and drawn at about 0.74 scale; past the door line the scale stays at
  // 0.6.
  const float depth = Clamp01((p.y - kStartY) / (kDoorY - kStartY));
  p.scale = Lerp(1.0f, kFarScale, depth);
  if (p.running) {
    // The absolute sine gives hops that never dip below the ground line, and the lane shifts the
    // phase so that neighbours do not move in step.
    p.y += std::fabs(std::sin(t * 13 + b.lane)) * 14 * p.scale;
    p.angle += std::sin(t * 11 + b.lane * 1.7f) * 8;
  }
  return p;
}

ui::Image* Panel(Transform* parent, const char* name, const ui::Place& place, Color color,
                 const char* shape = "white") {
  ui::Image* image = ui::MakePanel(parent, name, place, color, shape);
  // Decoration must not catch presses meant for the backdrop or the close button.
  image->raycastTarget = false;
  return image;
}

std::string Countdown(float remaining) {
  // Rounds up, so 4.2 s left reads 5. The thousandth taken off keeps a summed remainder such as
  // 5.0004 from showing 6.
  return "REWARD IN " + std::to_string(static_cast<int>(std::ceil(std::max(0.0f, remaining) - 1e-3f)));
}

// The card created last, read by ShownCard. Close does not reset it; the Ref is what tells whether
// the card still exists.
Ref<HouseVideoCard> gShownCard;

}  // namespace

struct HouseVideoCard::Bean {
  const BeanPlan* plan = nullptr;
  Ref<ui::RectTransform> node;
  std::vector<Ref<ui::Image>> parts;
  // Kept because Animate overwrites the colour's alpha: the shadow's 0.2 under a half-faded bean
  // becomes 0.1.
  std::vector<float> alphas;  // each part's own
};

struct HouseVideoCard::Door {
  Ref<ui::Image> face;
  float breakAt = -1;  // seconds into the loop; -1 never
};

// Defined here, where Bean and Door are complete types, since destroying the owned beans and doors
// needs them.
HouseVideoCard::HouseVideoCard() = default;
HouseVideoCard::~HouseVideoCard() = default;

// Builds the whole card and calls neither callback itself, so Show can post the opening event
// after this returns and still have it ahead of the others.
HouseVideoCard* HouseVideoCard::Create(std::function<void()> onEarned, std::function<void()> onClosed) {
  SceneObject* root = ui::MakeCanvas("HouseVideo", kCanvasOrder);
  Transform* c = &root->transform();
  auto* card = root->AddComponent<HouseVideoCard>();
  card->onEarned_ = std::move(onEarned);
  card->onClosed_ = std::move(onClosed);
  Ref<HouseVideoCard> self = card;

  // The backdrop takes every press, so nothing below the card hears one.
  ui::MakeImage(c, "Backdrop", {{0, 0}, {0, 0}, AnchorPreset::Stretch}, ui::SpriteRef::Named("UI", "white"),
                {0.42f, 0.72f, 1.0f, 1});
  Panel(c, "Sun", {{-330, -170}, {520, 520}, AnchorPreset::TopRight}, {1.0f, 0.93f, 0.55f, 0.9f}, "glow");
  // Between the subtitle and the wall, peeking out from behind the wall.
  const ui::Place cloudPlaces[] = {{{-560, 228}, {340, 90}}, {{80, 238}, {260, 70}}, {{600, 220}, {300, 80}}};
  for (const ui::Place& place : cloudPlaces) {
    card->clouds_.push_back(Panel(c, "Cloud", place, {1, 1, 1, 0.9f}, "capsule"));
    card->cloudBaseX_.push_back(place.position.x);
  }

  // The floor, with stripes that scroll towards the viewer.
  ui::Image* floor =
      Panel(c, "Floor", {{0, 0}, {0, 420}, AnchorPreset::StretchHorizontal}, {0.55f, 0.42f, 0.96f, 1});
  floor->rectTransform()->SetAnchors({0, 0}, {1, 0});
  // Pivot and anchors on the bottom edge keep the 420-unit floor sitting on the bottom of any
  // screen.
  floor->rectTransform()->pivot = {0.5f, 0};
  floor->rectTransform()->SetAnchoredPosition({0, 0});
  for (int i = 0; i < 6; ++i)
    card->stripes_.push_back(Panel(&floor->gameObject()->transform(), "Stripe",
                                   {{0, 0}, {0, 30}, AnchorPreset::StretchHorizontal},
                                   {0.66f, 0.55f, 1.0f, 1}));

  // The wall and its doors.
  Panel(c, "Wall", {{0, kDoorY + 150}, {1620, 380}}, {0.99f, 0.94f, 0.82f, 1}, "rounded");
  for (int lane = 0; lane < 5; ++lane) {
    const Vec2 at(kLaneX[lane], kDoorY + 150);
    Panel(c, "Doorway", {at, {236, 306}}, {0.18f, 0.13f, 0.32f, 1}, "rounded_small");
    ui::Image* face = Panel(c, "Door", {{at.x, kDoorY}, {220, 290}}, kDoorColors[lane], "rounded_small");
    // With the pivot at the foot, the squash in Animate drops the door to the ground instead of
    // shrinking it to its middle.
    face->rectTransform()->pivot = {0.5f, 0};
    face->rectTransform()->SetAnchoredPosition({at.x, kDoorY + 5});
    Panel(&face->gameObject()->transform(), "Knob", {{70, 10}, {30, 30}}, {0.2f, 0.16f, 0.3f, 0.8f},
          "circle");
    auto door = std::make_unique<Door>();
    door->face = face;
    card->doors_.push_back(std::move(door));
  }

  // The beans, front ones drawn last.
  for (const BeanPlan& plan : kBeans) {
    auto bean = std::make_unique<Bean>();
    bean->plan = &plan;
    ui::RectTransform* node = ui::MakeElement(c, "Bean", {{0, 0}, {110, 150}});
    node->pivot = {0.5f, 0};
    bean->node = node;
    Transform* t = &node->gameObject()->transform();
    // Adds to parts and alphas together; Animate pairs them by index.
    auto part = [&bean, t](const char* name, const ui::Place& place, Color color, const char* shape) {
      bean->parts.push_back(Panel(t, name, place, color, shape));
      bean->alphas.push_back(color.a);
    };
    part("Shadow", {{0, -6}, {120, 34}, AnchorPreset::Bottom}, {0, 0, 0, 0.2f}, "circle");
    part("Body", {{0, 0}, {0, 0}, AnchorPreset::Stretch}, plan.color, "capsule");
    for (float side : {-1.0f, 1.0f}) {
      part("Eye", {{side * 22, -34}, {34, 34}, AnchorPreset::Top}, {1, 1, 1, 1}, "circle");
      part("Pupil", {{side * 22 + 4, -44}, {16, 16}, AnchorPreset::Top}, {0.1f, 0.08f, 0.2f, 1}, "circle");
    }
    card->beans_.push_back(std::move(bean));
  }
  // When each open door bursts: the first bean to reach it.
  for (const BeanPlan& plan : kBeans) {
    float reach = 0;
    // Called only for the arrival time; the pose is dropped.
    BeanPose(plan, 0, &reach);
    const int lane = kBreaks[plan.lane] ? plan.lane : plan.throughLane;
    Door& door = *card->doors_[lane];
    // The earliest arrival wins: door 1 is reached at 2.7, 2.0 and 3.7, so it bursts at 2.0, and
    // door 3 at 1.8. Solid doors are never reached for good and keep -1.
    door.breakAt = door.breakAt < 0 ? reach : std::min(door.breakAt, reach);
  }

  // The round's name, the countdown, the close button, the progress.
  const std::string round(Catalogue::Of(MovementType::DoorDash).displayName);
  Panel(c, "TitleBanner", {{0, -36}, {860, 150}, AnchorPreset::Top}, kShade, "capsule");
  card->TitleText =
      ui::MakeLabel(c, "Title", {{0, -36}, {840, 150}, AnchorPreset::Top}, round, 100, kYellow, 6);
  card->TitleText->autoSize = true;
  ui::MakeLabel(c, "Subtitle", {{0, -190}, {1000, 60}, AnchorPreset::Top}, "NOW PLAYING IN WOBBLE PARTY", 40,
                {1, 1, 1, 1}, 3);
  Panel(c, "CountdownPanel", {{40, -40}, {460, 110}, AnchorPreset::TopLeft}, kShade, "capsule");
  card->CountdownText = ui::MakeLabel(c, "Countdown", {{60, -40}, {420, 110}, AnchorPreset::TopLeft},
                                      Countdown(kLengthSeconds), 54, {1, 1, 1, 1}, 3);
  card->CountdownText->wrap = false;
  card->CountdownText->autoSize = true;  // "REWARD EARNED!" is longer
  card->CountdownText->minFontSize = 30;
  ui::Button* close = ui::MakeButton(c, "Close", {{-40, -40}, {130, 130}, AnchorPreset::TopRight}, "",
                                     ui::Palette::kPink, "close");
  close->onClick.AddListener([self] {
    if (self) self->Close();
  });
  card->CloseButton = close->gameObject();
  card->CloseButton->SetActive(false);
  card->CaptionText = ui::MakeLabel(c, "Caption", {{0, 84}, {1400, 60}, AnchorPreset::Bottom},
                                    "WATCH TO THE END FOR YOUR REWARD", 42, {1, 1, 1, 1}, 3);
  Panel(c, "ProgressTrack", {{0, 34}, {1500, 30}, AnchorPreset::Bottom}, {0.1f, 0.08f, 0.25f, 0.6f},
        "capsule");
  ui::Image* fill = Panel(c, "ProgressFill", {{0, 38}, {1488, 22}, AnchorPreset::Bottom}, kYellow, "white");
  fill->type = ui::ImageType::Filled;
  fill->fillMethod = ui::FillMethod::Horizontal;
  fill->fillAmount = 0;
  card->ProgressFill = fill;

  // Back closes it once the close button is up; until then the card takes the press and does nothing.
  auto* back = root->AddComponent<ui::BackPanel>();
  back->blocksBack = true;
  back->onBack = [self] {
    if (self) self->Close();
  };
  card->back_ = back;

  // A scene change must not take the card away: its closed event is what lets AdsManager end the
  // showing and restart game time.
  SceneManager::DontDestroyOnLoad(root);
  // Puts everything in its place for time 0 before the first Update.
  card->Animate(0);
  gShownCard = card;
  return card;
}

void HouseVideoCard::Update() {
  // Unscaled, because AdsManager sets the time scale to 0 while a video shows.
  Advance(Time::unscaledDeltaTime());
}

// Moves the card's clock on and fires each mark once, behind its own flag. A long step may pass
// both marks, and then both fire in the same call. Negative steps count as zero.
void HouseVideoCard::Advance(float seconds) {
  if (closed_) return;
  elapsed_ += std::max(0.0f, seconds);
  Animate(elapsed_);
  if (ProgressFill) ProgressFill->fillAmount = Clamp01(elapsed_ / kLengthSeconds);
  // A thousandth of a second of slack: frame times summed up do not land exactly on the marks.
  constexpr float kSlack = 1e-3f;
  if (!closeShown_ && elapsed_ >= kCloseAfterSeconds - kSlack) {
    closeShown_ = true;
    if (CloseButton) CloseButton->SetActive(true);
    if (back_) back_->blocksBack = false;
  }
  if (!earned_ && elapsed_ >= kLengthSeconds - kSlack) {
    // Set before the callback runs, so the reward is reported once even if the callback leads back
    // here.
    earned_ = true;
    if (CountdownText) {
      CountdownText->text = "REWARD EARNED!";
      CountdownText->color = {0.55f, 1.0f, 0.55f, 1};
    }
    if (CaptionText) CaptionText->text = "THANKS FOR WATCHING";
    if (onEarned_) onEarned_();
  } else if (!earned_ && CountdownText) {
    CountdownText->text = Countdown(kLengthSeconds - elapsed_);
  }
}

void HouseVideoCard::Animate(float t) {
  const float loop = std::fmod(t, kLoop);
  // Clouds drift, stripes scroll (with a little perspective: they thicken towards the viewer).
  for (size_t i = 0; i < clouds_.size(); ++i)
    if (ui::Image* cloud = clouds_[i].get()) {
      ui::RectTransform* rt = cloud->rectTransform();
      // Uses t and not loop, so clouds do not jump when the preview restarts. The third cloud
      // starts at 600, drifts 26 units a second and reappears at -1300 after about 27 s.
      const float x = std::fmod(cloudBaseX_[i] + 1300 + t * (14 + 6 * static_cast<float>(i)), 2600.0f) - 1300;
      rt->SetAnchoredPosition({x, rt->anchoredPosition().y});
    }
  for (size_t i = 0; i < stripes_.size(); ++i)
    if (ui::Image* stripe = stripes_[i].get()) {
      // Stripes are spaced evenly in u and squared below, which bunches them at the far edge: u =
      // 0.5 gives a height of 20 at y = 105, only a quarter of the way down the floor.
      const float u = std::fmod(static_cast<float>(i) / stripes_.size() + t * 0.45f, 1.0f);  // 0 far, 1 near
      ui::RectTransform* rt = stripe->rectTransform();
      rt->sizeDelta.y = 10 + 40 * u * u;  // the width follows the floor
      rt->SetAnchoredPosition({0, 210 - 420 * u * u + 0});
    }
  // Doors burst when a bean first reaches them; every door stands again as the loop restarts.
  const float standUp = Clamp01(loop / 0.25f);
  for (auto& door : doors_) {
    ui::Image* face = door->face.get();
    if (!face) continue;
    // Door 3, bursting at 1.8, is at half height and half alpha at 1.95, and invisible from 2.1.
    const float k = door->breakAt < 0 ? 0 : Clamp01((loop - door->breakAt) / kDoorFall);
    face->transform().SetLocalScale({1, std::max(0.02f, 1 - k), 1});
    face->color.a = (1 - k) * standUp;
  }
  for (auto& bean : beans_) {
    ui::RectTransform* node = bean->node.get();
    if (!node) continue;
    const Pose p = BeanPose(*bean->plan, loop);
    node->SetAnchoredPosition({p.x, p.y});
    node->transform().SetLocalScale({p.scale, p.scale, 1});
    node->transform().SetLocalEulerAngles({0, 0, p.angle});
    const float alpha = p.alpha * standUp;
    for (size_t i = 0; i < bean->parts.size(); ++i)
      if (ui::Image* part = bean->parts[i].get()) part->color.a = alpha * bean->alphas[i];
  }
}

void HouseVideoCard::Close() {
  // The back key calls this too, so the check on closeShown_ holds for it as for the button;
  // closed_ makes a second press do nothing.
  if (!closeShown_ || closed_) return;
  closed_ = true;
  // Runs before Destroy because the callback is a member of the card. Closing before the reward
  // mark reports only the close, and closed_ then keeps Advance from earning it.
  if (onClosed_) onClosed_();
  Destroy(gameObject());
}

WOBBLE_REGISTER_COMPONENT(HouseVideoCard, WOBBLE_FIELD(CloseButton), WOBBLE_FIELD(TitleText),
                          WOBBLE_FIELD(CountdownText), WOBBLE_FIELD(CaptionText), WOBBLE_FIELD(ProgressFill))

// ---------------------------------------------------------------- the provider

class HouseVideoProvider::Ad : public RewardedAd {
 public:
  Ad(std::string unitId, std::shared_ptr<SdkThread> thread)
      : RewardedAd(std::move(unitId)), thread_(std::move(thread)) {}

  ~Ad() override {
    // A video let go of while it shows goes with its card, raising nothing.
    if (HouseVideoCard* card = card_.get()) Destroy(card->gameObject());
  }

  void Load(const RewardedAdRequest&) override {
    // The exchange tests and claims in one step, so a call during a load starts no second one.
    if (state_->loaded || state_->loading.exchange(true)) return;
    std::shared_ptr<RewardedAdEvents> events = Events();
    std::shared_ptr<State> state = state_;
    // Captures the shared events and state and not this ad, which may be destroyed before the
    // delay is over.
    thread_->Post(
        [events, state] {
          state->loading = false;
          // Set before the event is raised, so a handler that asks IsLoaded gets true.
          state->loaded = true;
          events->RaiseLoaded();
        },
        kLoadSeconds);
  }

  bool IsLoaded() const override { return state_->loaded; }

  void Show() override {
    std::shared_ptr<RewardedAdEvents> events = Events();
    std::shared_ptr<SdkThread> thread = thread_;
    // The exchange uses up the load whether or not the card can be shown, so the next show needs a
    // new Load. A card still up also makes this one fail.
    if (!state_->loaded.exchange(false) || card_) {
      thread->Post([events] { events->RaiseFailedToShow("The house video is not loaded"); });
      return;
    }
    card_ = HouseVideoCard::Create(
        [events, thread] {
          thread->Post([events] { events->RaiseEarnedReward(kRewardAmount, kRewardType); });
        },
        [events, thread] { thread->Post([events] { events->RaiseClosed(); }); });
    thread->Post([events] { events->RaiseOpening(); });
  }

 private:
  // Atomic because the provider's thread sets these while other threads read them, and shared so
  // that a pending load can outlive its ad.
  struct State {
    std::atomic<bool> loading{false}, loaded{false};
  };
  std::shared_ptr<SdkThread> thread_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  Ref<HouseVideoCard> card_;
};

HouseVideoProvider::HouseVideoProvider() : thread_(std::make_shared<SdkThread>("house video")) {}

HouseVideoProvider::~HouseVideoProvider() = default;

void HouseVideoProvider::Initialise(std::function<void()> onInitialised) {
  // The callback runs on the provider's thread; AdsManager's posts on to the main thread from
  // there.
  if (onInitialised) thread_->Post(std::move(onInitialised));
}

std::unique_ptr<RewardedAd> HouseVideoProvider::CreateAd(const std::string& unitId) {
  // Each ad shares the thread, which therefore lives on while an ad needs it, even after the
  // provider is gone.
  return std::make_unique<Ad>(unitId, thread_);
}

std::shared_ptr<HouseVideoProvider> HouseVideoProvider::Default() {
  // Made on the first call and kept until the process ends, so every caller shares one thread.
  static const std::shared_ptr<HouseVideoProvider> provider = std::make_shared<HouseVideoProvider>();
  return provider;
}

HouseVideoCard* HouseVideoProvider::ShownCard() {
  return gShownCard.get();
}

void HouseVideoProvider::WaitIdle() {
  thread_->WaitIdle();
}

}  // namespace wobble
