/*
 * Simulates particle bursts and streams and lays the points of trails; drawing code reads the
 * results. Play starts a system with a burst, Update ages and moves the live particles and then
 * emits what the rate has earned, and Stop ends only the emission. Both components are listed in
 * the RenderRegistry while enabled. A system drops its particles when disabled, a trail its points
 * when next enabled.
 */
#include "platform/render/particles.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/render_frame.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {
namespace {

constexpr float kGravity = 9.81f;
constexpr size_t kMaxTrailPoints = 512;

// A bright, saturated colour of a hue in [0, 1).
Color Hue(float h, float alpha) {
  // Hue 0 gives r = 1, g = 0, b = 0; soft then lifts each channel to at least 0.25, so the result
  // is (1, 0.25, 0.25).
  const float r = std::clamp(std::abs(h * 6 - 3) - 1, 0.0f, 1.0f);
  const float g = std::clamp(2 - std::abs(h * 6 - 2), 0.0f, 1.0f);
  const float b = std::clamp(2 - std::abs(h * 6 - 4), 0.0f, 1.0f);
  auto soft = [](float c) { return 0.25f + 0.75f * c; };
  return {soft(r), soft(g), soft(b), alpha};
}

}  // namespace

// Effects do not draw from the game's shared generator, so showing one never changes the game's own draws.
uint32_t ParticleSystem::NextSeed() {
  static uint32_t counter = 0;
  // The multiplier is odd, so different counter values give different seeds modulo 2^32.
  return 0x9e3779b9u * ++counter;
}

void ParticleSystem::Play() {
  emitting_ = rate > 0;
  emitDebt_ = 0;
  Emit(burstCount);
}

void ParticleSystem::Stop() {
  emitting_ = false;
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Quat rotation = t.rotation();
  // Area on a sphere grows evenly with the cosine of the angle, so drawing the cosine and not the
  // angle avoids crowding around the axis. A spread of 180 gives -1, the whole sphere.
  const float cosSpread = std::cos(Math::Clamp(spread, 0.0f, 180.0f) * Math::kDeg2Rad);
  // Particles that would exceed maxParticles are dropped, not queued.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Particle p;
    // Uniform over the cap of the unit sphere around +y.
    const float cosTheta = rng_.Range(cosSpread, 1.0f);
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = rng_.Range(0.0f, 2 * Math::kPi);
    const Vec3 dir = rotation * Vec3(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    const float v = speed * (1 + rng_.Range(-speedVariation, speedVariation));
    p.position = origin + (emitRadius > 0 ? rng_.insideUnitSphere() * emitRadius : Vec3(0));
    p.velocity = dir * v;
    // The lower limit keeps lifetime above zero, because SizeOf and ColorOf divide by it.
    p.lifetime = std::max(0.01f, lifetime * (1 + rng_.Range(-lifetimeVariation, lifetimeVariation)));
    p.rotation = rng_.Range(0.0f, 360.0f);
    p.spin = shape == ParticleShape::kSquare ? rng_.Range(-540.0f, 540.0f) : rng_.Range(-60.0f, 60.0f);
    p.color = randomColors ? Hue(rng_.value(), color.a) : color;
    particles_.push_back(p);
  }
}

float ParticleSystem::SizeOf(const Particle& p) const {
  return Math::Lerp(size, endSize, p.age / p.lifetime);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  const float t = p.age / p.lifetime;
  // Random hues fade in alpha only; blending the whole colour would pull them all towards
  // endColor.
  if (randomColors) {
    Color c = p.color;
    c.a = Math::Lerp(color.a, endColor.a, t);
    return c;
  }
  return Math::Lerp(p.color, endColor, t);
}

void ParticleSystem::Update() {
  const float dt = Time::deltaTime();
  // Held at zero, since a drag * dt above 1 would reverse the velocity.
  const float keep = std::max(0.0f, 1 - drag * dt);
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap and i stays put, so the moved one still gets its step in
      // this pass.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity.y -= kGravity * gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
  if (emitting_ && rate > 0) {
    // Fractions carry over: rate 30 at dt 0.02 earns 0.6 a frame, so the second frame reaches 1.2,
    // emits one and keeps 0.2. Emitting after the loop lets new particles start at age 0.
    emitDebt_ += rate * dt;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
  }
}

void ParticleSystem::OnEnable() {
  RenderRegistry::EnsureSystems();
  RenderRegistry::Add(RenderRegistry::ParticleSystems(), this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  RenderRegistry::Remove(RenderRegistry::ParticleSystems(), this);
  emitting_ = false;
  particles_.clear();
}

void TrailRenderer::OnEnable() {
  RenderRegistry::EnsureSystems();
  RenderRegistry::Add(RenderRegistry::Trails(), this);
  // Without this the ribbon would stretch from points laid before the object was disabled.
  Clear();
  head_ = transform().position();
}

void TrailRenderer::OnDisable() {
  RenderRegistry::Remove(RenderRegistry::Trails(), this);
}

void TrailRenderer::LateUpdate() {
  const float now = Time::time();
  head_ = transform().renderPosition();  // where its object is drawn
  // Points lie oldest first, so counting stops at the first one young enough. This comes before
  // the emitting check, so a stopped trail still runs out.
  size_t expired = 0;
  while (expired < points_.size() && now - points_[expired].time > time) ++expired;
  points_.erase(points_.begin(), points_.begin() + static_cast<long>(expired));
  if (!emitting) return;
  if (!hasLaid_ || glm::distance(lastLaid_, head_) >= minVertexDistance) {
    if (points_.size() >= kMaxTrailPoints) points_.erase(points_.begin());
    points_.push_back({head_, now});
    lastLaid_ = head_;
    hasLaid_ = true;
  }
}

WOBBLE_REGISTER_COMPONENT(ParticleSystem, WOBBLE_FIELD(burstCount), WOBBLE_FIELD(rate), WOBBLE_FIELD(color),
                          WOBBLE_FIELD(endColor), WOBBLE_FIELD(randomColors), WOBBLE_FIELD(size),
                          WOBBLE_FIELD(endSize), WOBBLE_FIELD(speed), WOBBLE_FIELD(speedVariation),
                          WOBBLE_FIELD(gravity), WOBBLE_FIELD(drag), WOBBLE_FIELD(lifetime),
                          WOBBLE_FIELD(lifetimeVariation), WOBBLE_FIELD(spread), WOBBLE_FIELD(emitRadius),
                          WOBBLE_FIELD(shape), WOBBLE_FIELD(playOnAwake), WOBBLE_FIELD(maxParticles));
WOBBLE_REGISTER_COMPONENT(TrailRenderer, WOBBLE_FIELD(time), WOBBLE_FIELD(startWidth), WOBBLE_FIELD(endWidth),
                          WOBBLE_FIELD(startColor), WOBBLE_FIELD(endColor), WOBBLE_FIELD(minVertexDistance),
                          WOBBLE_FIELD(emitting));

}  // namespace wobble
