// The UI's geometry: a big UI in one batch, image fills, nine-slicing, aspect, fades and masks in the
// vertices, text quads, and world labels projected through a camera.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "platform/render/camera.hpp"
#include "platform/render/render_target.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/draw_list.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/sprites.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/world_label.hpp"
#include "ui_fixture.hpp"

namespace wobble::ui {
namespace {

using testing::UiTest;

// Builds small canvases and world labels, turns them into a draw list and checks the vertices,
// indices and batches that come out. Most expectations are worked out by hand for a 1920 by 1080
// screen with its centre at (960, 540) and y pointing up. Area and Bounds reduce a list to numbers
// the tests can compare. Area adds up absolute triangle areas, so winding does not matter but
// overlapping triangles count twice, which lets an exact total also rule out overlaps.
float Area(const DrawList& list) {
  float a = 0;
  for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
    const Vec2 p = list.vertices[list.indices[i]].position, q = list.vertices[list.indices[i + 1]].position,
               r = list.vertices[list.indices[i + 2]].position;
    a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
  }
  return a;
}

// Needs at least one vertex: an empty list leaves the starting values in place and gives a
// rectangle with a hugely negative width.
Rect Bounds(const DrawList& list) {
  Vec2 lo(1e30f), hi(-1e30f);
  for (const auto& v : list.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

class UiDrawTest : public UiTest {
 protected:
  // Starts from a new list on each call. Tests change an element and call this again without a
  // layout call of their own, so the build has to pick up the new sizes.
  DrawList Build() {
    DrawList list;
    UiSystem::BuildDrawList(list);
    return list;
  }
};

TEST_F(UiDrawTest, TheSheetsWhiteSpriteDrawsSolidLikeAPlainRectangle) {
  // Stretched over a screen, the edge of an 8-pixel sprite would blend in its neighbours in the atlas.
  Canvas* canvas = MakeCanvas();
  Image* plain = AddImage(Element(canvas, "Plain", {-400, 0}, {700, 900}), Color{0.4f, 0.7f, 1, 1});
  Image* named = AddImage(Element(canvas, "Named", {400, 0}, {700, 900}), Color{0.4f, 0.7f, 1, 1});
  named->sprite = SpriteRef::Named("UI", "white");
  ASSERT_FALSE(named->sprite.empty());
  (void)plain;
  const DrawList list = Build();
  ASSERT_EQ(list.vertices.size(), 8u);
  // Two quads of four vertices. Comparing all of them with the first shows both that each
  // rectangle samples a single point and that the two share it.
  for (const auto& v : list.vertices) EXPECT_EQ(v.uv, list.vertices[0].uv) << "one texel for both";
}

TEST_F(UiDrawTest, TwoHundredElementsGoOutInOneBatch) {
  Canvas* canvas = MakeCanvas();
  Canvas* overlay = MakeCanvas(3, "Overlay");
  for (int i = 0; i < 100; ++i) {
    // Alternates between two canvases and lays out ten columns by ten rows. For i = 57 the column
    // is 7 and the row 5, which gives x = 7 * 150 - 700 = 350 and y = 5 * 90 - 400 = 50. The steps
    // exceed the 140 by 80 size, so neighbours stay 10 pixels apart.
    RectTransform* rt =
        Element(i % 2 ? canvas : overlay, "E", {(i % 10) * 150.0f - 700, (i / 10) * 90.0f - 400}, {140, 80});
    Image* image = AddImage(rt, Color{0.2f, 0.6f, 1, 1});
    // Sliced, icon and plain images take turns, and every fourth label carries an inline sprite,
    // so the single batch has to hold a mix of everything.
    if (i % 3 == 0) {
      image->sprite = SpriteRef{"UI", SpriteSheets::IndexOf("UI", "button")};
      image->type = ImageType::Sliced;
    } else if (i % 3 == 1) {
      image->sprite = SpriteRef{"CountryIcons", i};
    }
    RectTransform* text = EnsureRectTransform(*SceneObject::Create("T", &rt->transform()));
    text->SetAnchorPreset(AnchorPreset::Stretch);
    auto* label = text->gameObject()->AddComponent<Label>();
    label->text = i % 4 ? "Play " + std::to_string(i) : "<sprite=\"CoinOutline\" index=0> 12";
    label->fontSize = 28;
    label->outlineWidth = 2;
  }
  const DrawList list = Build();
  // A hundred images and a hundred labels.
  EXPECT_EQ(list.graphics, 200);
  EXPECT_EQ(list.batches.size(), 1u);
  EXPECT_EQ(list.batches[0].indexCount, list.indices.size());
}

// Pictures of render targets ride in the UI's batch: the first one costs nothing, each change of picture a
// batch; a batch remembers the picture it reads.
TEST_F(UiDrawTest, EachFurtherPictureInAFrameStartsABatch) {
  RenderTarget a(8, 8), b(8, 8);
  const Vec2 pos[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  VertexStyle sprite, view;
  view.mode = VertexMode::View;
  DrawList list;
  list.Quad(pos, pos, sprite);
  // UseView comes before the quads that read the picture. Naming the same target again further
  // down must not start another batch; only the change to b does.
  list.UseView(&a);
  list.Quad(pos, pos, view);
  list.Quad(pos, pos, sprite);
  list.UseView(&a);
  list.Quad(pos, pos, view);
  list.UseView(&b);
  list.Quad(pos, pos, view);
  list.Finish();
  ASSERT_EQ(list.batches.size(), 2u);
  EXPECT_EQ(list.batches[0].view, &a);
  // Four quads of six indices each: sprite, a, sprite, a.
  EXPECT_EQ(list.batches[0].indexCount, 4 * 6u) << "sprites and the first picture together";
  EXPECT_EQ(list.batches[1].view, &b);
  // Vertex 4 is the first of the second quad, the one drawn in View mode.
  EXPECT_EQ(list.vertices[4].params[0], static_cast<uint8_t>(VertexMode::View));
  // Clear must also forget the current picture, or the sprite-only list that follows would still
  // report b.
  list.Clear();
  list.Quad(pos, pos, sprite);
  list.Finish();
  ASSERT_EQ(list.batches.size(), 1u);
  EXPECT_EQ(list.batches[0].view, nullptr) << "a new frame reads no picture";
}

// One sweep to try: the share of the full turn, and the side it starts from, where 0 is the
// bottom.
struct FillCase {
  float amount;
  int origin;
};

TEST_F(UiDrawTest, RadialFillCoversItsShareOfTheImage) {
  Canvas* canvas = MakeCanvas();
  Image* image = AddImage(Element(canvas, "Dial", {0, 0}, {200, 200}));
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Radial360;
  // Sweeps of whole eighths of a square cover exactly that share of it, from any side.
  const FillCase cases[] = {{0.125f, 0}, {0.25f, 0}, {0.375f, 1}, {0.5f, 2}, {0.75f, 3}, {1, 0}, {0.625f, 2}};
  for (const auto& c : cases) {
    image->fillAmount = c.amount;
    image->fillOrigin = c.origin;
    for (bool clockwise : {true, false}) {
      image->fillClockwise = clockwise;
      // Each eighth of a turn from the middle of a side cuts an equal triangle, here 100 * 100 / 2
      // = 5000 of the 40000. Other angles do not match their share: a sixteenth covers about 2071,
      // not 2500, because the outline is a square rather than a circle.
      EXPECT_NEAR(Area(Build()), 40000 * c.amount, 1) << c.amount << " from " << c.origin;
    }
  }
  image->fillAmount = 0;
  // At zero the image must emit no triangles at all, not flat ones.
  EXPECT_TRUE(Build().indices.empty());
  // A quarter from the bottom, clockwise, is the bottom-left quarter.
  image->fillAmount = 0.25f;
  image->fillOrigin = 0;
  image->fillClockwise = true;
  const Rect b = Bounds(Build());
  // The dial spans 860 to 1060 across and 440 to 640 up, so the quarter runs from its lower left
  // corner to the centre at (960, 540).
  EXPECT_NEAR(b.x, 860, 1e-3);
  EXPECT_NEAR(b.y, 440, 1e-3);
  EXPECT_NEAR(b.width, 100, 1e-3);
  EXPECT_NEAR(b.height, 100, 1e-3);
}

TEST_F(UiDrawTest, StraightFillsCutFromTheirOrigin) {
  Canvas* canvas = MakeCanvas();
  Image* image = AddImage(Element(canvas, "Bar", {0, 0}, {400, 40}));
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Horizontal;
  image->fillAmount = 0.3f;
  Rect b = Bounds(Build());
  // The bar spans 760 to 1160, and 0.3 * 400 = 120 is kept from the left. With origin 1 the same
  // 120 is kept at the right end, against 1160.
  EXPECT_NEAR(b.x, 760, 1e-3);
  EXPECT_NEAR(b.width, 120, 1e-3);
  image->fillOrigin = 1;
  b = Bounds(Build());
  EXPECT_NEAR(b.x + b.width, 1160, 1e-3);
  EXPECT_NEAR(b.width, 120, 1e-3);
  image->fillMethod = FillMethod::Vertical;
  image->fillOrigin = 0;
  b = Bounds(Build());
  // The bar spans 520 to 560 in height; 0.3 * 40 = 12 is kept from the bottom.
  EXPECT_NEAR(b.y, 520, 1e-3);
  EXPECT_NEAR(b.height, 12, 1e-3);
  // The texture is cut with it, not squeezed.
  image->fillMethod = FillMethod::Horizontal;
  image->fillAmount = 0.5f;
  const DrawList list = Build();
  float umin = 1, umax = 0;
  for (const auto& v : list.vertices) {
    umin = std::min(umin, v.uv.x);
    umax = std::max(umax, v.uv.x);
  }
  image->fillAmount = 1;
  const DrawList full = Build();
  float fmin = 1, fmax = 0;
  for (const auto& v : full.vertices) {
    fmin = std::min(fmin, v.uv.x);
    fmax = std::max(fmax, v.uv.x);
  }
  EXPECT_NEAR(umax - umin, (fmax - fmin) / 2, 1e-6);
}

TEST_F(UiDrawTest, NineSlicingKeepsTheCornersTheirSize) {
  Canvas* canvas = MakeCanvas();
  Image* image = AddImage(Element(canvas, "Panel", {0, 0}, {600, 300}));
  image->sprite = SpriteRef{"UI", SpriteSheets::IndexOf("UI", "rounded")};
  image->type = ImageType::Sliced;
  const SpriteInfo* s = SpriteSheets::Find(image->sprite);
  ASSERT_NE(s, nullptr);
  DrawList list = Build();
  ASSERT_EQ(list.vertices.size(), 36u);  // nine quads
  // The total equals the panel only if the nine quads meet without gaps or overlaps.
  EXPECT_NEAR(Area(list), 600 * 300, 1);
  // The bottom-left quad is the border's size.
  const Rect corner{list.vertices[0].position.x, list.vertices[0].position.y,
                    list.vertices[2].position.x - list.vertices[0].position.x,
                    list.vertices[2].position.y - list.vertices[0].position.y};
  EXPECT_NEAR(corner.width, s->border.x, 1e-3);
  EXPECT_NEAR(corner.height, s->border.y, 1e-3);
  // Smaller than its borders, the corners shrink to fit.
  image->rectTransform()->sizeDelta = Vec2(20, 20);
  list = Build();
  // Corners that did not shrink would show here, since inverted quads still add area. Borders of
  // 16, for example, would give widths of 16, -12 and 16, an absolute sum of 44 and an area of
  // 1936 instead of 400.
  EXPECT_NEAR(Area(list), 400, 0.01f);
  const Rect b = Bounds(list);
  EXPECT_NEAR(b.width, 20, 1e-3);
}

TEST_F(UiDrawTest, PreserveAspectFitsTheSpriteInside) {
  Canvas* canvas = MakeCanvas();
  Image* image = AddImage(Element(canvas, "Flag", {0, 0}, {300, 300}));
  image->sprite = SpriteRef{"CountryIcons", 10};
  image->preserveAspect = true;
  const Rect r = image->DrawnRect();
  EXPECT_NEAR(r.width, 300, 1e-3);
  EXPECT_NEAR(r.height, 200, 1e-3);
  // DrawnRect is relative to the element's centre: a sprite 200 high in a box 300 high runs from
  // -100 to 100, leaving 50 free above and below.
  EXPECT_NEAR(r.y, -100, 1e-3);
  EXPECT_NEAR(Area(Build()), 300 * 200, 1);
}

TEST_F(UiDrawTest, GroupsFadeAndMasksClipInTheVertices) {
  Canvas* canvas = MakeCanvas();
  RectTransform* group = Element(canvas, "Group", {0, 0}, {800, 800});
  auto* cg = group->gameObject()->AddComponent<CanvasGroup>();
  cg->alpha = 0.5f;
  group->gameObject()->AddComponent<RectMask>();
  AddImage(Element(group, "Child", {0, 0}, {100, 100}), Color{1, 0, 0, 0.8f});
  DrawList list = Build();
  ASSERT_EQ(list.vertices.size(), 4u);
  // The product 0.4 is stored as a byte: 0.4 * 255 = 102.
  EXPECT_EQ(list.vertices[0].color[3], 102);  // 0.8 * 0.5
  // The clip holds minimum and maximum corners, not a size: 960 - 400, 540 - 400, 960 + 400, 540 +
  // 400.
  EXPECT_EQ(list.vertices[0].clip, Vec4(560, 140, 1360, 940));
  cg->alpha = 0;
  EXPECT_TRUE(Build().vertices.empty());
  // Alpha goes back to 1 first, so that the empty result below can come only from the mask.
  cg->alpha = 1;
  group->sizeDelta = Vec2(0, 0);  // masked away entirely
  EXPECT_TRUE(Build().vertices.empty());
}

TEST_F(UiDrawTest, LabelsDrawAQuadPerVisibleGlyphWithTheirEffects) {
  Canvas* canvas = MakeCanvas();
  auto* label = Element(canvas, "Title", {0, 0}, {800, 200})->gameObject()->AddComponent<Label>();
  label->text = "Hi there <sprite=\"CrownOutline\" index=0>";
  label->color = Color{1, 0.9f, 0.2f, 1};
  DrawList list = Build();
  // Spaces produce no quads.
  ASSERT_EQ(list.vertices.size(), 8u * 4);  // seven letters and the crown
  int glyphQuads = 0;
  for (size_t v = 0; v < list.vertices.size(); v += 4)
    glyphQuads += list.vertices[v].params[0] == static_cast<uint8_t>(VertexMode::Glyph);
  EXPECT_EQ(glyphQuads, 7);
  EXPECT_EQ(list.vertices[0].params[1], 0);  // no outline
  label->outlineWidth = 3;
  label->shadowOffset = Vec2(0, -4);
  list = Build();
  // The crown casts no shadow, hence (7 * 2 + 1) quads.
  EXPECT_EQ(list.vertices.size(), (7u * 2 + 1) * 4);  // glyphs twice (shadow and face)
  EXPECT_GT(list.vertices.back().params[1], 0);
  // The shadows come first (then the crown, then the faces), each under its glyph.
  const UiVertex& shadowOfH = list.vertices[0];
  // Seven shadows and the crown fill quads 0 to 7, so the first face is quad 8, starting at vertex
  // 32.
  const UiVertex& faceOfH = list.vertices[8 * 4];
  EXPECT_NEAR(shadowOfH.position.y, faceOfH.position.y - 4, 1e-3);
  EXPECT_NEAR(shadowOfH.position.x, faceOfH.position.x, 1e-3);
}

class UiWorldLabelTest : public UiDrawTest {
 protected:
  void SetUp() override {
    UiDrawTest::SetUp();
    // A camera at the origin looking along +z: 100 pixels per metre at 10 metres.
    WorldLabel::SetProjection([](const Vec3& w) -> std::optional<Vec3> {
      if (w.z <= 0.1f) return std::nullopt;
      return Vec3(960 + w.x * 1000 / w.z, 540 + w.y * 1000 / w.z, w.z);
    });
  }
  void TearDown() override {
    // The projection is static and would outlast the test. The test of the main camera at the end
    // relies on none being set.
    WorldLabel::SetProjection(nullptr);
    UiDrawTest::TearDown();
  }
  // Creates a label whose anchor is one metre above the given position, so the projected height
  // includes that metre.
  WorldLabel* Tag(Vec3 at, std::string text) {
    SceneObject* o = SceneObject::Create("Tag");
    o->transform().SetPosition(at);
    auto* l = o->AddComponent<WorldLabel>();
    l->text = std::move(text);
    l->worldOffset = Vec3(0, 1, 0);
    return l;
  }
};

TEST_F(UiWorldLabelTest, ATagSitsAboveItsAnchorOnScreen) {
  WorldLabel* tag = Tag({2, 0, 10}, "Ann");
  const auto p = tag->Project();
  ASSERT_TRUE(p.has_value());
  // The anchor is (2, 1, 10): 960 + 2 * 100 = 1160 and 540 + 1 * 100 = 640.
  EXPECT_NEAR(p->x, 1160, 1e-3);
  EXPECT_NEAR(p->y, 640, 1e-3);
  const Rect b = Bounds(Build());
  EXPECT_NEAR(b.x + b.width / 2, 1160, 3);  // centred on it
  EXPECT_GT(b.y, 640 - 12);                 // standing on it (the descent may dip a little)
  EXPECT_LT(b.y, 640 + 6);
}

TEST_F(UiWorldLabelTest, TagsBehindTheCameraAreHiddenAndFarOnesSmaller) {
  // This tag stays in the scene, but it adds no vertices, so the bounds measured below belong to
  // the W alone.
  Tag({0, 0, -5}, "Behind");
  EXPECT_TRUE(Build().vertices.empty());
  WorldLabel* near = Tag({0, 0, 10}, "W");
  const float nearHeight = Bounds(Build()).height;
  near->gameObject()->transform().SetPosition({0, 0, 20});
  const float farHeight = Bounds(Build()).height;
  // Twice the distance halves the height, within a margin of 5 percent of the near height.
  EXPECT_NEAR(farHeight, nearHeight * 0.5f, nearHeight * 0.05f);
  near->gameObject()->transform().SetPosition({0, 0, 200});
  // Distance alone would shrink the text to a twentieth at 200 metres; minScale stops it earlier.
  EXPECT_NEAR(Bounds(Build()).height, nearHeight * near->minScale, nearHeight * 0.05f);
}

TEST_F(UiWorldLabelTest, FartherTagsAreDrawnFirst) {
  // A is created first and B second, so drawing in creation order would fail. A projects to x =
  // 960 - 300 = 660 and B to 960 + 3 * 1000 / 30 = 1060, which tells them apart by side.
  Tag({-3, 0, 10}, "A");
  Tag({3, 0, 30}, "B");
  const DrawList list = Build();
  ASSERT_FALSE(list.vertices.empty());
  EXPECT_GT(list.vertices.front().position.x, 960);  // B, the far one, comes first
  EXPECT_LT(list.vertices.back().position.x, 960);
}

// Uses the plain UiTest fixture, because the world label fixture would replace the camera with its
// own projection.
TEST_F(UiTest, WorldLabelsFollowTheMainCamera) {
  SceneObject* tag = SceneObject::Create("Tag");
  tag->transform().SetPosition({1, 2, 10});
  auto* label = tag->AddComponent<WorldLabel>();
  label->text = "x";
  DrawList list;
  UiSystem::BuildDrawList(list);
  EXPECT_TRUE(list.vertices.empty());  // no camera, nothing to project through

  SceneObject* eye = SceneObject::Create("Main Camera");
  eye->SetTag("MainCamera");
  auto* camera = eye->AddComponent<Camera>();
  // The camera's own answer is the reference, so the test does not depend on its field of view.
  const Vec3 expected = camera->WorldToScreenPoint(label->anchor());
  ASSERT_GT(expected.z, 0);
  const auto projected = label->Project();
  ASSERT_TRUE(projected.has_value());
  EXPECT_NEAR(projected->x, expected.x, 1e-3);
  EXPECT_NEAR(projected->y, expected.y, 1e-3);
  UiSystem::BuildDrawList(list);
  ASSERT_FALSE(list.vertices.empty());
  EXPECT_NEAR(Bounds(list).center().x, expected.x, 3);
  // Turned away, the camera sees nothing of it.
  eye->transform().SetEulerAngles({0, 180, 0});
  // The list still holds the vertices of the previous build; it ends up empty only because
  // building starts it afresh.
  UiSystem::BuildDrawList(list);
  EXPECT_TRUE(list.vertices.empty());
}

}  // namespace
}  // namespace wobble::ui
