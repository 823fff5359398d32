/*
 * Keeps the quality settings in one process-wide state that the getters read and the setters
 * overwrite; anti-aliasing and shadow resolution are limited on the way in.
 */
#include "platform/render/quality.hpp"

#include <algorithm>

namespace wobble::QualitySettings {
namespace {

struct State {
  int antiAliasing = 2;
  bool softParticles = false;
  ShadowResolution shadowResolution = ShadowResolution::kMedium;
  int shadowCascades = 2;
  float shadowDistance = 40;
};
State gState;

}  // namespace

int antiAliasing() {
  return gState.antiAliasing;
}

void SetAntiAliasing(int samples) {
  // Negative values become 0, and 3 goes up to 4.
  gState.antiAliasing = samples <= 0 ? 0 : samples <= 2 ? 2 : 4;
}

bool softParticles() {
  return gState.softParticles;
}

void SetSoftParticles(bool on) {
  gState.softParticles = on;
}

ShadowResolution shadowResolution() {
  return gState.shadowResolution;
}

void SetShadowResolution(ShadowResolution resolution) {
  const int r = std::clamp(static_cast<int>(resolution), 0, 3);
  gState.shadowResolution = static_cast<ShadowResolution>(r);
}

int ShadowMapSizeOf(ShadowResolution resolution) {
  // Each step doubles the size: kMedium is 1, so 512 << 1 gives 1024.
  return 512 << std::clamp(static_cast<int>(resolution), 0, 3);
}

int shadowMapSize() {
  return ShadowMapSizeOf(gState.shadowResolution);
}

int shadowCascades() {
  return gState.shadowCascades;
}

void SetShadowCascades(int cascades) {
  gState.shadowCascades = cascades;
}

float shadowDistance() {
  return gState.shadowDistance;
}

void SetShadowDistance(float metres) {
  gState.shadowDistance = metres;
}

void ResetToDefaults() {
  // A fresh State takes its member initialisers, so the defaults are written in one place.
  gState = State{};
}

}  // namespace wobble::QualitySettings
