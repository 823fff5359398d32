// The transition overlay's and the pop-in panel's clips on the animator: states at chosen normalised times,
// playback over frames and through pauses, enable and disable.
#include <memory>
#include <string>

#include "flow/ui_clips.hpp"
#include "platform/anim_fixture.hpp"

namespace wobble {
namespace {

using namespace anim_test;

// ---- The transition overlay.

struct Overlay {
  // What one test watches: the scene objects the clips move, and the two alphas, which the
  // animator hands over through bound callbacks rather than through a component.
  SceneObject* root;
  Transform* cover;
  Transform* gathering;
  Animator* animator;
  // Both start at -1, outside the 0 to 1 range of an alpha, so a binding that never fires cannot
  // pass for a faded-out panel.
  float coverAlpha = -1, gatheringAlpha = -1;
};

std::unique_ptr<Overlay> MakeOverlay() {
  auto o = std::make_unique<Overlay>();
  o->root = SceneObject::Create("TransitionCanvas");
  o->cover = &SceneObject::Create("Cover", &o->root->transform())->transform();
  o->gathering = &SceneObject::Create("GatheringPanel", &o->root->transform())->transform();
  o->animator = o->root->AddComponent<Animator>();
  o->animator->SetController(UiClips::TransitionOverlayController());
  // The callbacks outlive this function, so they hold the heap address, which stays the same when
  // the unique_ptr is returned. The caller must keep the Overlay for as long as the animator is
  // stepped.
  Overlay* raw = o.get();
  o->animator->BindFloat("CoverAlpha", [raw](float a) { raw->coverAlpha = a; });
  o->animator->BindFloat("GatheringAlpha", [raw](float a) { raw->gatheringAlpha = a; });
  return o;
}

TEST_F(AnimTest, OverlayStatesAtChosenNormalisedTimes) {
  auto o = MakeOverlay();
  struct Case {
    const char* state;
    float normalizedTime;
    bool cover;  // which panel the state moves
    float alpha;
    // A negative scale skips the scale check: the mid-fade case pins the alpha alone.
    float scale;
  };
  // Out-quad is 1 - (1 - t)^2, which gives 0.75 at t = 0.5. The state is at 0.4 there, so the fade
  // fills the first 0.8 of the state (0.4 / 0.8 = 0.5) and the rest holds.
  const Case cases[] = {
      {"SceneTransition", 0, true, 0, 1.25f},     {"SceneTransition", 1, true, 1, 1},
      {"SceneTransition", 0.4f, true, 0.75f, -1},  // half of an out-quad fade is three quarters
      {"SceneTransition", 3, true, 1, 1},          // past the end it holds
      {"SceneInTransition", 0, true, 1, 1},       {"SceneInTransition", 1, true, 0, 1.25f},
      {"TransitionEntry", 0, false, 0, 0.6f},     {"TransitionEntry", 1, false, 1, 1},
      {"TransitionExit", 0, false, 1, 1},         {"TransitionExit", 1, false, 0, 0.9f},
  };
  for (const Case& c : cases) {
    o->animator->Play(c.state, 0, c.normalizedTime);
    // A step of zero length applies the values of the chosen time without moving past it, so the
    // expected numbers are exact.
    o->animator->Advance(0);
    const std::string label = std::string(c.state) + " at " + std::to_string(c.normalizedTime);
    EXPECT_EQ(o->animator->GetCurrentStateInfo(0).name, c.state);
    EXPECT_NEAR(c.cover ? o->coverAlpha : o->gatheringAlpha, c.alpha, 1e-4f) << label;
    if (c.scale > 0) {
      const Vec3 s = (c.cover ? o->cover : o->gathering)->localScale();
      EXPECT_NEAR(s.x, c.scale, 1e-4f) << label;
      EXPECT_NEAR(s.y, c.scale, 1e-4f) << label;
      // The clips scale in the plane of the canvas: z has to stay at exactly 1.
      EXPECT_EQ(s.z, 1.0f) << label;
    }
  }
}

TEST_F(AnimTest, OverlayPlaysOverFramesEvenWhilePaused) {
  auto o = MakeOverlay();
  o->animator->Play("SceneTransition", 0, 0);
  Time::SetTimeScale(0);  // the pause screen: the overlay still runs on unscaled time
  float last = -1;
  // The alpha may hold between frames but must not fall. These frames have to carry the state to
  // at least 0.8, where the fade is complete.
  for (int i = 0; i < 24; ++i) {
    Seconds(kDt);
    EXPECT_GE(o->coverAlpha, last);
    last = o->coverAlpha;
  }
  EXPECT_NEAR(o->coverAlpha, 1.0f, 1e-4f);
  const AnimStateInfo info = o->animator->GetCurrentStateInfo(0);
  EXPECT_EQ(info.name, "SceneTransition");
  EXPECT_GE(info.normalizedTime, 0.8f);
  EXPECT_FALSE(info.loop);
  // Run past its end, a state that does not loop keeps its last value and its name, while its
  // normalised time reaches 1 or more.
  Seconds(1);
  EXPECT_GE(o->animator->GetCurrentStateInfo(0).normalizedTime, 1.0f);
  EXPECT_NEAR(o->coverAlpha, 1.0f, 1e-4f);
}

TEST_F(AnimTest, DisabledAnimatorLeavesItsTargetsAlone) {
  auto o = MakeOverlay();
  o->animator->Play("TransitionEntry", 0, 0);
  Seconds(0.2f);
  // Taken part of the way through, so that the checks below can tell a halted state from one that
  // ran on or started over.
  const float normalised = o->animator->GetCurrentStateInfo(0).normalizedTime;
  o->animator->SetEnabled(false);
  o->gathering->SetLocalScale(Vec3(1.05f));  // the count's pulse, while the animator is off
  o->gatheringAlpha = 0.5f;
  // Long enough for a running animator to overwrite both values set by hand.
  Seconds(0.5f);
  EXPECT_EQ(o->gathering->localScale(), Vec3(1.05f));
  EXPECT_EQ(o->gatheringAlpha, 0.5f);
  EXPECT_FLOAT_EQ(o->animator->GetCurrentStateInfo(0).normalizedTime, normalised);
  // Enabling resumes the same state with no new Play: it runs to its end and takes both targets
  // back to 1.
  o->animator->SetEnabled(true);
  Seconds(1);
  EXPECT_EQ(o->animator->GetCurrentStateInfo(0).name, "TransitionEntry");
  EXPECT_NEAR(o->gatheringAlpha, 1.0f, 1e-4f);
  EXPECT_NEAR(o->gathering->localScale().x, 1.0f, 1e-4f);
}

TEST_F(AnimTest, PlayContinuesOrRestartsAndRejectsUnknownStates) {
  auto o = MakeOverlay();
  o->animator->Play("TransitionExit");
  Seconds(0.2f);
  const float t = o->animator->GetCurrentStateInfo(0).normalizedTime;
  // Guards the two checks that follow: with t near 0, going on and starting over would look the
  // same.
  ASSERT_GT(t, 0.3f);
  o->animator->Play("TransitionExit");  // already playing: goes on
  EXPECT_FLOAT_EQ(o->animator->GetCurrentStateInfo(0).normalizedTime, t);
  o->animator->Play("TransitionExit", 0, 0);  // from the start
  EXPECT_FLOAT_EQ(o->animator->GetCurrentStateInfo(0).normalizedTime, 0);
  // An unknown name is logged and the current state is kept, so a misspelt call does not stop what
  // is playing.
  o->animator->Play("NoSuchState", 0, 0);
  EXPECT_EQ(o->animator->GetCurrentStateInfo(0).name, "TransitionExit");
  EXPECT_TRUE(Logger::CapturedContains("NoSuchState"));
  EXPECT_FALSE(o->animator->HasState("NoSuchState"));
  EXPECT_TRUE(o->animator->HasState("SceneInTransition", 0));
}

TEST_F(AnimTest, PopInReplaysWheneverThePanelShows) {
  SceneObject* panel = SceneObject::Create("Panel");
  // Inactive while it is put together, so that the controller's name and the alpha binding are in
  // place when the panel first shows. Showing it is what turns the name into a controller.
  panel->SetActive(false);
  auto* a = panel->AddComponent<Animator>();
  a->controllerName = "PopIn";
  float alpha = -1;
  a->BindFloat("Alpha", [&](float v) { alpha = v; });
  panel->SetActive(true);
  ASSERT_NE(a->controller, nullptr);
  // The second round is the point: it begins with scale and alpha at 1, so both drop below a half
  // again only if showing the panel restarts the clip.
  for (int round = 0; round < 2; ++round) {
    Seconds(kDt);
    EXPECT_LT(panel->transform().localScale().x, 0.5f) << round;
    EXPECT_LT(alpha, 0.5f) << round;
    Seconds(0.5f);
    EXPECT_NEAR(panel->transform().localScale().x, 1.0f, 1e-4f) << round;
    EXPECT_NEAR(alpha, 1.0f, 1e-4f) << round;
    // Hidden and shown with no frame between, which must still count as a new showing.
    panel->SetActive(false);
    panel->SetActive(true);
  }
}

}  // namespace
}  // namespace wobble
