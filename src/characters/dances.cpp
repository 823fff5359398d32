/*
 * Builds the looping dance clips, the short hero moves and the two animator controllers that play
 * them, all from formulas instead of stored keyframes. Each dance is a plain function that fills a
 * zeroed Pose for a time t; Make wraps it into a clip whose curves read that pose part by part.
 * Defs lists the dances, Clip turns the list into shared clips once, and Controller maps each
 * number to its state. HeroController does the like for the hero moves, and both controllers are
 * registered during static initialisation.
 */
#include "characters/dances.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "characters/body_parts.hpp"

namespace wobble::Dances {
namespace {

// Euler offsets in degrees per part, and the root's move in metres.
//   arms: z raises the right arm outward (+) and the left arm outward (-); x < 0 swings forward and up;
//   legs: x < 0 kicks forward, lower legs x > 0 bend the knee; body: x > 0 leans forward, y twists,
//   z > 0 leans left; head: x > 0 nods down, y turns, z tilts.
struct Pose {
  // All zeros is the rest pose, because the curves blend relative to rest; a dance sets only the
  // parts it moves.
  std::array<Vec3, kBodyPartCount> rot{};
  Vec3 root{0};
};

using DanceFn = std::function<void(float t, Pose& p)>;

constexpr float kTau = 2 * Math::kPi;
constexpr float kBeat = 0.5f;  // 120 beats a minute

// Eases from 0 to 1 with no speed at either end. The clamp lets callers pass an unbounded ramp:
// Smooth((r - 0.4f) / 0.15f) stays 0 until r is 0.4, is 0.5 at 0.475 and stays 1 from 0.55 on.
float Smooth(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

// Whole cycles per loop keep every dance seamless end to start.
struct Clock {
  // length has to equal the clip's length in Defs, or whole cycles would no longer close the loop.
  // phase is counted in cycles, so 0.25 runs a quarter cycle ahead.
  float t, length;
  float Sin(float cycles, float phase = 0) const { return std::sin(kTau * (cycles * t / length + phase)); }
  float Cos(float cycles, float phase = 0) const { return std::cos(kTau * (cycles * t / length + phase)); }
  // 0 at each beat of the cycle, 1 half-way: a hop.
  float Hop(float cycles) const { return std::fabs(std::sin(Math::kPi * cycles * t / length)); }
  // 0..1 ramp over each cycle.
  float Ramp(float cycles) const {
    // Falls from just under 1 back to 0 when a cycle ends, so a pose built on it must look the
    // same at both.
    const float x = cycles * t / length;
    return x - std::floor(x);
  }
};

// Steps through poses one per slot, easing quickly between them (robotic and sequence dances).
Pose Sequence(const std::vector<Pose>& poses, float t, float length, float blend) {
  // Needs at least one pose and a blend above 0. Robot's 8 poses over 4 s give slots of 0.5 s:
  // with blend 0.2 a pose is held for 0.4 s and eased into the next within 0.1 s.
  const float slot = length / static_cast<float>(poses.size());
  const float x = std::fmod(std::max(0.0f, t), length) / slot;
  // The min covers x rounding up to the pose count. j wraps, so the last pose eases back into the
  // first and the loop closes.
  const int i = std::min(static_cast<int>(x), static_cast<int>(poses.size()) - 1);
  const int j = (i + 1) % static_cast<int>(poses.size());
  const float into = x - static_cast<float>(i);
  // Negative, and so held at 0 by Smooth, until only the last blend part of the slot is left.
  const float w = Smooth((into - (1 - blend)) / blend);
  Pose out;
  for (int k = 0; k < kBodyPartCount; ++k)
    out.rot[k] = poses[i].rot[k] + (poses[j].rot[k] - poses[i].rot[k]) * w;
  out.root = poses[i].root + (poses[j].root - poses[i].root) * w;
  return out;
}

// Adds to the angles already there, so a plain assignment to the same angle has to come before the
// call, not after it.
void ArmsOut(Pose& p, float degrees) {
  p.rot[kUpperRightArm].z += degrees;
  p.rot[kUpperLeftArm].z -= degrees;
}

// The turns along each leg cancel out (-d + 2d - d), which keeps the soles level while the knees
// bend. The root sinks with them: 15 degrees lower it by 0.06 m.
void KneesBent(Pose& p, float degrees) {
  p.rot[kUpperRightLeg].x -= degrees;
  p.rot[kUpperLeftLeg].x -= degrees;
  p.rot[kLowerRightLeg].x += 2 * degrees;
  p.rot[kLowerLeftLeg].x += 2 * degrees;
  p.rot[kRightFoot].x -= degrees;
  p.rot[kLeftFoot].x -= degrees;
  p.root.y -= 0.004f * degrees;
}

ClipRef Make(std::string name, float length, bool loop, DanceFn fn) {
  auto clip = std::make_shared<AnimClip>();
  clip->name = std::move(name);
  clip->length = length;
  clip->loop = loop;
  // Every track samples the same pose: work it out once per time.
  struct Cache {
    // NaN differs from every number, so the first sample is computed whatever its time.
    float t = std::numeric_limits<float>::quiet_NaN();
    Pose pose;
  };
  // Each curve holds its own copy of the lambda below; the shared pointer makes all copies use one
  // cache.
  auto cache = std::make_shared<Cache>();
  auto pose = [cache, fn = std::move(fn), length](float t) -> const Pose& {
    if (t != cache->t) {
      cache->t = t;
      // Cleared first, because dances leave unused parts alone and the helpers add: angles from
      // the previous time would pile up.
      cache->pose = Pose();
      fn(std::clamp(t, 0.0f, length), cache->pose);
    }
    // The reference is good only until a sample at another time, so the curves copy their value
    // out at once.
    return cache->pose;
  };
  for (int part = 0; part < kBodyPartCount; ++part) {
    clip->AddCurve(std::string(kBodyPartNames[part]), AnimProperty::Rotation, AnimBlend::RelativeToRest,
                   [pose, part](float t) { return pose(t).rot[part]; });
  }
  clip->AddCurve(std::string(kBodyPartNames[kRoot]), AnimProperty::Position, AnimBlend::RelativeToRest,
                 [pose](float t) { return pose(t).root; });
  return clip;
}

// ---- The dances.

void Idle(float t, Pose& p) {
  // HeroIdle uses this function too and passes the same 4 s.
  const Clock c{t, 4};
  p.rot[kBody].x = 2 * c.Sin(1);
  p.rot[kHead].y = 8 * c.Sin(1, 0.25f);
  p.rot[kHead].x = 2 * c.Sin(2);
  ArmsOut(p, 5 + 2 * c.Sin(1));
  p.rot[kLowerRightArm].x = p.rot[kLowerLeftArm].x = -8;
  p.root.y = 0.01f * c.Sin(2);
}

void VictoryCheer(float t, Pose& p) {  // 1: both fists pumping over the head, hopping
  const Clock c{t, 4 * kBeat};
  // One pump a beat, taking the upper arms between 135 and 165 degrees.
  const float pump = c.Sin(4);
  ArmsOut(p, 150 + 15 * pump);
  p.rot[kLowerRightArm].z = 25 + 20 * pump;
  p.rot[kLowerLeftArm].z = -(25 + 20 * pump);
  p.rot[kHead].x = -12;
  p.rot[kBody].x = -5;
  p.root.y = 0.12f * c.Hop(4);
  p.rot[kUpperRightLeg].x = p.rot[kUpperLeftLeg].x = -10 * c.Hop(4);
}

void Wave(float t, Pose& p) {  // 2: right hand waving over the head
  const Clock c{t, 4 * kBeat};
  p.rot[kUpperRightArm].z = 140;
  // Eight cycles in four beats: two swings a beat, 35 degrees to each side.
  p.rot[kLowerRightArm].z = 35 * c.Sin(8);
  p.rot[kBody].z = -4 * c.Sin(2);
  p.rot[kHead].z = 8 * c.Sin(2, 0.25f);
  p.rot[kUpperLeftArm].z = -8;
  p.root.y = 0.02f * c.Hop(4);
}

void DiscoPoint(float t, Pose& p) {  // 3: point up to the right, then down across, hip swaying
  const Clock c{t, 4 * kBeat};
  // The sum leaves 0..1 once the sine passes 0.625 either way, so the arm rests at both ends: at
  // 150 degrees pointing up, at -30 across the body.
  const float up = Smooth(0.5f + 0.8f * c.Sin(2));
  p.rot[kUpperRightArm] = Vec3(-20 - 30 * (1 - up), 0, -30 + 180 * up);
  p.rot[kLowerRightArm].x = -10;
  p.rot[kUpperLeftArm] = Vec3(-20, 0, -45);  // hand on the hip
  p.rot[kLowerLeftArm] = Vec3(-100, 0, 30);
  p.rot[kBody].z = 8 * c.Sin(2);
  p.rot[kHead].z = -10 * c.Sin(2);
  p.rot[kUpperRightLeg].x = -15 * (1 - up);
  p.rot[kLowerRightLeg].x = 30 * (1 - up);
  p.root.x = 0.05f * c.Sin(2);
}

void Robot(float t, Pose& p) {  // 4: held poses, snapping from one to the next
  static const std::vector<Pose> poses = [] {
    std::vector<Pose> v(8);
    v[0].rot[kUpperRightArm].x = -90;
    v[0].rot[kLowerRightArm].x = 0;
    v[0].rot[kHead].y = -30;
    v[1].rot[kUpperRightArm].x = -90;
    v[1].rot[kLowerRightArm].x = -90;
    v[1].rot[kUpperLeftArm].x = -90;
    v[1].rot[kHead].y = 0;
    v[2].rot[kUpperLeftArm].x = -90;
    v[2].rot[kLowerLeftArm].x = -90;
    v[2].rot[kUpperRightArm].z = 90;
    v[2].rot[kHead].y = 30;
    v[3].rot[kUpperRightArm].z = 90;
    v[3].rot[kUpperLeftArm].z = -90;
    v[3].rot[kLowerRightArm].z = 90;
    v[3].rot[kLowerLeftArm].z = -90;
    v[3].rot[kBody].y = 20;
    for (int i = 4; i < 8; ++i) {
      // The second half takes the first four poses backwards (4 from 3, 7 from 0), sunk by 5 cm
      // and with the head turned the other way. The body's 20 degrees become -35, its 0 becomes
      // -15.
      v[i] = v[7 - i];
      v[i].rot[kBody].y = -v[i].rot[kBody].y - 15;
      v[i].rot[kHead].y = -v[i].rot[kHead].y;
      v[i].root.y = -0.05f;
    }
    return v;
  }();
  p = Sequence(poses, t, 8 * kBeat, 0.2f);
}

void Chicken(float t, Pose& p) {  // 5: elbows flapping, head pecking, knees bent
  const Clock c{t, 4 * kBeat};
  // Goes from 0 to 1 twice a beat, moving the arms between 20 and 65 degrees; the head's peck runs
  // a quarter cycle ahead.
  const float flap = 0.5f + 0.5f * c.Sin(8);
  ArmsOut(p, 20 + 45 * flap);
  p.rot[kLowerRightArm] = Vec3(-120, 0, 0);
  p.rot[kLowerLeftArm] = Vec3(-120, 0, 0);
  p.rot[kHead].x = -10 + 25 * c.Sin(8, 0.25f);
  p.rot[kBody].x = 15;
  KneesBent(p, 15 + 5 * c.Sin(8));
}

void Twist(float t, Pose& p) {  // 6: hips and shoulders twisting against each other
  const Clock c{t, 4 * kBeat};
  const float s = c.Sin(4);
  // Body and head together turn back what the root turns: 35 - 25 - 10 = 0.
  p.rot[kRoot].y = 35 * s;
  p.rot[kBody].y = -25 * s;
  p.rot[kHead].y = -10 * s;
  // 15 * s has the same sign on both arms, so one goes out while the other comes in.
  p.rot[kUpperRightArm] = Vec3(-50, 0, 20 + 15 * s);
  p.rot[kUpperLeftArm] = Vec3(-50, 0, -20 + 15 * s);
  p.rot[kLowerRightArm].x = p.rot[kLowerLeftArm].x = -70;
  KneesBent(p, 20 + 6 * c.Sin(8));
}

void JumpingJacks(float t, Pose& p) {  // 7
  const Clock c{t, 4 * kBeat};
  // 0 on the beat and 1 half-way to the next. Hop(8) is 0 at both moments, so the figure is down
  // with the arms low and again with the arms high.
  const float a = 0.5f - 0.5f * c.Cos(4);
  ArmsOut(p, 10 + 160 * a);
  p.rot[kUpperRightLeg].z = 18 * a;
  p.rot[kUpperLeftLeg].z = -18 * a;
  // The feet roll back by the legs' 18 degrees, which keeps the soles flat.
  p.rot[kRightFoot].z = -18 * a;
  p.rot[kLeftFoot].z = 18 * a;
  p.root.y = 0.15f * c.Hop(8);
}

void Floss(float t, Pose& p) {  // 8: straight arms swinging together past the hips, hips the other way
  const Clock c{t, 4 * kBeat};
  const float side = c.Sin(4);
  const float front = c.Sin(8);
  // The same sign of side takes both arms to one side; the opposite signs of front put one arm
  // ahead while the other is behind.
  p.rot[kUpperRightArm] = Vec3(25 * front, 0, 30 * side);
  p.rot[kUpperLeftArm] = Vec3(-25 * front, 0, 30 * side);
  p.rot[kRoot].z = -10 * side;
  p.rot[kBody].z = 8 * side;
  p.root.x = -0.06f * side;
  p.rot[kHead].z = -5 * side;
}

void Spin(float t, Pose& p) {  // 9: a slow pirouette on one leg, arms out
  const Clock c{t, 8 * kBeat};
  // The step from 360 to 0 at the loop's end does not show, as both are the same heading.
  p.rot[kRoot].y = 360 * c.Ramp(1);
  ArmsOut(p, 85 + 10 * c.Sin(8));
  p.rot[kLowerRightArm].z = 15 * c.Sin(8);
  p.rot[kLowerLeftArm].z = 15 * c.Sin(8);
  p.rot[kUpperLeftLeg] = Vec3(-40, 0, -10);
  p.rot[kLowerLeftLeg].x = 70;
  p.rot[kHead].x = -15;
  p.root.y = 0.04f * c.Sin(8);
}

void Headbang(float t, Pose& p) {  // 10: air guitar
  const Clock c{t, 4 * kBeat};
  p.rot[kHead].x = 12 + 28 * c.Sin(4);
  // Leads the head by a tenth of a cycle, 0.05 s.
  p.rot[kBody].x = 12 + 12 * c.Sin(4, 0.1f);
  p.rot[kUpperLeftArm] = Vec3(-60, 0, -25);
  p.rot[kLowerLeftArm] = Vec3(-40, 0, 30);
  p.rot[kUpperRightArm] = Vec3(-30, 0, 15);
  p.rot[kLowerRightArm].x = -60 + 30 * c.Sin(8);
  KneesBent(p, 12 + 6 * c.Sin(4));
}

void ArmSequence(float t, Pose& p) {  // 11: one arm move a beat, hips circling
  static const std::vector<Pose> poses = [] {
    std::vector<Pose> v(8);
    v[0].rot[kUpperRightArm].x = -90;
    // Each pose starts as a copy of the one before, so a slot moves one arm and keeps the other;
    // only the step from the last pose back to the first moves both.
    v[1] = v[0];
    v[1].rot[kUpperLeftArm].x = -90;
    v[2] = v[1];
    v[2].rot[kLowerRightArm].y = 90;
    v[3] = v[2];
    v[3].rot[kLowerLeftArm].y = -90;
    v[4] = v[3];
    v[4].rot[kUpperRightArm] = Vec3(-90, 0, -40);
    v[4].rot[kLowerRightArm] = Vec3(-60, 0, 0);
    v[5] = v[4];
    v[5].rot[kUpperLeftArm] = Vec3(-90, 0, 40);
    v[5].rot[kLowerLeftArm] = Vec3(-60, 0, 0);
    v[6] = v[5];
    v[6].rot[kUpperRightArm] = Vec3(-20, 0, 140);
    v[6].rot[kLowerRightArm] = Vec3(-110, 0, 0);
    v[7] = v[6];
    v[7].rot[kUpperLeftArm] = Vec3(-20, 0, -140);
    v[7].rot[kLowerLeftArm] = Vec3(-110, 0, 0);
    return v;
  }();
  // Replaces the whole pose, so the hip circle has to come after it. With blend 0.5 an arm pose is
  // held for 0.25 s and left within 0.25 s.
  p = Sequence(poses, t, 8 * kBeat, 0.5f);
  const Clock c{t, 8 * kBeat};
  // Sine and cosine of the same cycle draw an ellipse once a beat, 5 cm to each side and 3 cm to
  // front and back.
  p.root.x = 0.05f * c.Sin(8);
  p.root.z = 0.03f * c.Cos(8);
  p.rot[kRoot].z = 6 * c.Sin(8);
}

void Sprinkler(float t, Pose& p) {  // 12: one hand behind the head, the other arm sweeping in jerks
  const Clock c{t, 8 * kBeat};
  // A step lasts an eighth of the loop, 0.5 s. At r = 0.3, 0.3 / 0.75 * 6 = 2.4 floors to 2, so
  // sweep is 2/6 and the body stands at about -17 degrees. The sixth jerk is the jump from 5/6 to
  // 1 where the way back starts.
  const float r = c.Ramp(1);
  // Six jerks out, then a smooth sweep back.
  const float sweep = r < 0.75f ? std::floor(r / 0.75f * 6) / 6 : 1 - Smooth((r - 0.75f) / 0.25f);
  p.rot[kBody].y = -50 + 100 * sweep;
  p.rot[kUpperRightArm] = Vec3(-90, 0, 0);
  p.rot[kUpperLeftArm] = Vec3(-30, 0, -150);
  p.rot[kLowerLeftArm] = Vec3(-110, 0, 0);
  p.rot[kHead].y = -20 + 40 * sweep;
  KneesBent(p, 10 + 5 * c.Sin(16));
}

void Cossack(float t, Pose& p) {  // 13: squatting, kicking each leg out in turn, arms folded
  const Clock c{t, 4 * kBeat};
  // The two halves of one sine, so one leg stays at 0 while the other kicks. At 1 the knee is
  // straight and the thigh at -80.
  const float right = std::max(0.0f, c.Sin(4));
  const float left = std::max(0.0f, -c.Sin(4));
  // The depth is set directly, 0.17 to 0.22 m down, because the legs bend separately and do not go
  // through KneesBent.
  p.root.y = -0.22f + 0.05f * c.Hop(8);
  p.rot[kUpperRightLeg].x = -60 - 20 * right;
  p.rot[kLowerRightLeg].x = 110 * (1 - right);
  p.rot[kUpperLeftLeg].x = -60 - 20 * left;
  p.rot[kLowerLeftLeg].x = 110 * (1 - left);
  p.rot[kUpperRightArm] = Vec3(-85, 0, -30);
  p.rot[kUpperLeftArm] = Vec3(-85, 0, 30);
  p.rot[kLowerRightArm].y = 80;
  p.rot[kLowerLeftArm].y = -80;
  p.rot[kBody].x = -8;
}

void Clap(float t, Pose& p) {  // 14: clapping in front, then over the head, hopping
  const Clock c{t, 4 * kBeat};
  const float clap = 0.5f + 0.5f * c.Cos(8);  // 1 with the hands together, twice a beat
  // Held at 0 or 1 while the sine is beyond 5/7 either way, so part of each loop is clapped fully
  // in front (-80) and part fully overhead (-160).
  const float high = Smooth(0.5f + 0.7f * c.Sin(1));
  // Arms forward (or up), swung in toward each other for each clap.
  p.rot[kUpperRightArm] = Vec3(-80 - 80 * high, 0, 25 - 35 * clap);
  p.rot[kUpperLeftArm] = Vec3(-80 - 80 * high, 0, -25 + 35 * clap);
  p.rot[kLowerRightArm].z = -25 * clap;
  p.rot[kLowerLeftArm].z = 25 * clap;
  p.rot[kHead].x = -15 * high;
  p.root.y = 0.05f * c.Hop(4);
}

void Shuffle(float t, Pose& p) {  // 15: running man
  const Clock c{t, 4 * kBeat};
  const float s = c.Sin(8);
  p.rot[kUpperRightLeg].x = -35 * s;
  p.rot[kUpperLeftLeg].x = 35 * s;
  // Only the leg swinging forward bends its knee; the arms below swing against the legs.
  p.rot[kLowerRightLeg].x = 45 * std::max(0.0f, s);
  p.rot[kLowerLeftLeg].x = 45 * std::max(0.0f, -s);
  p.rot[kUpperRightArm].x = 40 * s;
  p.rot[kUpperLeftArm].x = -40 * s;
  p.rot[kLowerRightArm].x = p.rot[kLowerLeftArm].x = -80;
  p.rot[kBody].x = 8;
  // Down when the legs pass each other (s = 0), highest at full stride.
  p.root.y = 0.05f * c.Hop(16);
}

void BowSalute(float t, Pose& p) {  // 16: a deep bow, then standing up to salute
  const Clock c{t, 8 * kBeat};
  const float r = c.Ramp(1);
  // Each window is a rise times a fall. Over 4 s the bow builds until 0.6 s, holds to 1.6 s and is
  // gone at 2.2 s, just as the salute begins; that holds from 2.6 to 3.6 s and ends with the loop.
  // They do not overlap, so the sums below carry one at a time.
  const float bow = Smooth(r / 0.15f) * (1 - Smooth((r - 0.4f) / 0.15f));
  const float salute = Smooth((r - 0.55f) / 0.1f) * (1 - Smooth((r - 0.9f) / 0.1f));
  p.rot[kBody].x = 50 * bow;
  p.rot[kHead].x = 20 * bow - 8 * salute;
  p.rot[kUpperRightArm] = Vec3(-60 * bow - 30 * salute, 0, -40 * bow + 95 * salute);
  p.rot[kLowerRightArm] = Vec3(-90 * bow - 140 * salute, 0, 0);
  p.rot[kUpperLeftArm] = Vec3(40 * bow, 0, -10);
  p.rot[kUpperRightLeg].x = -30 * bow;
  p.root.z = -0.05f * bow;
}

void Noodle(float t, Pose& p) {  // 17: a wave running through the whole body
  const Clock c{t, 4 * kBeat};
  p.rot[kRoot].z = 6 * c.Sin(2);
  // A larger phase peaks earlier. With a cycle of 1 s the lower arms lead the root by 0.3 s, the
  // head by 0.25 s and the body by 0.1 s, while the legs, half a cycle off, lean against it.
  p.rot[kBody].z = 12 * c.Sin(2, 0.1f);
  p.rot[kHead].z = 15 * c.Sin(2, 0.25f);
  p.rot[kUpperRightArm].z = 50 + 35 * c.Sin(2, 0.15f);
  p.rot[kLowerRightArm].z = 45 * c.Sin(2, 0.3f);
  p.rot[kUpperLeftArm].z = -50 + 35 * c.Sin(2, 0.15f);
  p.rot[kLowerLeftArm].z = 45 * c.Sin(2, 0.3f);
  p.rot[kUpperRightLeg].z = 8 * c.Sin(2, 0.5f);
  p.rot[kUpperLeftLeg].z = 8 * c.Sin(2, 0.5f);
  p.root.x = 0.06f * c.Sin(2);
}

void Lose(float t, Pose& p) {  // -10: slumped, a face-palm, then a slow shake of the head
  const Clock c{t, 4};
  const float r = c.Ramp(1);
  // The hand rises within 0.6 s, stays until 1.8 s and is down at 2.4 s; the factor (1 - palm)
  // stills the head's shake meanwhile.
  const float palm = Smooth(r / 0.15f) * (1 - Smooth((r - 0.45f) / 0.15f));
  p.rot[kBody].x = 22;
  p.rot[kHead].x = 30 - 10 * palm;
  p.rot[kHead].y = 18 * c.Sin(2) * (1 - palm);
  p.rot[kUpperRightArm] = Vec3(-15 - 95 * palm, 0, -10 * palm);
  p.rot[kLowerRightArm].x = -100 * palm;
  p.rot[kUpperLeftArm] = Vec3(-12, 0, 6);
  KneesBent(p, 6);
  // Subtracts on top of the 0.024 m from KneesBent, 0.054 m in all; assigning would lose that
  // part.
  p.root.y -= 0.03f;
}

// ---- Hero moves: short shows starting and ending at rest.

float Envelope(float r) {
  // Rises over the first fifth and falls over the last, with 0 at both ends: r = 0.1 gives 0.5, r
  // = 0.5 gives 1. Angles scaled by it therefore begin and end at rest.
  return Smooth(r / 0.2f) * (1 - Smooth((r - 0.8f) / 0.2f));
}

void HeroFlex(float t, Pose& p) {
  // The divisor is the length HeroController gives this move, as in the moves below; if they
  // differ, the envelope is cut off or ends early.
  const float e = Envelope(t / 1.6f);
  ArmsOut(p, 90 * e);
  p.rot[kLowerRightArm].z = 100 * e;
  p.rot[kLowerLeftArm].z = -100 * e;
  p.rot[kBody].x = -8 * e;
  p.rot[kHead].x = -10 * e;
}

void HeroFly(float t, Pose& p) {
  const float e = Envelope(t / 1.8f);
  p.rot[kUpperRightArm].z = 170 * e;
  p.rot[kUpperLeftArm] = Vec3(-20 * e, 0, -40 * e);
  p.rot[kLowerLeftArm].x = -90 * e;
  p.rot[kBody].x = 15 * e;
  p.rot[kUpperLeftLeg].x = 25 * e;
  p.rot[kLowerLeftLeg].x = 40 * e;
  p.root.y = 0.35f * e;
}

void HeroPunch(float t, Pose& p) {
  const float r = t / 1.4f;
  const float e = Envelope(r);
  // Lies within the envelope's full part: the fist shoots out from 0.42 to 0.56 s and is back at
  // 1.12 s, when the envelope starts to fall. At full thrust the upper arm is at -90, the elbow
  // straight and the body at -25 + 45 = 20.
  const float thrust = Smooth((r - 0.3f) / 0.1f) * (1 - Smooth((r - 0.7f) / 0.1f));
  p.rot[kBody].y = -25 * e + 45 * thrust;
  p.rot[kUpperRightArm].x = -30 * e - 60 * thrust;
  p.rot[kLowerRightArm].x = -100 * e * (1 - thrust);
  p.rot[kUpperLeftArm].x = -50 * e;
  p.rot[kLowerLeftArm].x = -90 * e;
  KneesBent(p, 15 * e);
}

void HeroLanding(float t, Pose& p) {
  const float e = Envelope(t / 1.8f);
  p.root.y = -0.35f * e;
  p.rot[kUpperRightLeg].x = -80 * e;
  p.rot[kLowerRightLeg].x = 90 * e;
  p.rot[kUpperLeftLeg].x = 20 * e;
  p.rot[kLowerLeftLeg].x = 100 * e;
  p.rot[kUpperRightArm].x = -40 * e;
  p.rot[kLowerRightArm].x = -20 * e;
  p.rot[kUpperLeftArm].z = -60 * e;
  p.rot[kBody].x = 25 * e;
  p.rot[kHead].x = -20 * e;
}

void HeroSpin(float t, Pose& p) {
  const float r = t / 1.5f;
  // Ends on 360, the same heading as rest, so the turn needs no envelope to come back.
  p.rot[kRoot].y = 360 * Smooth(r);
  ArmsOut(p, 80 * Envelope(r));
  p.root.y = 0.1f * Envelope(r);
}

void HeroProud(float t, Pose& p) {
  const float r = t / 1.6f;
  const float e = Envelope(r);
  p.rot[kUpperRightArm] = Vec3(0, 0, 40 * e);  // hands on the hips
  p.rot[kLowerRightArm] = Vec3(-100 * e, 0, -40 * e);
  p.rot[kUpperLeftArm] = Vec3(0, 0, -40 * e);
  p.rot[kLowerLeftArm] = Vec3(-100 * e, 0, 40 * e);
  p.rot[kBody].x = -10 * e;
  // Two nods of 8 degrees around -15, faded by the same envelope.
  p.rot[kHead].x = -15 * e + 8 * e * std::sin(kTau * 2 * r);
}

struct DanceDef {
  int number;
  float length;
  void (*fn)(float, Pose&);
};

// One row gives a dance its clip, its state and its selector entry. The number must be one
// StateName knows, or the clip gets an empty name.
const std::vector<DanceDef>& Defs() {
  static const std::vector<DanceDef> defs{
      {kLosingGesture, 4, Lose},    {0, 4, Idle},
      {1, 4 * kBeat, VictoryCheer}, {2, 4 * kBeat, Wave},
      {3, 4 * kBeat, DiscoPoint},   {4, 8 * kBeat, Robot},
      {5, 4 * kBeat, Chicken},      {6, 4 * kBeat, Twist},
      {7, 4 * kBeat, JumpingJacks}, {8, 4 * kBeat, Floss},
      {9, 8 * kBeat, Spin},         {10, 4 * kBeat, Headbang},
      {11, 8 * kBeat, ArmSequence}, {12, 8 * kBeat, Sprinkler},
      {13, 4 * kBeat, Cossack},     {14, 4 * kBeat, Clap},
      {15, 4 * kBeat, Shuffle},     {16, 8 * kBeat, BowSalute},
      {17, 4 * kBeat, Noodle},
  };
  return defs;
}

}  // namespace

// Names both the clips and the selector entries, which keeps the two in step. An unknown number
// gives an empty string.
std::string StateName(int danceNumber) {
  if (danceNumber == kLosingGesture) return "Lose";
  if (danceNumber == kIdle) return "Idle";
  if (danceNumber >= 1 && danceNumber <= kLastDance) return "Dance" + std::to_string(danceNumber);
  return "";
}

std::vector<int> Numbers() {
  std::vector<int> out;
  for (const DanceDef& d : Defs()) out.push_back(d.number);
  return out;
}

ClipRef Clip(int danceNumber) {
  // Built on the first call and shared afterwards. An unknown number gives null, but Controller
  // asks only for numbers from the same table.
  static const std::vector<std::pair<int, ClipRef>> clips = [] {
    std::vector<std::pair<int, ClipRef>> v;
    for (const DanceDef& d : Defs())
      v.emplace_back(d.number, Make(StateName(d.number), d.length, true, d.fn));
    return v;
  }();
  for (const auto& [n, c] : clips)
    if (n == danceNumber) return c;
  return nullptr;
}

ControllerRef Controller() {
  auto c = std::make_shared<AnimatorController>();
  c->name = "Dances";
  c->intParameters["DanceNumber"] = 0;
  AnimLayer layer;
  layer.name = "Dance";
  layer.defaultState = "Idle";
  layer.selectorParameter = "DanceNumber";
  layer.fadeSeconds = 0.25f;
  for (int n : Numbers()) {
    layer.states.push_back(Clip(n));
    layer.selectorStates[n] = StateName(n);
  }
  c->layers.push_back(std::move(layer));
  return c;
}

ControllerRef HeroController() {
  // The array is sized by kHeroMoves: if that grew beyond the rows here, the extra entries would
  // hold a null function and length 0.
  static const std::array<std::pair<float, void (*)(float, Pose&)>, kHeroMoves> moves{{
      {1.6f, HeroFlex},
      {1.8f, HeroFly},
      {1.4f, HeroPunch},
      {1.8f, HeroLanding},
      {1.5f, HeroSpin},
      {1.6f, HeroProud},
  }};
  auto c = std::make_shared<AnimatorController>();
  c->name = "HeroShow";
  c->intParameters["HeroIndex"] = -1;
  AnimLayer layer;
  layer.name = "Hero";
  layer.defaultState = "HeroIdle";
  layer.selectorParameter = "HeroIndex";
  layer.fadeSeconds = 0.15f;
  layer.returnToDefault = true;
  layer.states.push_back(Make("HeroIdle", 4, true, Idle));
  // -1, the parameter's starting value, stands for the idle; 0 and up are rows of moves.
  layer.selectorStates[-1] = "HeroIdle";
  for (int i = 0; i < kHeroMoves; ++i) {
    const std::string name = "Hero" + std::to_string(i);
    // Unlike the dances, the moves do not loop, and their clips are made anew on each call of
    // HeroController.
    layer.states.push_back(Make(name, moves[i].first, false, moves[i].second));
    layer.selectorStates[i] = name;
  }
  c->layers.push_back(std::move(layer));
  return c;
}

namespace {
// Templates name the dance controllers; they are there before the first template loads.
[[maybe_unused]] const bool gRegistered = [] {
  // Works this early because the dance tables are function-local statics, built on first use.
  AnimatorControllers::Register(Controller());
  AnimatorControllers::Register(HeroController());
  return true;
}();
}  // namespace

}  // namespace wobble::Dances
