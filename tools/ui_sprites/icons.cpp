/*
 * Builds the small interface images in code by combining signed-distance shapes and filling them
 * into images. Most drawings are made three times too large and then reduced, which smooths their
 * edges. The white icons are shape functions in unit coordinates: a table pairs each with a name,
 * and one shared routine scales it, fills it and lays it over its own soft shadow. The coloured
 * coin, crown and placeholder flag, and the stretchable panels and buttons, paint their layers
 * directly, so there the order of the fills decides what stays visible. Nothing is kept between
 * calls apart from constant data.
 */
#include "icons.hpp"

#include <functional>

namespace sprites {
namespace {

// Supersampling factor. Canvas sizes, blur amounts and pixel lengths are multiplied by it, and the
// same value goes to Downsample, so a length left unscaled comes out at a third of its intended
// size.
constexpr int kSuper = 3;

// Draws a white glyph from a shape in unit coordinates (0..1 across the icon, y down) with a soft shadow
// under it.
Image Glyph(int size, const std::function<Sdf(float n)>& make) {
  // The shape is built for the enlarged canvas, so make receives n rather than size: a 64 px icon
  // is drawn at 192.
  const int n = size * kSuper;
  const Sdf shape = make(static_cast<float>(n));
  Image glyph(n, n);
  glyph.Fill(shape, Rgba{1, 1, 1, 1});
  // The shadow is a recoloured version of the finished glyph, so it follows any outline, holes
  // included, without a second shape. The glyph itself must stay white because it is drawn again
  // below.
  Image shadow = glyph.Tinted(Rgba{0.05f, 0.07f, 0.18f, 0.32f});
  shadow.Blur(kSuper * 2);
  Image out(n, n);
  // The shadow goes down first so the glyph covers it. The shift is cut to whole enlarged pixels:
  // for size 64, 192 * 0.03 = 5.76 becomes 5, a little under 2 px after reduction. At size 11 or
  // less it becomes 0.
  out.Over(shadow, 0, static_cast<int>(n * 0.03f));
  out.Over(glyph, 0, 0);
  return out.Downsample(kSuper);
}

// Converts unit coordinates to enlarged pixels: round brackets scale a point, square brackets a
// single length. With n = 192, u(0.5f, 0.25f) is (96, 48) and u[0.05f] is 9.6. Radii and half
// sizes need the square brackets, or they stay below one pixel.
struct U {
  float n;
  P operator()(float x, float y) const { return {x * n, y * n}; }
  float operator[](float v) const { return v * n; }
};

Sdf Pause(U u) {
  return Union(Box(u(0.37f, 0.5f), {u[0.085f], u[0.27f]}, u[0.05f]),
               Box(u(0.63f, 0.5f), {u[0.085f], u[0.27f]}, u[0.05f]));
}
Sdf Play(U u) {
  // Offset grows the triangle and rounds its corners, so the visible tip lies near 0.76 + 0.05 =
  // 0.81. Allow for this growth when moving polygon points towards the icon's edge.
  return Offset(Polygon({u(0.36f, 0.26f), u(0.36f, 0.74f), u(0.76f, 0.5f)}), u[0.05f]);
}
Sdf Gear(U u) {
  Sdf g = Circle(u(0.5f, 0.5f), u[0.25f]);
  for (int k = 0; k < 8; ++k) {
    // Eight teeth, 45 degrees apart. Each is centred 0.28 out with a half length of 0.085, so it
    // starts at 0.195, inside the 0.25 disc, and leaves no gap. The box is turned by -a because y
    // points down.
    const float a = k * 45.0f, r = a * 3.14159265f / 180.0f;
    g = Union(g, Box(u(0.5f + 0.28f * std::cos(r), 0.5f + 0.28f * std::sin(r)), {u[0.085f], u[0.075f]},
                     u[0.025f], -a));
  }
  // The hole is cut after the teeth are joined, so nothing added earlier can fill it.
  return Subtract(g, Circle(u(0.5f, 0.5f), u[0.1f]));
}
Sdf Speaker(U u) {
  return Offset(Polygon({u(0.18f, 0.4f), u(0.3f, 0.4f), u(0.48f, 0.24f), u(0.48f, 0.76f), u(0.3f, 0.6f),
                         u(0.18f, 0.6f)}),
                u[0.03f]);
}
Sdf SoundOn(U u) {
  // Both arcs span -50 to 50 degrees, which opens them to the right, away from the speaker.
  return Union(Speaker(u), Union(Arc(u(0.5f, 0.5f), u[0.13f], u[0.04f], -50, 50),
                                 Arc(u(0.5f, 0.5f), u[0.27f], u[0.04f], -50, 50)));
}
Sdf SoundOff(U u) {
  return Union(Speaker(u), Union(Segment(u(0.6f, 0.38f), u(0.82f, 0.62f), u[0.045f]),
                                 Segment(u(0.82f, 0.38f), u(0.6f, 0.62f), u[0.045f])));
}
Sdf Vibration(U u) {
  // The screen is cut out of the body and sits slightly high (0.47 against 0.5), leaving a thicker
  // strip below it.
  Sdf phone = Subtract(Box(u(0.5f, 0.5f), {u[0.15f], u[0.28f]}, u[0.06f]),
                       Box(u(0.5f, 0.47f), {u[0.09f], u[0.18f]}, u[0.02f]));
  Sdf left =
      Polyline({u(0.26f, 0.3f), u(0.19f, 0.4f), u(0.26f, 0.5f), u(0.19f, 0.6f), u(0.26f, 0.7f)}, u[0.03f]);
  Sdf right =
      Polyline({u(0.74f, 0.3f), u(0.81f, 0.4f), u(0.74f, 0.5f), u(0.81f, 0.6f), u(0.74f, 0.7f)}, u[0.03f]);
  return Union(phone, Union(left, right));
}
Sdf VibrationOff(U u) {
  Sdf phone = Subtract(Box(u(0.5f, 0.5f), {u[0.15f], u[0.28f]}, u[0.06f]),
                       Box(u(0.5f, 0.47f), {u[0.09f], u[0.18f]}, u[0.02f]));
  Sdf slash = Segment(u(0.22f, 0.2f), u(0.78f, 0.8f), u[0.04f]);
  // The phone is first cut along the slash line with a wider stroke (0.085), then the 0.04 slash
  // is added. The difference leaves a clear gap on both sides; without it the white slash would
  // merge with the white phone.
  return Union(Subtract(phone, Segment(u(0.22f, 0.2f), u(0.78f, 0.8f), u[0.085f])), slash);
}
Sdf Home(U u) {
  Sdf roof = Offset(Polygon({u(0.5f, 0.2f), u(0.82f, 0.48f), u(0.18f, 0.48f)}), u[0.03f]);
  Sdf body = Box(u(0.5f, 0.62f), {u[0.23f], u[0.19f]}, u[0.04f]);
  // The door reaches down to 0.72 + 0.12 = 0.84, past the body's bottom at 0.81, so it is open at
  // the floor instead of leaving a thin sill.
  return Subtract(Union(roof, body), Box(u(0.5f, 0.72f), {u[0.065f], u[0.12f]}, u[0.03f]));
}
Sdf Retry(U u) {
  // Sweeps 290 degrees, from 110 round to 400 (that is, 40), leaving a 70 degree gap at the upper
  // right for the arrowhead.
  Sdf arc = Arc(u(0.5f, 0.53f), u[0.24f], u[0.055f], 110, 400);
  const float a = 110 * 3.14159265f / 180.0f;
  // The arc's starting point, worked out by hand so the head sits on it. Sine is subtracted
  // because angles run counter-clockwise while y points down: 110 degrees gives about (0.418,
  // 0.304). Changing the arc's centre, radius or start angle means changing this line too.
  const P tip = u(0.5f + 0.24f * std::cos(a), 0.53f - 0.24f * std::sin(a));
  Sdf head = Offset(Polygon({{tip.x + u[0.16f], tip.y},
                             {tip.x - u[0.04f], tip.y - u[0.15f]},
                             {tip.x - u[0.04f], tip.y + u[0.15f]}}),
                    u[0.02f]);
  return Union(arc, head);
}
Sdf Arrow(U u) {
  return Union(Segment(u(0.22f, 0.5f), u(0.6f, 0.5f), u[0.065f]),
               Offset(Polygon({u(0.5f, 0.27f), u(0.8f, 0.5f), u(0.5f, 0.73f)}), u[0.035f]));
}
Sdf Star(U u) {
  return Offset(Polygon(StarPoints(u(0.5f, 0.53f), u[0.34f], u[0.16f], 5, 0)), u[0.03f]);
}
Sdf Lock(U u) {
  Sdf body = Box(u(0.5f, 0.64f), {u[0.24f], u[0.19f]}, u[0.06f]);
  // The half circle has radius 0.15 around x = 0.5, so the straight legs must stand at 0.35 and
  // 0.65. They run down to 0.5, past the body's top at 0.45, to join it.
  Sdf shackle = Union(Arc(u(0.5f, 0.42f), u[0.15f], u[0.05f], 0, 180),
                      Union(Segment(u(0.35f, 0.42f), u(0.35f, 0.5f), u[0.05f]),
                            Segment(u(0.65f, 0.42f), u(0.65f, 0.5f), u[0.05f])));
  Sdf hole = Union(Circle(u(0.5f, 0.6f), u[0.05f]), Box(u(0.5f, 0.68f), {u[0.022f], u[0.07f]}, u[0.02f]));
  return Subtract(Union(body, shackle), hole);
}
Sdf Gift(U u) {
  Sdf box = Box(u(0.5f, 0.66f), {u[0.27f], u[0.19f]}, u[0.04f]);
  Sdf lid = Box(u(0.5f, 0.44f), {u[0.31f], u[0.07f]}, u[0.03f]);
  Sdf ribbon = Box(u(0.5f, 0.6f), {u[0.035f], u[0.4f]});
  // The ribbon is a cut, not a fill, so its extra length beyond the box does not show. The thin
  // horizontal cut at 0.52 separates the lid from the box, which otherwise overlap.
  Sdf parts = Subtract(Union(box, lid), Union(ribbon, Box(u(0.5f, 0.52f), {u[0.4f], u[0.012f]})));
  Sdf bow = Union(Ring(u(0.39f, 0.29f), u[0.07f], u[0.035f]), Ring(u(0.61f, 0.29f), u[0.07f], u[0.035f]));
  // The bow is added after the cuts; the ribbon cut reaches up to 0.2 and would slice through the
  // loops.
  return Union(parts, bow);
}
Sdf Trophy(U u) {
  Sdf bowl = Offset(
      Polygon({u(0.3f, 0.22f), u(0.7f, 0.22f), u(0.66f, 0.44f), u(0.5f, 0.56f), u(0.34f, 0.44f)}), u[0.03f]);
  Sdf handles = Union(Arc(u(0.28f, 0.33f), u[0.1f], u[0.035f], 90, 270),
                      Arc(u(0.72f, 0.33f), u[0.1f], u[0.035f], -90, 90));
  Sdf stem = Box(u(0.5f, 0.64f), {u[0.045f], u[0.09f]});
  Sdf base = Box(u(0.5f, 0.76f), {u[0.17f], u[0.05f]}, u[0.02f]);
  return Union(Union(bowl, handles), Union(stem, base));
}
Sdf Jump(U u) {
  Sdf arrow = Offset(Polygon({u(0.5f, 0.18f), u(0.78f, 0.46f), u(0.61f, 0.46f), u(0.61f, 0.66f),
                              u(0.39f, 0.66f), u(0.39f, 0.46f), u(0.22f, 0.46f)}),
                     u[0.025f]);
  return Union(arrow, Box(u(0.5f, 0.8f), {u[0.26f], u[0.04f]}, u[0.04f]));
}
Sdf Grab(U u) {
  // The palm's top edge is at 0.45 and the fingers start at 0.52 or lower, so they overlap it and
  // the hand reads as one shape.
  Sdf palm = Box(u(0.52f, 0.62f), {u[0.18f], u[0.17f]}, u[0.09f]);
  Sdf fingers = Segment(u(0.39f, 0.52f), u(0.39f, 0.3f), u[0.045f]);
  fingers = Union(fingers, Segment(u(0.48f, 0.52f), u(0.48f, 0.24f), u[0.045f]));
  fingers = Union(fingers, Segment(u(0.57f, 0.52f), u(0.57f, 0.26f), u[0.045f]));
  fingers = Union(fingers, Segment(u(0.66f, 0.54f), u(0.66f, 0.33f), u[0.045f]));
  Sdf thumb = Segment(u(0.36f, 0.66f), u(0.22f, 0.5f), u[0.05f]);
  return Union(Union(palm, fingers), thumb);
}
Sdf Dive(U u) {
  Sdf body = Segment(u(0.28f, 0.32f), u(0.58f, 0.62f), u[0.07f]);
  Sdf head = Offset(Polygon({u(0.5f, 0.7f), u(0.78f, 0.78f), u(0.7f, 0.5f)}), u[0.03f]);
  Sdf lines = Union(Segment(u(0.16f, 0.5f), u(0.32f, 0.66f), u[0.03f]),
                    Segment(u(0.3f, 0.74f), u(0.42f, 0.86f), u[0.03f]));
  return Union(Union(body, head), lines);
}
Sdf Close(U u) {
  return Union(Segment(u(0.28f, 0.28f), u(0.72f, 0.72f), u[0.07f]),
               Segment(u(0.72f, 0.28f), u(0.28f, 0.72f), u[0.07f]));
}
Sdf Check(U u) {
  return Polyline({u(0.24f, 0.52f), u(0.42f, 0.7f), u(0.78f, 0.32f)}, u[0.07f]);
}
Sdf Plus(U u) {
  return Union(Segment(u(0.5f, 0.24f), u(0.5f, 0.76f), u[0.075f]),
               Segment(u(0.24f, 0.5f), u(0.76f, 0.5f), u[0.075f]));
}
Sdf Cart(U u) {
  Sdf basket = Offset(Polygon({u(0.3f, 0.32f), u(0.8f, 0.32f), u(0.72f, 0.58f), u(0.36f, 0.58f)}), u[0.025f]);
  Sdf handle = Polyline({u(0.14f, 0.22f), u(0.26f, 0.22f), u(0.36f, 0.66f), u(0.74f, 0.66f)}, u[0.035f]);
  Sdf wheels = Union(Circle(u(0.4f, 0.78f), u[0.06f]), Circle(u(0.7f, 0.78f), u[0.06f]));
  return Union(Union(basket, handle), wheels);
}
Sdf Person(U u) {
  Sdf head = Circle(u(0.5f, 0.33f), u[0.14f]);
  // Shoulders are the top of a large circle, limited by the box to y 0.58 to 0.82, which gives
  // them a flat base.
  Sdf body = Intersect(Circle(u(0.5f, 0.86f), u[0.3f]), Box(u(0.5f, 0.7f), {u[0.4f], u[0.12f]}));
  return Union(head, Offset(body, 0));
}
Sdf Music(U u) {
  Sdf heads = Union(Ellipse(u(0.34f, 0.72f), u[0.1f], u[0.08f]), Ellipse(u(0.7f, 0.64f), u[0.1f], u[0.08f]));
  Sdf stems = Union(Box(u(0.42f, 0.47f), {u[0.03f], u[0.25f]}), Box(u(0.78f, 0.39f), {u[0.03f], u[0.25f]}));
  // The beam's ends at 0.39 and 0.81 match the outer edges of the stems (0.42 - 0.03 and 0.78 +
  // 0.03). Its slope follows the 0.08 height difference between the two notes.
  Sdf beam = Polygon({u(0.39f, 0.2f), u(0.81f, 0.12f), u(0.81f, 0.24f), u(0.39f, 0.32f)});
  return Union(Union(heads, stems), beam);
}
Sdf Sparkle(U u) {
  Sdf big = Offset(Polygon(StarPoints(u(0.44f, 0.54f), u[0.32f], u[0.08f], 4, 0)), u[0.015f]);
  Sdf small = Offset(Polygon(StarPoints(u(0.74f, 0.27f), u[0.13f], u[0.035f], 4, 0)), u[0.01f]);
  return Union(big, small);
}
Sdf Video(U u) {
  return Union(Box(u(0.42f, 0.5f), {u[0.24f], u[0.18f]}, u[0.05f]),
               Offset(Polygon({u(0.62f, 0.5f), u(0.84f, 0.33f), u(0.84f, 0.67f)}), u[0.025f]));
}
Sdf Calendar(U u) {
  Sdf body = Box(u(0.5f, 0.56f), {u[0.28f], u[0.26f]}, u[0.06f]);
  Sdf holes = Box(u(0.5f, 0.62f), {u[0.2f], u[0.14f]}, u[0.02f]);
  Sdf grid =
      Union(Union(Box(u(0.38f, 0.56f), {u[0.045f], u[0.04f]}), Box(u(0.5f, 0.56f), {u[0.045f], u[0.04f]})),
            Union(Box(u(0.62f, 0.56f), {u[0.045f], u[0.04f]}), Box(u(0.38f, 0.68f), {u[0.045f], u[0.04f]})));
  Sdf rings = Union(Segment(u(0.38f, 0.22f), u(0.38f, 0.34f), u[0.035f]),
                    Segment(u(0.62f, 0.22f), u(0.62f, 0.34f), u[0.035f]));
  // The window is cut from the page before the day cells are added. In the other order the cut
  // would remove the cells, which lie inside it.
  return Union(Union(Subtract(body, holes), grid), rings);
}
Sdf Share(U u) {
  Sdf dots = Union(Union(Circle(u(0.3f, 0.5f), u[0.1f]), Circle(u(0.7f, 0.28f), u[0.1f])),
                   Circle(u(0.7f, 0.72f), u[0.1f]));
  Sdf links = Union(Segment(u(0.3f, 0.5f), u(0.7f, 0.28f), u[0.035f]),
                    Segment(u(0.3f, 0.5f), u(0.7f, 0.72f), u[0.035f]));
  return Union(dots, links);
}
Sdf Info(U u) {
  Sdf disc = Circle(u(0.5f, 0.5f), u[0.32f]);
  Sdf i = Union(Circle(u(0.5f, 0.33f), u[0.05f]), Box(u(0.5f, 0.59f), {u[0.045f], u[0.14f]}, u[0.03f]));
  return Subtract(disc, i);
}
Sdf Heart(U u) {
  Sdf lobes = Union(Circle(u(0.37f, 0.4f), u[0.15f]), Circle(u(0.63f, 0.4f), u[0.15f]));
  // Growing the triangle by 0.03 puts its side at 0.25 - 0.03 = 0.22, the same x as the lobe's
  // edge (0.37 - 0.15), so the outline has no step.
  Sdf tip = Offset(Polygon({u(0.25f, 0.48f), u(0.75f, 0.48f), u(0.5f, 0.78f)}), u[0.03f]);
  return Union(lobes, tip);
}
Sdf CrownShape(U u) {
  return Offset(Polygon({u(0.2f, 0.34f), u(0.36f, 0.5f), u(0.5f, 0.28f), u(0.64f, 0.5f), u(0.8f, 0.34f),
                         u(0.74f, 0.72f), u(0.26f, 0.72f)}),
                u[0.03f]);
}
Sdf CoinShape(U u) {
  return Subtract(Circle(u(0.5f, 0.5f), u[0.32f]), Ring(u(0.5f, 0.5f), u[0.22f], u[0.025f]));
}

}  // namespace

std::vector<Sprite> Icons(int size) {
  struct Entry {
    const char* name;
    Sdf (*make)(U);
  };
  // Output follows the order of this table. A new icon needs a shape function taking U and a row
  // here.
  static const Entry kIcons[] = {
      {"pause", Pause},
      {"play", Play},
      {"gear", Gear},
      {"sound_on", SoundOn},
      {"sound_off", SoundOff},
      {"vibration", Vibration},
      {"vibration_off", VibrationOff},
      {"home", Home},
      {"retry", Retry},
      {"arrow", Arrow},
      {"star", Star},
      {"lock", Lock},
      {"gift", Gift},
      {"trophy", Trophy},
      {"jump", Jump},
      {"grab", Grab},
      {"dive", Dive},
      {"close", Close},
      {"check", Check},
      {"plus", Plus},
      {"cart", Cart},
      {"person", Person},
      {"music", Music},
      {"sparkle", Sparkle},
      {"video", Video},
      {"calendar", Calendar},
      {"share", Share},
      {"info", Info},
      {"heart", Heart},
      {"crown", CrownShape},
      {"coin", CoinShape},
  };
  std::vector<Sprite> out;
  for (const auto& e : kIcons) out.push_back({e.name, Glyph(size, [&](float n) { return e.make(U{n}); })});
  return out;
}

// Paints the coloured coin from back to front. It has the same name as the white glyph from Icons,
// so the name alone does not tell them apart.
Sprite Coin(int size) {
  const int n = size * kSuper;
  U u{static_cast<float>(n)};
  Image img(n, n);
  const P c = u(0.5f, 0.5f);
  // A disc moved down by 0.03 shows below the outline as thickness. Its lowest point is 0.5 + 0.03
  // + 0.46 = 0.99, just inside the image, so neither value has room to grow.
  img.Fill(Circle({c.x, c.y + u[0.03f]}, u[0.46f]), Hex("#7A4A00"));  // rim shade
  img.Fill(Circle(c, u[0.46f]), Hex("#7A4A00"));                      // outline
  img.FillWith(Circle(c, u[0.4f]), [&](P p) {
    // t runs from 0 at the top of the face to 1 at its bottom, so green falls from 0.86 to 0.70
    // and blue from 0.3 to 0.1. The clamp covers edge pixels slightly outside the face.
    const float t = std::clamp((p.y - (c.y - u[0.4f])) / u[0.8f], 0.0f, 1.0f);
    return Rgba{1.0f, 0.86f - 0.16f * t, 0.3f - 0.2f * t, 1};
  });
  img.Fill(Ring(c, u[0.3f], u[0.022f]), Hex("#D98E04"));
  img.Fill(Offset(Polygon(StarPoints(c, u[0.19f], u[0.085f], 5, 0)), u[0.015f]), Hex("#FFF3B0"));
  img.Fill(Arc(c, u[0.35f], u[0.025f], 110, 160), Rgba{1, 1, 1, 0.7f});
  return {"coin", img.Downsample(kSuper)};
}

// Positions scale with width and height separately, while radii and margins use the height alone,
// so the balls stay round on a wide image. The side balls with their outline need 0.125 of the
// height, but sit 0.1 of the width from the edge: the width should be at least 1.25 times the
// height, or they are clipped.
Sprite Crown(int width, int height) {
  const int w = width * kSuper, h = height * kSuper;
  auto q = [&](float x, float y) { return P{x * w, y * h}; };
  const float s = static_cast<float>(h);
  Image img(w, h);
  Sdf body = Offset(Polygon({q(0.1f, 0.3f), q(0.3f, 0.56f), q(0.5f, 0.2f), q(0.7f, 0.56f), q(0.9f, 0.3f),
                             q(0.82f, 0.84f), q(0.18f, 0.84f)}),
                    s * 0.02f);
  Sdf balls = Union(Union(Circle(q(0.1f, 0.26f), s * 0.07f), Circle(q(0.5f, 0.16f), s * 0.07f)),
                    Circle(q(0.9f, 0.26f), s * 0.07f));
  Sdf crown = Union(body, balls);
  // The outline is the whole silhouette grown by 0.055 of the height and filled first; the gold
  // fill then covers all but its rim.
  img.Fill(Offset(crown, s * 0.055f), Hex("#7A4A00"));
  img.FillWith(crown, [&](P p) {
    const float t = std::clamp(p.y / h, 0.0f, 1.0f);
    return Rgba{1.0f, 0.88f - 0.2f * t, 0.28f - 0.2f * t, 1};
  });
  img.Fill(Box(q(0.5f, 0.76f), {w * 0.31f, s * 0.06f}, s * 0.02f), Hex("#E09A06"));
  img.Fill(Circle(q(0.5f, 0.76f), s * 0.05f), Hex("#E8344E"));
  img.Fill(Circle(q(0.32f, 0.76f), s * 0.04f), Hex("#3DB2FF"));
  img.Fill(Circle(q(0.68f, 0.76f), s * 0.04f), Hex("#3DB2FF"));
  img.Fill(Segment(q(0.26f, 0.5f), q(0.3f, 0.62f), s * 0.02f), Rgba{1, 1, 1, 0.6f});
  return {"crown", img.Downsample(kSuper)};
}

Sprite DefaultFlag(int width, int height) {
  const int w = width * kSuper, h = height * kSuper;
  const float s = static_cast<float>(h);
  Image img(w, h);
  // The half sizes equal half the image, so the plate reaches all four edges and only the rounded
  // corners stay transparent.
  const Sdf shape = Box({w / 2.0f, h / 2.0f}, {w / 2.0f, h / 2.0f}, s * 0.14f);
  img.FillWith(shape, [&](P p) {
    const float t = p.y / h;
    return Rgba{0.36f + 0.1f * t, 0.62f - 0.1f * t, 0.95f - 0.08f * t, 1};
  });
  const P c{w / 2.0f, h / 2.0f};
  const float r = s * 0.32f, th = s * 0.035f;
  Sdf globe = Ring(c, r, th);
  globe = Union(globe, Intersect(Ring({c.x, c.y}, r * 0.0f + r, th), Circle(c, r + th)));
  // The curved meridian is a larger ellipse minus a smaller one, clipped to the globe. For height
  // 64, r is 61.44 and th is 6.72, so the half widths are about 34.4 and 20.9. A very small r *
  // 0.45f - th would close the inner opening.
  globe =
      Union(globe, Intersect(Subtract(Ellipse(c, r * 0.45f + th, r + th), Ellipse(c, r * 0.45f - th, r - th)),
                             Circle(c, r)));
  globe = Union(globe, Intersect(Box(c, {r, th}), Circle(c, r)));
  // The parallels are boxes as wide as the globe, placed half a radius above and below the centre.
  // Clipping to the circle shortens them to fit its curve.
  globe = Union(globe, Intersect(Box({c.x, c.y - r * 0.5f}, {r, th * 0.8f}), Circle(c, r)));
  globe = Union(globe, Intersect(Box({c.x, c.y + r * 0.5f}, {r, th * 0.8f}), Circle(c, r)));
  globe = Union(globe, Box(c, {th, r}));
  img.Fill(globe, Rgba{1, 1, 1, 0.95f});
  Image sheen(w, h);
  // The highlight fades from alpha 0.16 at the top to 0 at half height, with 0.08 halfway between.
  // Below that the formula turns negative, hence the max. Using the same shape keeps the corners
  // transparent.
  sheen.FillWith(shape, [&](P p) { return Rgba{1, 1, 1, std::max(0.0f, 0.16f * (1 - p.y / (h * 0.5f)))}; });
  img.Over(sheen, 0, 0);
  return {"default", img.Downsample(kSuper)};
}

std::vector<Sprite> Shapes() {
  std::vector<Sprite> out;
  const Rgba white{1, 1, 1, 1};
  {
    Image img(8, 8);
    // The box spans -1 to 9 on an 8 px image, so its edges fall outside and the border pixels get
    // no edge smoothing.
    img.Fill(Box({4, 4}, {5, 5}), white);
    out.push_back({"white", img});
  }
  auto rounded = [&](const char* name, int size, float radius) {
    Image img(size * kSuper, size * kSuper);
    const float n = static_cast<float>(size * kSuper);
    img.Fill(Box({n / 2, n / 2}, {n / 2, n / 2}, radius * kSuper), white);
    // The inset clears the corner curve by 2 px but never passes the middle: radius 24 gives 26,
    // radius 11 gives 13, and the capsule's 33.5 is capped at 32.
    const float b = std::min(radius + 2, size / 2.0f);
    out.push_back({name, img.Downsample(kSuper), {b, b, b, b}});
  };
  rounded("rounded", 64, 24);
  rounded("rounded_small", 32, 11);
  rounded("capsule", 64, 31.5f);
  {
    Image img(128 * kSuper, 128 * kSuper);
    // Radius 63 in a half size of 64 leaves a 1 px clear margin, so the smoothed edge is not cut
    // off.
    img.Fill(Circle({64.0f * kSuper, 64.0f * kSuper}, 63.0f * kSuper), white);
    out.push_back({"circle", img.Downsample(kSuper)});
  }
  {
    Image img(128 * kSuper, 128 * kSuper);
    img.Fill(Ring({64.0f * kSuper, 64.0f * kSuper}, 56.0f * kSuper, 6.0f * kSuper), white);
    out.push_back({"ring", img.Downsample(kSuper)});
  }
  {
    // A candy button: a white face over a darker lip, tinted by the image colour.
    const int s = 96 * kSuper;
    Image img(s, s);
    const float k = kSuper;
    // The lip spans y 9 to 95 and the face drawn over it 2 to 88, so 7 px of the darker lip remain
    // visible at the bottom.
    img.Fill(Box({48 * k, 52 * k}, {47 * k, 43 * k}, 30 * k), Rgba{0.68f, 0.68f, 0.72f, 1});
    img.FillWith(Box({48 * k, 45 * k}, {47 * k, 43 * k}, 30 * k), [&](P p) {
      const float t = std::clamp(p.y / (88 * k), 0.0f, 1.0f);
      const float v = 1.0f - 0.08f * t;
      return Rgba{v, v, v, 1};
    });
    img.Fill(Box({48 * k, 22 * k}, {36 * k, 9 * k}, 9 * k), Rgba{1, 1, 1, 0.35f});
    // The larger inset makes room for the lip: the face's lower corners end 96 - 58 = 38 px from
    // the bottom, against 32 px from the top. Changing the radius or the lip means checking these
    // numbers.
    out.push_back({"button", img.Downsample(kSuper), {36, 44, 36, 36}});
  }
  {
    // A panel with its own soft shadow.
    const int s = 128 * kSuper;
    const float k = kSuper;
    Image shadow(s, s);
    // The shadow lies 6 px lower than the panel, and the 12 px side margin gives its blur room to
    // fade.
    shadow.Fill(Box({64 * k, 68 * k}, {52 * k, 52 * k}, 30 * k), Rgba{0.04f, 0.05f, 0.16f, 0.35f});
    shadow.Blur(5 * kSuper);
    Image img(s, s);
    img.Over(shadow, 0, 0);
    img.Fill(Box({64 * k, 62 * k}, {52 * k, 52 * k}, 30 * k), white);
    // The panel's corner curves end 42 px from the sides and 44 px from the bottom, so an inset of
    // 48 clears them.
    out.push_back({"panel", img.Downsample(kSuper), {48, 48, 48, 48}});
  }
  {
    const int s = 96 * kSuper;
    const float k = kSuper;
    Image img(s, s);
    img.Fill(Box({48 * k, 48 * k}, {30 * k, 30 * k}, 16 * k), Rgba{0, 0, 0, 1});
    img.Blur(6 * kSuper);
    out.push_back({"shadow", img.Downsample(kSuper), {40, 40, 40, 40}});
  }
  {
    Image img(128, 128);
    img.FillWith(Circle({64, 64}, 64), [](P p) {
      // The distance is capped at 1 because the square below would turn values past the rim
      // positive again. Alpha is 1 in the centre, 0.25 halfway out and 0 at the rim; that soft
      // fade needs no supersampling.
      const float d = std::min(1.0f, Len(p - P{64, 64}) / 64.0f);
      const float a = (1 - d) * (1 - d);
      return Rgba{1, 1, 1, a};
    });
    out.push_back({"glow", img});
  }
  {
    Image img(8, 64);
    // The oversized box covers the image fully, so only alpha shapes the result: nearly opaque at
    // the top, 0.5 at y = 32, and close to clear at the bottom.
    img.FillWith(Box({4, 32}, {5, 33}), [](P p) { return Rgba{1, 1, 1, 1 - p.y / 64.0f}; });
    out.push_back({"gradient", img});
  }
  {
    Image img(16 * kSuper, 16 * kSuper);
    img.Fill(Circle({8.0f * kSuper, 8.0f * kSuper}, 7.5f * kSuper), white);
    out.push_back({"dot", img.Downsample(kSuper)});
  }
  return out;
}

}  // namespace sprites
