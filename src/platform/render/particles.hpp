#pragma once
// Small camera-facing particle effects (hits, jump dust, landing, splashes, smoke puffs, confetti) and the
// ribbon trail behind a moving object. Both simulate in their own updates, with or without a window; only
// the drawing needs one. Particles live in world space: moving the emitter leaves its particles behind.
#include <vector>

#include "platform/math/math.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

enum class ParticleShape : int {
  kSoft = 0,    // a round puff fading at its edge
  kSquare = 1,  // a spinning flat square (confetti)
};

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float rotation = 0;  // degrees, about the view direction
    float spin = 0;      // degrees per second
    Color color;         // at birth; fades towards endColor
  };

  int burstCount = 20;  // particles per Play()
  float rate = 0;       // particles per second while emitting; 0 for bursts only
  Color color{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};      // at the end of a particle's life
  bool randomColors = false;       // each particle takes a bright hue of its own (confetti); alpha as above
  float size = 0.3f;               // world units across, at birth
  float endSize = 0.1f;            // at the end of its life
  float speed = 3;                 // metres per second at birth
  float speedVariation = 0.3f;     // fraction of the speed, either way
  float gravity = 1;               // multiples of world gravity
  float drag = 0;                  // fraction of the velocity lost per second
  float lifetime = 0.8f;           // seconds
  float lifetimeVariation = 0.2f;  // fraction of the lifetime, either way
  float spread = 35;     // half-angle in degrees of the cone around the transform's up; 180: all ways
  float emitRadius = 0;  // particles start inside this sphere around the transform
  ParticleShape shape = ParticleShape::kSoft;
  bool playOnAwake = true;  // play whenever the object becomes active
  int maxParticles = 400;

  // One burst of burstCount; with a rate, emission continues until Stop().
  void Play();
  void Emit(int count);
  // No more emission; live particles run out their lives.
  void Stop();
  void Clear();
  bool isEmitting() const { return emitting_; }
  // Emitting or with particles left.
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Size and colour of a particle now.
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  static uint32_t NextSeed();
  // A copied effect (a pooled copy of a template) draws its own sequence, not its original's.
  struct OwnRng : Rng {
    OwnRng() : Rng(NextSeed()) {}
    OwnRng(const OwnRng&) : Rng(NextSeed()) {}
    OwnRng& operator=(const OwnRng&) { return *this; }
  };
  std::vector<Particle> particles_;
  bool emitting_ = false;
  float emitDebt_ = 0;
  OwnRng rng_;
};

// A ribbon through where the object has been over the last `time` seconds, facing the camera, narrowing
// from startWidth at the object to endWidth at its tail.
class TrailRenderer : public Component {
 public:
  struct Point {
    Vec3 position{0};
    float time = 0;  // game time when it was laid
  };

  float time = 0.5f;
  float startWidth = 0.35f;
  float endWidth = 0;
  Color startColor{1, 1, 1, 0.9f};
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.1f;
  bool emitting = true;

  // Laid points, oldest first; the ribbon also reaches to the object's current position.
  const std::vector<Point>& points() const { return points_; }
  int positionCount() const { return static_cast<int>(points_.size()); }
  void Clear() {
    points_.clear();
    hasLaid_ = false;
  }
  Vec3 headPosition() const { return head_; }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  std::vector<Point> points_;
  Vec3 head_{0};
  Vec3 lastLaid_{0};  // a point is laid after moving minVertexDistance from here
  bool hasLaid_ = false;
};

}  // namespace wobble
