// The follow camera on the rig the gameplay scene builds, with a stand-in player whose COMP is moved by hand
// and the camera axes injected.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game_fixture.hpp"

#include "characters/camera_controller.hpp"
#include "characters/tutorial_camera_controller.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "round/game_controller.hpp"
#include "round/ui_controller.hpp"

namespace wobble {
namespace {

// Offsets of the near, middle and far mounts in the pivot's own frame, indexed as _CamNumber picks
// them. Camera() builds the rig from this table and MountAt() predicts positions from it, so a
// change here moves both the rig and the expected values.
const Vec3 kMounts[] = {{0, 1.1f, -8}, {0, 1.5f, -12}, {0, 2, -17}};

// Checks each axis on its own, so the tolerance is per component and not a distance, and a failure
// shows which axis is off.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The same orientation (q and -q alike).
void ExpectSameRotation(const Quat& a, const Quat& b) {
  // For unit quaternions the dot product is the cosine of half the angle between them, and its
  // absolute value makes q and -q count as equal. A tolerance of 1e-4 still lets through a
  // difference of about 1.6 degrees.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
}

class CameraTest : public GameTest {
 protected:
  // The defaults give the near mount, a starting pitch of 27 and a lowest height of 0, the values
  // behind most of the numbers expected below.
  Level& MakeLevel(int camNumber = 0, float angle = 27, float minY = 0) {
    auto* level = Made(SceneObject::Create("TestCourse"))->AddComponent<Level>();
    level->_CamNumber = camNumber;
    level->CameraAngle = angle;
    level->CameraFallMinY = minY;
    return *level;
  }

  // A round controller, not started, with the level as its current one.
  GameController& Round(Level& level) {
    GameController& gc = IdleRound(false);
    // Registered as well, so that NextCase() removes the round together with the level it points
    // to.
    Made(gc.gameObject());
    gc._CurrentLevel = &level;
    return gc;
  }

  // The player stand-in: a body controller on an inactive object (its ragdoll is not under test), with a
  // COMP that the test moves.
  Transform& Player(const Vec3& at) {
    SceneObject* player = Made(SceneObject::Create("Player"));
    // Switched off before the controller is added, so the controller never sees an active object.
    // The camera needs nothing from it but COMP.
    player->SetActive(false);
    auto* body = player->AddComponent<VelkController>();
    body->COMP = &SceneObject::Create("COMP", &player->transform())->transform();
    body->COMP->SetPosition(at);
    return *body->COMP;
  }

  // The HUD's head arrow, as the round's HUD lays it out.
  ui::Image& HeadArrow() {
    SceneObject* hud = Made(SceneObject::Create("HUD"));
    hud->AddComponent<ui::Canvas>();
    auto* ui = hud->AddComponent<UIController>();
    SceneObject* arrow = SceneObject::Create("HeadArrow", &hud->transform());
    auto* rt = arrow->AddComponent<ui::RectTransform>();
    rt->SetAnchorPreset(ui::AnchorPreset::BottomLeft);
    rt->SetSize({70, 70});
    // The UIController's reference is the link between the HUD and this image; the tests read the
    // arrow's position back from the same image.
    ui->HeadArrowIcon = arrow->AddComponent<ui::Image>();
    return *ui->HeadArrowIcon;
  }

  // The camera on the gameplay scene's rig: a pivot on the COMP with near, middle and far mounts.
  template <class T>
  T& Camera(Transform& comp, int mounts = 3) {
    // T is the round's controller or the tutorial's; both take the same pivot, mounts and camera
    // object. A caller still has to supply a level and activate the object.
    SceneObject* look = Made(SceneObject::Create("CameraLookPoint"));
    rig = look->AddComponent<CameraRig>();
    rig->Target = &comp;
    // With sharpness 0 the tests expect the pivot exactly on COMP after a single frame, which
    // keeps their arithmetic exact. ThePivotCopiesTheHeightAndEasesAcross sets 20 to see the
    // easing.
    rig->FollowSharpness = 0;
    SceneObject* o = Made(SceneObject::Create("PlayerCamera"));
    // Kept inactive so that the caller can set the level, smoothness and start position before the
    // camera runs its first frame.
    o->SetActive(false);
    // The qualified name is needed because, inside this class, plain Camera finds the member
    // function template and not the component type.
    o->AddComponent<wobble::Camera>();
    listener = o->AddComponent<AudioListener>();
    T* follow = o->AddComponent<T>();
    follow->LookPoint = &look->transform();
    // Passing 0 leaves Cams empty for the case without a mount; more than 3 would read past the
    // end of kMounts.
    for (int i = 0; i < mounts; ++i) {
      SceneObject* m = SceneObject::Create("Cam" + std::to_string(i), &look->transform());
      m->transform().SetLocalPosition(kMounts[i]);
      follow->Cams.push_back(&m->transform());
    }
    return *follow;
  }

