/*
 * Builds two sets of short UI animations as controllers and registers them by name while the
 * program's static objects are being set up, before any screen asks for them. Each builder fills a
 * single layer with one-shot clips, and each clip's keys are written by a small lambda. Show and
 * hide clips are paired so that one starts from the values where the other ends.
 */
#include "flow/ui_clips.hpp"

#include <memory>

namespace wobble::UiClips {
namespace {

Vec3 Flat(float s) {
  return {s, s, 1};
}

// The builder is a plain function pointer, so the lambdas passed here cannot capture anything. It
// runs once, after the name, length and loop flag are set.
ClipRef Clip(std::string name, float length, void (*build)(AnimClip&)) {
  auto c = std::make_shared<AnimClip>();
  c->name = std::move(name);
  c->length = length;
  c->loop = false;
  build(*c);
  return c;
}

}  // namespace

ControllerRef TransitionOverlayController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "TransitionOverlay";
  c->unscaledTime = true;
  AnimLayer layer;
  layer.name = "Base";
  layer.fadeSeconds = 0;
  layer.states.push_back(Clip("SceneTransition", 0.5f, [](AnimClip& a) {
    a.AddFloat("CoverAlpha").keys = {{0, Vec3(0), Ease::OutQuad}, {0.4f, Vec3(1)}};
    a.AddTrack("Cover", AnimProperty::Scale).keys = {{0, Flat(1.25f), Ease::OutCubic}, {0.45f, Flat(1)}};
  }));
  // Starts at alpha 1 and scale 1, exactly where SceneTransition stops, so going from covered to
  // uncovering shows no jump.
  layer.states.push_back(Clip("SceneInTransition", 0.5f, [](AnimClip& a) {
    a.AddFloat("CoverAlpha").keys = {{0.05f, Vec3(1), Ease::InQuad}, {0.5f, Vec3(0)}};
    a.AddTrack("Cover", AnimProperty::Scale).keys = {{0, Flat(1), Ease::InCubic}, {0.5f, Flat(1.25f)}};
  }));
  layer.states.push_back(Clip("TransitionEntry", 0.6f, [](AnimClip& a) {
    a.AddFloat("GatheringAlpha").keys = {{0, Vec3(0), Ease::OutQuad}, {0.3f, Vec3(1)}};
    a.AddTrack("GatheringPanel", AnimProperty::Scale).keys = {
        {0, Flat(0.6f), Ease::OutQuad}, {0.35f, Flat(1.06f), Ease::InOutSine}, {0.6f, Flat(1)}};
  }));
  // The alpha reaches 0 at 0.35 s, so the last 0.05 s of shrinking is unseen.
  layer.states.push_back(Clip("TransitionExit", 0.4f, [](AnimClip& a) {
    a.AddFloat("GatheringAlpha").keys = {{0.05f, Vec3(1), Ease::InQuad}, {0.35f, Vec3(0)}};
    a.AddTrack("GatheringPanel", AnimProperty::Scale).keys = {{0, Flat(1), Ease::InQuad}, {0.4f, Flat(0.9f)}};
  }));
  c->layers.push_back(std::move(layer));
  return c;
}

ControllerRef PopInController() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "PopIn";
  c->unscaledTime = true;
  AnimLayer layer;
  layer.name = "Base";
  layer.fadeSeconds = 0;
  layer.defaultState = "PopIn";
  layer.playDefaultOnEnable = true;
  layer.states.push_back(Clip("PopIn", 0.35f, [](AnimClip& a) {
    // Overshoots to 1.08 at 0.25 s and settles at 1; the alpha is already full at 0.15 s, so the
    // bounce is seen at full strength.
    a.AddTrack("", AnimProperty::Scale).keys = {
        {0, Flat(0.3f), Ease::OutQuad}, {0.25f, Flat(1.08f), Ease::InOutSine}, {0.35f, Flat(1)}};
    a.AddFloat("Alpha").keys = {{0, Vec3(0), Ease::OutQuad}, {0.15f, Vec3(1)}};
  }));
  layer.states.push_back(Clip("PopOut", 0.2f, [](AnimClip& a) {
    a.AddTrack("", AnimProperty::Scale).keys = {{0, Flat(1), Ease::InQuad}, {0.2f, Flat(0.3f)}};
    a.AddFloat("Alpha").keys = {{0.05f, Vec3(1), Ease::InQuad}, {0.2f, Vec3(0)}};
  }));
  c->layers.push_back(std::move(layer));
  return c;
}

namespace {
// The overlay and panels find their controllers by name.
[[maybe_unused]] const bool gRegistered = [] {
  AnimatorControllers::Register(TransitionOverlayController());
  AnimatorControllers::Register(PopInController());
  return true;
}();
}  // namespace

}  // namespace wobble::UiClips
