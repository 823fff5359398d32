// The menu's small pieces, driven by the pointer as a player drives them: the menu character that opens the
// shop unless something covers it, the level pages and their swipes, drag-to-spin, the extra buttons under
// the players' count, the self-closing panel and the dance buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu_fixture.hpp"

#include "characters/dances.hpp"
#include "core/level_manager.hpp"
#include "devtools/ui_taps.hpp"
#include "flow/transition_canvas.hpp"
#include "menu/main_menu_controller.hpp"
#include "platform/anim/animator.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/running_platform.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/scripted_rewarded_video.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/text_field.hpp"
#include "shop/menu_panels.hpp"
#include "shop/shop_manager.hpp"

namespace wobble {
namespace {

// Press, MoveTo and Release share one pointer id, so together they form a single gesture. Each
// only injects its event; the caller steps a frame between them so that components polling once a
// frame see the down, the move and the up separately.
void Press(Vec2 at) {
  Input::InjectPointer({PointerEventType::Down, Pointer::kMouseId, at, true});
}
void MoveTo(Vec2 at) {
  Input::InjectPointer({PointerEventType::Move, Pointer::kMouseId, at, true});
}
void Release(Vec2 at) {
  Input::InjectPointer({PointerEventType::Up, Pointer::kMouseId, at, true});
}
// Degrees about the vertical axis, taken from the world rotation, so a turned parent counts too.
float Yaw(const SceneObject& o) {
  return Math::EulerAngles(o.transform().rotation()).y;
}

class MenuPanelsTest : public MenuSceneTest {
 protected:
  MainMenuController& Enter() {
    EnterMenu();
    return *MainMenuController::Instance();
  }
  // A tap where the menu character stands on screen, or beside it.
  void TapCharacter(Vec2 aside = Vec2(0)) {
    // ASSERT_TRUE leaves only this helper, not the test that called it, so the caller's later
    // expectations still run after a failure here.
    auto* target = FindObjectOfType<CenterCharecter>();
    ASSERT_TRUE(target);
    // Projected through the live camera, so the tap follows the character if the camera or the
    // stand moves. The conversion to Vec2 drops the depth.
    const Vec3 p = Camera::main()->WorldToScreenPoint(target->transform().position());
    const Vec2 at = Vec2(p) + aside;
    Press(at);
    Frames(1);
    Release(at);
    Frames(2);
  }
  // A null reference counts as not shown, and so does an active object under an inactive parent.
  static bool Shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
};

TEST_F(MenuPanelsTest, TappingTheMenuCharacterOpensTheShop) {
  MainMenuController& mc = Enter();
  EXPECT_FALSE(Shown(mc.Screens[4]));
  TapCharacter();
  EXPECT_TRUE(Shown(mc.Screens[4]));
  EXPECT_FALSE(Shown(mc.Screens[0]));
  EXPECT_EQ(mc.SideButtonsImages[2]->sprite, mc.SideButtonsImagesOn[2]);
  EXPECT_FALSE(Shown(mc.MenuGeneralItems[0])) << "the side bars make way for the shop";
}

// One thing that should keep the tap from opening the shop. The cover runs once the menu is
// entered, just before the tap, and its lambdas capture nothing because they are stored as plain
// function pointers. PrintTo makes a failure show the name instead of raw bytes.
struct CoveredCase {
  const char* name;
  void (*cover)(MainMenuController&);
  Vec2 aside;
  friend void PrintTo(const CoveredCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds the parameter without a second Test base, so the menu fixture stays
// usable as it is.
class MenuCharacterCoveredTest : public MenuPanelsTest, public ::testing::WithParamInterface<CoveredCase> {};

TEST_P(MenuCharacterCoveredTest, ATapDoesNothing) {
  const CoveredCase& c = GetParam();
  MainMenuController& mc = Enter();
  ShopManager* shop = ShopManager::Instance();
  // Opening the shop turns the stand to the front: turned away, it shows whether the tap opened it.
  shop->StandTrans->transform().SetLocalRotation(Math::Euler(0, 90, 0));
  // Read before the cover runs, because the ShopOpen cover shows this very screen. The last
  // expectation then proves that every case began with the shop closed.
  const bool shopWasOpen = Shown(mc.Screens[4]);
  // No frame passes between the cover and the press, so the cover has to take effect at once or by
  // the time the tap is handled.
  c.cover(mc);
  TapCharacter(c.aside);
  // The one check that holds in every case: with the shop already open, its screen cannot tell
  // whether the tap opened it again, but the stand's angle can.
  EXPECT_NEAR(Yaw(*shop->StandTrans), 90, 0.5f);
  if (std::string(c.name) != "ShopOpen") EXPECT_FALSE(Shown(mc.Screens[4]));
  EXPECT_FALSE(shopWasOpen);
}

// The last lambda turns each case's name into part of the test's name, so names must be unique and
// made of letters, digits or underscores. "ShopOpen" is also compared in the test body and must
// change there too.
INSTANTIATE_TEST_SUITE_P(
    Covers, MenuCharacterCoveredTest,
    ::testing::Values(
        CoveredCase{"ShopOpen", [](MainMenuController& mc) { mc.OnSCreenClicked(4); }, {0, 0}},
        CoveredCase{"RoundReveal", [](MainMenuController& mc) { mc.OnAddedSCreenClicked(3); }, {0, 0}},
        CoveredCase{
            "Popup",
            [](MainMenuController&) { SceneObject::Create("RewardPopup")->AddComponent<ui::BackPanel>(); },
            {0, 0}},
        CoveredCase{"Beside", [](MainMenuController&) {}, {300, 0}},
        CoveredCase{"RoundLoading", [](MainMenuController& mc) { mc.PlayNormalLevel(0); }, {0, 0}},
        CoveredCase{"UnderAButton",
                    [](MainMenuController& mc) {
                      // The player's name card moved over the character.
                      auto* target = FindObjectOfType<CenterCharecter>();
                      const Vec3 p = Camera::main()->WorldToScreenPoint(target->transform().position());
                      auto* rt = mc.UserNameInputText->GetComponent<ui::RectTransform>();
                      // This offset is in screen pixels while anchoredPosition is in canvas units,
                      // hence the division by the scale factor below: at a scale of 2, an offset
                      // of 100 pixels moves the card 50 units.
                      const Vec2 off = Vec2(p) - rt->worldRect().center();
                      const float scale = rt->canvas()->scaleFactor();
                      rt->SetAnchoredPosition(rt->anchoredPosition() + off / scale);
                    },
                    {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A level panel of its own, with as many pages as asked.
struct Pages {
  LevelPanel* panel;
  ui::RectTransform* strip;
};
// Returns pointers to components that the scene owns; they are good only while the panel's object
// lives.
Pages MakePanel(int pages) {
  SceneObject* o = SceneObject::Create("LevelPanel");
  // Kept inactive while the fields are filled, so that whatever the panel does on activation finds
  // its pages, dots and arrows in place.
  o->SetActive(false);
  auto* lp = o->AddComponent<LevelPanel>();
  SceneObject* strip = SceneObject::Create("Strip", &o->transform());
  auto* rt = strip->AddComponent<ui::RectTransform>();
  lp->SlidingRectTrans2 = rt;
  for (int p = 0; p < pages; ++p) {
    // Pages lie 900 units apart to the left: 0, -900, -1800. The swipe test computes its expected
    // strip position from the same spacing, so change both together.
    lp->SlidePositions.push_back(-900.0f * p);
    lp->PageImages.emplace_back(SceneObject::Create("Dot", &o->transform())->AddComponent<ui::Image>());
  }
  lp->PageOn = ui::SpriteRef::Named("UI", "circle");
  lp->PageOff = ui::SpriteRef::Named("UI", "ring");
  lp->LeftBtn = SceneObject::Create("Left", &o->transform());
  lp->RightBtn = SceneObject::Create("Right", &o->transform());
  o->SetActive(true);
  return {lp, rt};
}

// The page to start from, the swipe made there, then the expected page and which arrows show on
// it. The start page must be below the page count.
struct SwipeCase {
  const char* name;
  int pages;
  int startPage;
  float swipe;  // pointer travel in x, negative to the left
  int page;
  bool left, right;
  friend void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }
};

class LevelPanelSwipeTest : public MenuPanelsTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(LevelPanelSwipeTest, PagesFollowTheSwipe) {
  const SwipeCase& c = GetParam();
  Pages p = MakePanel(c.pages);
  Seconds(0.6f);
  EXPECT_FALSE(p.panel->LeftBtn->activeSelf());
  EXPECT_EQ(p.panel->RightBtn->activeSelf(), c.pages > 1);
  // The clicks come with no frame between them, so starting on page 2 needs both to count although
  // the first slide has not finished.
  for (int i = 0; i < c.startPage; ++i) p.panel->RightClicked();
  Seconds(0.6f);
  p.strip->SetAnchoredPosition(Vec2(123, 0));  // knocked off its page: the release puts it back
  const Vec2 from{900, 500};
  Press(from);
  Frames(1);
  // The whole travel happens in one move, and the release repeats its position, so the swipe's
  // length is exactly the case's number.
  MoveTo(from + Vec2(c.swipe, 0));
  Frames(1);
  Release(from + Vec2(c.swipe, 0));
  Seconds(0.6f);
  EXPECT_EQ(p.panel->slideIndex, c.page);
  EXPECT_EQ(p.panel->LeftBtn->activeSelf(), c.left);
  EXPECT_EQ(p.panel->RightBtn->activeSelf(), c.right);
  // Even a swipe that changes nothing must move the strip: ShortSwipe goes from 123 back to 0.
  EXPECT_NEAR(p.strip->anchoredPosition().x, -900.0f * c.page, 0.5f);
  for (int i = 0; i < c.pages; ++i)
    EXPECT_EQ(p.panel->PageImages[i]->sprite, i == c.page ? p.panel->PageOn : p.panel->PageOff) << i;
}

// The 49 and 50 pixel cases pin the threshold from both sides: 49 stays on page 0 and 50 turns to
// page 1. Swipes beyond either end keep the page, and only a middle page shows both arrows.
INSTANTIATE_TEST_SUITE_P(Swipes, LevelPanelSwipeTest,
                         ::testing::Values(SwipeCase{"OnePageSwipedLeft", 1, 0, -300, 0, false, false},
                                           SwipeCase{"OnePageSwipedRight", 1, 0, 300, 0, false, false},
                                           SwipeCase{"ShortSwipe", 2, 0, -49, 0, false, true},
                                           SwipeCase{"SwipedLeftToTheNext", 2, 0, -50, 1, true, false},
                                           SwipeCase{"SwipedRightToThePrevious", 2, 1, 60, 0, false, true},
                                           SwipeCase{"PastTheLastPage", 2, 1, -300, 1, true, false},
                                           SwipeCase{"MiddleOfThree", 3, 2, 200, 1, true, true},
                                           SwipeCase{"ATap", 3, 1, 0, 1, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuPanelsTest, TheMenusLevelPanelPagesTheMapsLevels) {
  MainMenuController& mc = Enter();
  ui::Button* open = ShownButtonNamed("LevelPanelButton");
  ASSERT_TRUE(open);
  Tap(*open);
  Frames(2);
  auto* lp = FindObjectOfType<LevelPanel>();
  ASSERT_TRUE(lp && lp->gameObject()->activeInHierarchy());
  EXPECT_EQ(lp->SlidePositions.size(), 2u) << "sixteen levels, eight a page";
  EXPECT_FALSE(lp->SlidingRectTrans->gameObject()->activeSelf()) << "the order in use is the second";
  Tap(*ShownButtonNamed("RightBtn"));
  // Lets the slide finish, so the second page's buttons are in place before one is looked up and
  // tapped.
  Frames(40);
  EXPECT_EQ(lp->slideIndex, 1);
  ui::Button* level = ShownButtonNamed("Level9");
  ASSERT_TRUE(level) << "the second page's levels are pressable";
  Tap(*level);
  Frames(2);
  EXPECT_TRUE(mc.LevelSelected);
  EXPECT_EQ(LevelManager::Instance()->levelIndex, 9);
}

// The turn runs against the pointer: a drag to the right gives a negative rate.
struct TurnCase {
  float held;  // pointer x minus press x
  float degreesPerSecond;
};

class SwipeRotateTest : public MenuPanelsTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(SwipeRotateTest, SpinsByTheDistanceFromThePress) {
  const TurnCase c = GetParam();
  SceneObject* o = SceneObject::Create("Spinner");
  auto* spin = o->AddComponent<SwipeRotate>();
  // Set by hand so that HeldTurn can be checked without a press. For a pointer held at 900 over
  // half a second it must give 100 * 0.5 = 50 degrees.
  spin->startPos = Vec3(1000, 400, 0);
  EXPECT_NEAR(spin->HeldTurn(1000 + c.held, 0.5f), c.degreesPerSecond * 0.5f, 1e-3f);
  // Held for real: pressed, moved and held a quarter of a second.
  Frames(1);
  Press({1000, 400});
  Frames(1);
  MoveTo({1000 + c.held, 400});
  Frames(1);
  // Taken after the move has had its frame, so the 15 frames that follow all turn at the steady
  // rate.
  const Quat before = o->transform().rotation();
  Frames(15);  // 0.25 s
  Release({1000 + c.held, 400});
  Frames(1);
  // Multiplying by the inverse on the right leaves the turn in world space, which lets its axis be
  // compared with the world's up.
  const Quat turn = o->transform().rotation() * glm::inverse(before);
  // The angle carries no sign, so the direction is checked only through HeldTurn above. The
  // fastest case turns 400 * 0.25 = 100 degrees, well short of the half turn where the angle would
  // become ambiguous.
  const float degrees = glm::degrees(glm::angle(turn));
  EXPECT_NEAR(degrees, std::abs(c.degreesPerSecond) * 0.25f, 2.0f);
  // A rotation of almost nothing has no meaningful axis, so the cases within the dead zone skip
  // this.
  if (degrees > 1) EXPECT_GT(std::abs(glm::axis(turn).y), 0.999f) << "about the world's up axis";
}

// At speed 1: nothing within 100 pixels, then the distance in degrees a second, at most 400.
INSTANTIATE_TEST_SUITE_P(Holds, SwipeRotateTest,
                         ::testing::Values(TurnCase{-50, 0}, TurnCase{-99, 0}, TurnCase{-100, 100},
                                           TurnCase{-500, 400}, TurnCase{250, -250}, TurnCase{900, -400}));

TEST_F(MenuPanelsTest, TheExtraButtonsShowAtMostTheFirstOnSomeDraws) {
  auto make = [](int n) {
    SceneObject* o = SceneObject::Create("AditionalBtns");
    o->SetActive(false);
    auto* panel = o->AddComponent<GatherongAditonalPanel>();
    for (int i = 0; i < n; ++i)
      panel->MenuVariableButtons.emplace_back(SceneObject::Create("B", &o->transform()));
    return panel;
  };
  GatherongAditonalPanel* one = make(1);
  GatherongAditonalPanel* five = make(5);
  // Has no expectation of its own: it only shows that activating a panel with an empty list does
  // no harm.
  GatherongAditonalPanel* none = make(0);
  int firstShown = 0, oneShown = 0;
  // Over 400 draws, a share of 0.75 has a standard error of about 0.022, so the tolerance of 0.07
  // below is a little over three of them. Fewer draws would need a wider one.
  constexpr int kDraws = 400;
  for (int k = 0; k < kDraws; ++k) {
    for (GatherongAditonalPanel* p : {one, five, none}) {
      // Switching off and on again is what triggers a new draw; no frame is needed in between.
      p->gameObject()->SetActive(false);
      p->gameObject()->SetActive(true);
    }
    oneShown += one->MenuVariableButtons[0]->activeSelf();
    firstShown += five->MenuVariableButtons[0]->activeSelf();
    for (int i = 1; i < 5; ++i) ASSERT_FALSE(five->MenuVariableButtons[i]->activeSelf());
  }
  EXPECT_EQ(oneShown, kDraws) << "one entry: r is 1, so it always shows";
  // r is drawn from 1..4 and shows the first for 1..3.
  EXPECT_NEAR(firstShown / static_cast<double>(kDraws), 0.75, 0.07);
}

TEST_F(MenuPanelsTest, TheLockedTournamentPanelClosesItself) {
  MainMenuController& mc = Enter();
  mc.TournamentLockedPanel->SetActive(true);
  Frames(2);
  ui::Button* close = nullptr;
  // Searched within this panel only, since a button named Close elsewhere in the menu would not
  // do.
  for (ui::Button* b : mc.TournamentLockedPanel->GetComponentsInChildren<ui::Button>())
    if (b->gameObject()->name() == "Close") close = b;
  ASSERT_TRUE(close);
  Tap(*close);
  Frames(2);
  EXPECT_FALSE(mc.TournamentLockedPanel->activeSelf());
}

TEST_F(MenuPanelsTest, ADanceButtonPlaysItsDanceWheneverItIsShown) {
  SceneObject* o = SceneObject::Create("DancePreview");
  o->SetActive(false);
  auto* animator = o->AddComponent<Animator>();
  animator->SetController(Dances::Controller());
  auto* button = o->AddComponent<DanceButton>();
  button->DanceIndex = 6;
  o->SetActive(true);
  // Read without stepping a frame: the activation itself must set the number.
  EXPECT_EQ(animator->GetInteger("DanceNumber"), 6);
  // Cleared while shown, so the number read after the next activation cannot be left over from the
  // first.
  animator->SetInteger("DanceNumber", 0);
  o->SetActive(false);
  button->DanceIndex = 11;
  o->SetActive(true);
  EXPECT_EQ(animator->GetInteger("DanceNumber"), 11);
  // Half a second for the animator to leave its earlier state and settle in the dance before the
  // state's name is read.
  Frames(30);
  EXPECT_EQ(animator->GetCurrentStateInfo().name, Dances::StateName(11));
}

}  // namespace
}  // namespace wobble