  // The round's order: StartNow while the camera object is still inactive, then the count-in shows it.
  CameraController& RoundCamera(Transform& comp, int mounts = 3) {
    CameraController& c = Camera<CameraController>(comp, mounts);
    c.StartNow();
    c.gameObject()->SetActive(true);
    return c;
  }

  // A level of the lowest height minY, the player at comp, and the round camera (with a round on the
  // level) or the tutorial twin, started at a place, then shown.
  FollowCamera& Follow(float minY, const Vec3& comp, bool tutorial, float smoothness, const Vec3& start) {
    // The mount number and pitch are fixed at 0 and 27, so callers can predict the rest position
    // with MountAt(comp, 27, 0). No frame runs in here, so a test can still add geometry before
    // the camera first moves.
    Level& level = MakeLevel(0, 27, minY);
    Transform& player = Player(comp);
    FollowCamera* follow = nullptr;
    if (tutorial) {
      auto& t = Camera<TutorialCameraController>(player);
      // The tutorial camera gets its level directly and no round is made. This has to come before
      // the activation below, because it starts from that level.
      t._CurrentLevel = &level;
      follow = &t;
    } else {
      Round(level);
      follow = &RoundCamera(player);
    }
    follow->smoothness = smoothness;
    follow->transform().SetPosition(start);
    // The round camera is already active from RoundCamera(), so this changes something only for
    // the tutorial camera, which is first shown here with its level, smoothness and position in
    // place.
    follow->gameObject()->SetActive(true);
    return *follow;
  }

  // Where the mount sits for the pivot at p turned by pitch and yaw.
  static Vec3 MountAt(const Vec3& p, float pitch, float yaw, int mount = 0) {
    // Turns the mount's offset by the pitch and yaw, then adds the pivot. For the near mount at
    // pitch 27 and yaw 0 the height is 1.1 cos 27 + 8 sin 27 = 4.61 and the depth 1.1 sin 27 - 8
    // cos 27 = -6.63.
    return p + Math::Euler(pitch, yaw, 0) * kMounts[mount];
  }

  // Puts the object on the list that NextCase() destroys and hands it back, so that creation and
  // registration fit in one expression. An object made without it must be destroyed by the test
  // itself.
  SceneObject* Made(SceneObject* o) {
    made_.push_back(o);
    return o;
  }
  // Clears the stage between the cases of a table, so no earlier camera moves anything.
  void NextCase() {
    // An axis override outlasts the objects, so one left by a case that stopped early would turn
    // the next camera.
    Input::ClearAxisOverrides();
    for (SceneObject* o : made_) Destroy(o);
    made_.clear();
    // A frame runs between the destruction and the next set-up, so the old round and camera never
    // share a frame with the new ones.
    Frames(1);
  }

  // Both pointers belong to the camera built last. They are null before Camera() runs and must not
  // be used between NextCase() and the next Camera() call.
  CameraRig* rig = nullptr;
  AudioListener* listener = nullptr;

