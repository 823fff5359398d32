#pragma once
// The renderer's quality knobs. The renderer reads them every frame, so a change shows in the next frame
// (targets and the shadow map are remade when their size or sample count changes). Each App starts from
// the defaults, which are those of the middle quality tier.
namespace wobble {

enum class ShadowResolution : int { kLow = 0, kMedium = 1, kHigh = 2, kVeryHigh = 3 };

namespace QualitySettings {

// Multisample anti-aliasing: 0, 2 or 4 samples. Other values go to the nearest of these (1 -> 2, 8 -> 4);
// the driver may give more than asked for (llvmpipe gives 4 for 2).
int antiAliasing();
void SetAntiAliasing(int samples);

// Particles fade where they meet geometry instead of cutting into it.
bool softParticles();
void SetSoftParticles(bool on);

ShadowResolution shadowResolution();
void SetShadowResolution(ShadowResolution resolution);
// Of the shadow map in texels per side: 512, 1024, 2048, 4096.
int shadowMapSize();
int ShadowMapSizeOf(ShadowResolution resolution);

// Stored as given (the quality tiers write 0, 2, 4 and 20). The renderer draws one cascade over the
// whole shadow distance whatever the count.
int shadowCascades();
void SetShadowCascades(int cascades);

// Shadows are drawn out to this many metres from the camera; 0 or less draws none.
float shadowDistance();
void SetShadowDistance(float metres);

void ResetToDefaults();

}  // namespace QualitySettings
}  // namespace wobble