 private:
  std::vector<SceneObject*> made_;
};

// A step subtracts 2 v from the pitch and counts only if the result lies strictly between 0 and
// 45. From 44, v = -0.4 gives 44.8 and is taken, while v = -0.5 gives exactly 45 and leaves 44. A
// refused step is not clamped: from 10, v = 6 would give -2, and the pitch stays at 10 rather than
// moving to the edge.
TEST_F(CameraTest, PitchStepsStayInsideTheOpenIntervalOrAreDroppedWhole) {
  struct Case {
    float pitch, v, expected;
  } cases[] = {
      {27, 1, 25},        {27, -1, 29},    {27, 0, 27}, {1.5f, 0.5f, 0.5f}, {1, 0.5f, 1},
      {44, -0.4f, 44.8f}, {44, -0.5f, 44}, {10, 6, 10}, {30, -8, 30},
  };
  for (const Case& c : cases) {
    NextCase();
    SCOPED_TRACE("pitch " + std::to_string(c.pitch) + " v " + std::to_string(c.v));
    EXPECT_NEAR(FollowCamera::NextPitch(c.pitch, c.v), c.expected, 1e-5f);
  }
}

TEST_F(CameraTest, HoldingTheStickTurnsThePitchUntilTheNextStepWouldLeaveTheInterval) {
  // With v = 1 the pitch falls by 2 a frame from 27 and reaches 1 after 13 frames; the next step
  // would give -1, so the other 27 frames change nothing. With v = -1 it climbs to 43 in 8 frames
  // and stops, as 45 itself is outside.
  struct Case {
    float v;
    int frames;
    float expected;  // 27 - 2 v per frame while it stays inside (0, 45)
  } cases[] = {{1, 5, 17}, {1, 40, 1}, {-1, 40, 43}, {0.25f, 4, 25}};
  for (const Case& c : cases) {
    NextCase();
    SCOPED_TRACE("v " + std::to_string(c.v) + " for " + std::to_string(c.frames) + " frames");
    Level& level = MakeLevel();
    Round(level);
    Transform& comp = Player({0, 1, 0});
    CameraController& cam = RoundCamera(comp);
    // Read before any frame has run, so the angle must already have been taken from the level
    // while RoundCamera() started and showed the camera.
    EXPECT_FLOAT_EQ(cam.currentSwipeValue2, 27) << "the level's angle";
    Input::SetAxisOverride("Verticle2", c.v);
    Frames(c.frames);
    Input::ClearAxisOverrides();
    EXPECT_NEAR(cam.currentSwipeValue2, c.expected, 1e-3f);
    // The stored pitch must also reach the pivot, since it is the pivot's rotation that carries
    // the mounts around the player.
    EXPECT_NEAR(cam.LookPoint->localEulerAngles().x, c.expected, 1e-3f);
    ExpectNear(cam.transform().position(), MountAt(comp.position(), c.expected, 0));
  }
}

// Each frame adds 2 h to the yaw, so h = -2.5 over 6 frames gives -30. The sum is not wrapped: h =
// 3 over 60 frames must read 360, although the camera is then back where it was at yaw 0.
TEST_F(CameraTest, TheHorizontalAxisSwingsTheMountAroundThePlayer) {
  struct Case {
    float h;
    int frames;
    float yaw;
  } cases[] = {{1, 10, 20}, {-2.5f, 6, -30}, {0, 10, 0}, {3, 60, 360}};
  for (const Case& c : cases) {
    NextCase();
    SCOPED_TRACE("h " + std::to_string(c.h));
    Level& level = MakeLevel();
    Round(level);
    Transform& comp = Player({2, 1, 5});
    CameraController& cam = RoundCamera(comp);
    Input::SetAxisOverride("Horizontal2", c.h);
    Frames(c.frames);
    Input::ClearAxisOverrides();
    EXPECT_NEAR(cam.currentSwipeValue, c.yaw, 1e-3f);
    EXPECT_NEAR(cam.currentSwipeValue2, 27, 1e-4f) << "yaw leaves the pitch alone";
    ExpectNear(cam.transform().position(), MountAt(comp.position(), 27, c.yaw));
    ExpectSameRotation(cam.transform().rotation(), Math::Euler(27, c.yaw, 0));
  }
}

// A number outside the list is clamped to the nearest end and logged: 5 of 3 gives the last mount,
// -1 the first. With no mounts at all there is no target, which is logged too, and the camera
// stays where it is.
TEST_F(CameraTest, TheLevelsCamNumberPicksTheMount) {
  struct Case {
    int camNumber, mounts, expected;  // expected -1: no mount
    bool logs;
  } cases[] = {
      {0, 3, 0, false}, {1, 3, 1, false}, {2, 3, 2, false},
      {5, 3, 2, true},  {-1, 3, 0, true}, {0, 0, -1, true},
  };
  for (const Case& c : cases) {
    NextCase();
    SCOPED_TRACE("_CamNumber " + std::to_string(c.camNumber) + " of " + std::to_string(c.mounts));
    // Cleared after NextCase() and before the level is made, so that only messages from this
    // case's start and first frame decide the check on logging.
    Logger::ClearCapture();
    Level& level = MakeLevel(c.camNumber);
    Round(level);
    Transform& comp = Player({0, 1, 0});
    CameraController& cam = RoundCamera(comp, c.mounts);
    // A place no mount can give here, so that staying put and moving to a mount cannot be
    // confused.
    cam.transform().SetPosition({7, 7, 7});
    Frames(1);
    EXPECT_EQ(!Logger::Captured().empty(), c.logs);
    if (c.expected < 0) {
      EXPECT_FALSE(cam.TargetPoint);
      ExpectNear(cam.transform().position(), {7, 7, 7});
      continue;
    }
    EXPECT_EQ(cam.TargetPoint.get(), cam.Cams[c.expected].get());
    ExpectNear(cam.transform().position(), MountAt(comp.position(), 27, 0, c.expected));
  }
}

// Covers both paths of a frame. A camera at or above the minimum heads for its mount, with the
// target height raised to the minimum if needed. One that starts below it is only lifted, to the
// pivot's height or the minimum, whichever is higher.
TEST_F(CameraTest, TheCameraNeverGoesBelowTheLevelsMinimumHeight) {
  struct Case {
    const char* name;
    float minY;
    Vec3 comp;
    Vec3 cameraStart;
    float smoothness;
    bool tutorial;
  } cases[] = {
      {"on the course: on the mount", 0, {1, 1, 3}, {0, 50, 0}, 10, false},
      {"fallen off: held at the minimum", 0, {1, -30, 3}, {0, 5, 0}, 10, false},
      {"high course, fallen off", 8, {0, 2, 0}, {0, 9, 0}, 10, false},
      {"already below: lifted to the pivot", 0, {1, 3, 3}, {4, -20, 6}, 10, false},
      {"already below, pivot below too", 0, {1, -30, 3}, {4, -20, 6}, 10, false},
      {"eased across, exact height", 0, {1, 1, 3}, {9, 40, -9}, 0.5f, false},
      {"tutorial: eased height too", 0, {1, 1, 3}, {9, 40, -9}, 0.5f, true},
      {"tutorial: fallen off", 0, {1, -30, 3}, {0, 5, 0}, 10, true},
  };
  for (const Case& c : cases) {
    NextCase();
    SCOPED_TRACE(c.name);
    FollowCamera* cam = &Follow(c.minY, c.comp, c.tutorial, c.smoothness, c.cameraStart);
    Frames(1);
    const Vec3 mount = MountAt(c.comp, 27, 0);
    ExpectNear(cam->TargetPoint->position(), mount);
    Vec3 expected;
    // The branch depends on where the camera started, not on where the player is. A fallen player
    // at y -30 has its mount at -25.39, yet a camera starting at y 5 still takes this path and
    // ends at height 0.
    if (c.cameraStart.y >= c.minY) {
      const float y = std::max(mount.y, c.minY);
      // Smoothness is the share of the way covered in one frame, capped at 1, so 10 lands on the
      // mount at once and 0.5 goes halfway.
      const float t = std::min(c.smoothness, 1.0f);
      expected = Math::Lerp(c.cameraStart, Vec3(mount.x, y, mount.z), t);
      // The round camera eases only across and takes its height at once; the tutorial camera eases
      // the height as well. From y 40 to a mount at 5.61 with smoothness 0.5, the first ends at
      // 5.61 and the second at 22.81.
      if (!c.tutorial) expected.y = y;
    } else {
      // Only the height changes on this path. With the pivot at y 3 the camera goes to 3; with the
      // pivot at -30 it goes to the minimum, 0.
      expected = {c.cameraStart.x, std::max(c.comp.y, c.minY), c.cameraStart.z};
    }
    ExpectNear(cam->transform().position(), expected);
    EXPECT_GE(cam->transform().position().y, c.minY);
    // The rotation is not eased: even at smoothness 0.5, or when the camera is only lifted, it
    // matches the mount's after one frame.
    ExpectSameRotation(cam->transform().rotation(), cam->TargetPoint->rotation());
  }
}

TEST_F(CameraTest, TheHeadArrowSitsOnScreenAboveThePlayer) {
  struct Case {
    Vec3 comp;
    float yaw;
  } cases[] = {{{0, 1, 0}, 0}, {{-3, 2, 14}, 0}, {{5, 1, 5}, 40}};
  for (const Case& c : cases) {
    NextCase();
    SCOPED_TRACE("player at z " + std::to_string(c.comp.z));
    ui::Image& arrow = HeadArrow();
    Level& level = MakeLevel();
    Round(level);
    Transform& comp = Player(c.comp);
    CameraController& cam = RoundCamera(comp);
    // Works back from the wanted yaw: 40 degrees over 10 frames at 2 h a frame needs h = 2.
    Input::SetAxisOverride("Horizontal2", c.yaw / (2 * 10));
    Frames(10);
    Input::ClearAxisOverrides();
    // With the axis cleared the camera stays still in this frame, so the arrow and the projections
    // below come from the same camera pose.
    Frames(1);
    // The arrow marks a point 2.5 above COMP, projected to pixels. Its own z must be 0, so only
    // the x and y of the projection are compared.
    const Vec3 head = cam.cam->WorldToScreenPoint(comp.position() + Vec3(0, 2.5f, 0));
    const Vec3 body = cam.cam->WorldToScreenPoint(comp.position());
    ExpectNear(arrow.transform().position(), {head.x, head.y, 0}, 0.05f);
    // Straight ahead of the camera, a little below the screen's centre, the arrow above it.
    const float w = static_cast<float>(cam.cam->pixelWidth()), h = static_cast<float>(cam.cam->pixelHeight());
    EXPECT_NEAR(body.x, w / 2, 1);
    EXPECT_LT(body.y, h / 2);
    EXPECT_GT(body.y, h / 4);
    EXPECT_GT(head.y, body.y + h / 10);
  }
}

// A frame that starts with the camera below the minimum only lifts it and leaves the HUD alone.
TEST_F(CameraTest, BelowTheMinimumTheHeadArrowIsNotMoved) {
  ui::Image& arrow = HeadArrow();
  Level& level = MakeLevel(0, 27, 0);
  Round(level);
  Transform& comp = Player({0, 1, 0});
  CameraController& cam = RoundCamera(comp);
  cam.transform().SetPosition({0, -5, 0});
  arrow.transform().SetPosition({-99, -99, 0});
  // Exactly one frame: it lifts the camera to the pivot at y 1, so a second frame would follow
  // normally and move the arrow.
  Frames(1);
  ExpectNear(arrow.transform().position(), {-99, -99, 0});
}

TEST_F(CameraTest, AfterTheRoundTheCameraFreezesAndTheListenerComesBack) {
  struct Case {
    bool complete, over;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  // Either flag on its own must freeze the camera, and so must both together.
  for (const Case& c : cases) {
    NextCase();
    SCOPED_TRACE(std::string(c.complete ? "complete" : "") + (c.over ? " over" : ""));
    Level& level = MakeLevel();
    GameController& gc = Round(level);
    Transform& comp = Player({0, 1, 0});
    CameraController& cam = RoundCamera(comp);
    Frames(1);
    EXPECT_EQ(cam._AudioListner.get(), listener) << "the listener on the camera's object";
    listener->SetEnabled(false);  // the round turns it off at the start of play
    const Vec3 before = cam.transform().position();
    gc.IsGameComplete = c.complete;
    gc.IsGameOver = c.over;
    // The player is moved and the stick held over, so a camera still following would show it in
    // both its position and its yaw.
    comp.SetPosition({4, 1, 20});
    Input::SetAxisOverride("Horizontal2", 3);
    Frames(5);
    Input::ClearAxisOverrides();
    ExpectNear(cam.transform().position(), before);
    EXPECT_FLOAT_EQ(cam.currentSwipeValue, 0);
    EXPECT_TRUE(listener->enabled());
  }
}

TEST_F(CameraTest, WithoutACurrentLevelTheCameraDoesNothing) {
  Level& level = MakeLevel();
  GameController& gc = Round(level);
  Transform& comp = Player({0, 1, 0});
  CameraController& cam = RoundCamera(comp);
  // Taken away only after the camera has started with a level, so what is tested is the guard in
  // each frame and not the start. Three frames with the stick at 1 would otherwise add 6 to the
  // yaw.
  gc._CurrentLevel = nullptr;
  cam.transform().SetPosition({7, 7, 7});
  Input::SetAxisOverride("Horizontal2", 1);
  Frames(3);
  ExpectNear(cam.transform().position(), {7, 7, 7});
  EXPECT_FLOAT_EQ(cam.currentSwipeValue, 0);
}

// No round exists here and StartNow() is not called: the camera must start by itself once it is
// shown. Mount 1 and pitch 20 differ from the usual 0 and 27, so the values can only have come
// from this level. Two frames at v = 1 then lower the pitch from 20 to 16.
TEST_F(CameraTest, TheTutorialTwinStartsFromItsOwnLevelAndFollowsWithoutARound) {
  Level& level = MakeLevel(1, 20, 0);
  Transform& comp = Player({0, 1, 0});
  auto& cam = Camera<TutorialCameraController>(comp);
  cam._CurrentLevel = &level;
  cam.gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(cam.TargetPoint.get(), cam.Cams[1].get());
  EXPECT_NEAR(cam.currentSwipeValue2, 20, 1e-4f);
  comp.SetPosition({3, 1, 9});
  Input::SetAxisOverride("Verticle2", 1);
  Frames(2);
  EXPECT_NEAR(cam.currentSwipeValue2, 16, 1e-4f);
  ExpectNear(cam.transform().position(), MountAt(comp.position(), 16, 0, 1));
}

// The missing level must be reported in the log and must leave the camera in place, rather than
// stop the frame loop.
TEST_F(CameraTest, TheTutorialTwinWithoutALevelSaysSoAndStays) {
  Transform& comp = Player({0, 1, 0});
  auto& cam = Camera<TutorialCameraController>(comp);
  cam.transform().SetPosition({7, 7, 7});
  cam.gameObject()->SetActive(true);
  Frames(2);
  EXPECT_TRUE(Logger::CapturedContains("tutorial camera has no level"));
  ExpectNear(cam.transform().position(), {7, 7, 7});
}

TEST_F(CameraTest, ThePivotCopiesTheHeightAndEasesAcross) {
  Level& level = MakeLevel();
  Round(level);
  Transform& comp = Player({0, 1, 0});
  CameraController& cam = RoundCamera(comp);
  rig->FollowSharpness = 20;
  Frames(1);
  ExpectNear(cam.LookPoint->position(), {0, 1, 0});
  comp.SetPosition({6, 3, -6});
  Frames(1);
  // The share covered in one frame of 1/60 s at sharpness 20, about 0.28. The pivot's x therefore
  // goes from 0 to about 1.7 of the 6, while its height jumps straight to 3.
  const float t = 1 - std::exp(-20.0f / 60.0f);
  ExpectNear(cam.LookPoint->position(), {6 * t, 3, -6 * t});
  // Two seconds at sharpness 20 leave a share of exp(-40) of the distance, far below the
  // tolerance.
  Frames(120);
  ExpectNear(cam.LookPoint->position(), {6, 3, -6}, 1e-3f);
}

// Of the three layers tried, only kGround holds the camera back; the same wall on the default or
// obstacle layer must leave it at rest.
TEST_F(CameraTest, AWallBehindThePlayerPullsTheCameraInFrontOfIt) {
  struct Case {
    int layer;
    bool pulled;
  } cases[] = {{Layers::kGround, true}, {Layers::kDefault, false}, {Layers::kObstacles, false}};
  for (const Case& c : cases) {
    NextCase();
    SCOPED_TRACE("wall on layer " + std::to_string(c.layer));
    Level& level = MakeLevel();
    Round(level);
    Transform& comp = Player({0, 1, 0});
    CameraController& cam = RoundCamera(comp);
    // Made without Made(), so both ways out of this loop have to destroy the wall themselves, or
    // it would stand in the next case.
    SceneObject* wall = SceneObject::Create("Wall");
    wall->SetLayer(c.layer);
    wall->transform().SetPosition({0, 5, -4});
    wall->AddComponent<BoxCollider>()->size = Vec3(20, 20, 0.5f);
    Frames(1);
    const Vec3 rest = MountAt(comp.position(), 27, 0);
    const Vec3 at = cam.transform().position();
    if (!c.pulled) {
      ExpectNear(at, rest);
      Destroy(wall);
      continue;
    }
    // The wall is 0.5 thick and centred at z -4, so its face towards the player is at -3.75. The
    // rest position lies beyond the wall at z -6.63, and the pulled-in camera must stop between
    // -3.75 and -2.75.
    EXPECT_GT(at.z, -4 + 0.25f) << "in front of the wall";
    EXPECT_LT(at.z, -4 + 0.25f + 1.0f) << "as far back as the wall lets it";
    // Along the rest line, so the player keeps its place on screen.
    const Vec3 restDir = glm::normalize(rest - comp.position());
    EXPECT_NEAR(glm::dot(glm::normalize(at - comp.position()), restDir), 1, 1e-4f);
    ExpectSameRotation(cam.transform().rotation(), Math::Euler(27, 0, 0));
    Destroy(wall);
    // Three frames after the wall is gone, the camera must still be at least 0.5 short of its
    // resting distance of about 8.1, so it eases out and does not jump.
    Frames(3);
    EXPECT_LT(glm::length(cam.transform().position() - comp.position()),
              glm::length(rest - comp.position()) - 0.5f)
        << "eases back out";
    Frames(120);
    ExpectNear(cam.transform().position(), rest);
  }
}

// Level geometry around the player, as the rounds make it: each case must end with the camera's near plane
// clear of every box and, while the player is above the lowest camera height, a clear line to the player.
TEST_F(CameraTest, TheCameraEndsOutsideLevelGeometryWithThePlayerInSight) {
  struct Box {
    Vec3 center, size;
    float yaw = 0;
  };
  // The first three fields set the scene and the rest have defaults for an ordinary round camera,
  // so a row spells out only as much as makes it different. The initialisers go by position: a new
  // field belongs at the end, or the rows change meaning.
  struct Case {
    const char* name;
    Vec3 comp;
    std::vector<Box> boxes;
    float minY = 0;
    bool seen = true;        // a clear line from the camera to the player
    bool onRestLine = true;  // pulled in along the line to the mount, so the player keeps its place on screen
    // Below 1 the camera stops partway between its start and the mount, which can be inside or
    // behind a wall. From z -16 towards -6.63, 0.6 ends at -10.38, inside the wall from -11 to -9,
    // and 0.2 ends at -14.13, behind it. Both must still be brought out to the player's side.
    float smoothness = 10;
    Vec3 cameraStart{0, 5, -16};
    bool tutorial = false;
  } cases[] = {
      // The rest mount is 4.6 above the pivot and 6.6 behind it.
      {"floor above, close", {0, 1, 0}, {{{0, 3, 0}, {30, 0.6f, 30}}}},
      {"floor above, beyond the mount's line", {0, 1, 0}, {{{0, 5, -3}, {30, 0.6f, 30}}}},
      {"floor above, the mount past its edge", {0, 1, 0}, {{{0, 4.6f, 2}, {30, 0.6f, 16}}}},
      {"gap between tiles, fallen just below",
       {0, -1.3f, 0},
       {{{0, 0, -2.9f}, {2.6f, 1, 2.6f}}, {{0, 0, 2.9f}, {2.6f, 1, 2.6f}}},
       -3},
      {"gap between tiles, deep below",
       {0, -2.8f, 0.9f},
       {{{0, 0, -2.9f}, {2.6f, 1, 2.6f}}, {{0, 0, 2.9f}, {2.6f, 1, 2.6f}}},
       -3},
      {"fallen past the lowest height under a floor",
       {0, -6, 0},
       {{{0, -2.8f, -3}, {20, 1, 20}}},
       -3,
       false,
       false},
      {"wall close behind", {0, 1, 0}, {{{0, 3, -1.5f}, {20, 10, 0.5f}}}},
      {"wall across the line at a slant", {0, 1, 0}, {{{0, 3, -4}, {20, 10, 0.5f}, 70}}},
      {"backed against a wall", {0, 1, -0.3f}, {{{0, 3, -0.75f}, {20, 10, 0.5f}}}, 0, true, false},
      {"squeezed under a closing gate",
       {0, 0.6f, 0.25f},
       {{{0, -0.5f, 0}, {20, 1, 20}}, {{0, 2.35f, 0}, {4, 2.9f, 0.6f}}},
       0,
       false,
       false},
      {"eased into a wall", {0, 1, 0}, {{{0, 3, -10}, {20, 20, 2}}}, 0, true, true, 0.6f},
      {"eased behind a wall", {0, 1, 0}, {{{0, 3, -10}, {20, 20, 2}}}, 0, true, true, 0.2f},
      {"tutorial, into a wall",
       {0, 1, 0},
       {{{0, 3, -10}, {20, 20, 2}}},
       0,
       true,
       true,
       0.6f,
       {0, 5, -16},
       true},
  };
  for (const Case& c : cases) {
    NextCase();
    SCOPED_TRACE(c.name);
    FollowCamera* follow = &Follow(c.minY, c.comp, c.tutorial, c.smoothness, c.cameraStart);
    for (const Box& b : c.boxes) {
      // Added after the camera but before the first frame, so the camera has to be right in the
      // very first frame that sees the geometry.
      SceneObject* o = Made(SceneObject::Create("Geometry"));
      o->SetLayer(Layers::kGround);
      o->transform().SetPositionAndRotation(b.center, Math::Euler(0, b.yaw, 0));
      o->AddComponent<BoxCollider>()->size = b.size;
    }
    Frames(1);
    const Vec3 at = follow->transform().position();
    const wobble::Camera& cam = *follow->cam;
    const float t = std::tan(glm::radians(cam.fieldOfView) / 2);
    // Distance from the camera to a corner of its near plane: the plane is n away, n t high and n
    // t times the aspect wide from its centre. A sphere of this radius holds the whole near plane
    // whichever way the camera looks.
    const float nearReach = cam.nearClipPlane * std::sqrt(1 + t * t * (1 + cam.aspect() * cam.aspect()));
    EXPECT_FALSE(Physics::CheckSphere(at, nearReach, 1 << Layers::kGround, QueryTriggerInteraction::Ignore))
        << "near plane in geometry at " << at.x << " " << at.y << " " << at.z;
    EXPECT_GE(at.y, c.minY);
    if (c.seen) {
      EXPECT_FALSE(Physics::Raycast(at, c.comp - at, glm::length(c.comp - at), 1 << Layers::kGround,
                                    QueryTriggerInteraction::Ignore))
          << "the player hidden from " << at.x << " " << at.y << " " << at.z;
    }
    if (c.onRestLine) {
      // Compares directions from the pivot only, so the camera may be at any distance along the
      // line to the mount.
      const Vec3 rest = MountAt(c.comp, 27, 0) - c.comp;
      EXPECT_NEAR(glm::dot(glm::normalize(at - c.comp), glm::normalize(rest)), 1, 1e-4f)
          << "on the rest line";
    }
    // Being pulled in changes the position alone; the view keeps the mount's angles, even where
    // the camera had to leave the rest line.
    ExpectSameRotation(follow->transform().rotation(), Math::Euler(27, 0, 0));
  }
}

// After a respawn the COMP's averaged height rises through the floor the player already stands on: the
// camera leaves the way it was pulled in at once, rather than easing out through that floor.
TEST_F(CameraTest, APivotInsideAFloorSendsThePulledInCameraStraightBackToItsMount) {
  // The minimum of -10 keeps the height limit out of this test. The pad fills y -1 to 0, and the
  // pivot at -2.5 starts below it with its mount above it, so the first frame has to pull the
  // camera in under the pad.
  FollowCamera& follow = Follow(-10, {0, -2.5f, 0}, false, 10, {0, 5, -16});
  SceneObject* pad = Made(SceneObject::Create("StartPad"));
  pad->SetLayer(Layers::kGround);
  pad->transform().SetPosition({0, -0.5f, 0});
  pad->AddComponent<BoxCollider>()->size = Vec3(30, 1, 30);
  // Follow() does not hand back the player's COMP, but the rig follows that same transform.
  Transform& comp = *rig->Target;
  Frames(1);
  EXPECT_LT(glm::length(follow.transform().position() - comp.position()), 2) << "pulled in under the pad";
  // At y -0.8 the pivot is inside the pad. The mount is then at about y 3.8, well above it, and
  // the camera must be there after one frame, not on its way.
  comp.SetPosition({0, -0.8f, 0});
  Frames(1);
  ExpectNear(follow.transform().position(), MountAt(comp.position(), 27, 0));
}

}  // namespace
}  // namespace wobble
