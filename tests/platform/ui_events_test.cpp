// Pointer routing: the topmost element under the pointer takes it, canvas groups block or let through,
// drags begin past a threshold, a drag taken elsewhere cancels a click, sliders follow the pointer and
// buttons give press feedback. Pointers are injected straight into the event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/scroll_rect.hpp"
#include "platform/ui/selectable.hpp"
#include "ui_fixture.hpp"

namespace wobble::ui {
namespace {

using testing::UiTest;

// Press and release carry the same pointer id and position, so they meet the same element. No
// frame is stepped here, and the tests read the click log straight after, so clicks have to be
// delivered inside the injected Up.
void Tap(Vec2 at, int pointer = EventSystem::kMousePointer) {
  EventSystem::InjectPointer(PointerAction::Down, at, pointer);
  EventSystem::InjectPointer(PointerAction::Up, at, pointer);
}

class UiEventTest : public UiTest {
 protected:
  // A full-screen backdrop, and two overlapping buttons in the middle: Back (400 x 200) under Front
  // (200 x 100), each logging its clicks.
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas();
    // Made first, so the later siblings lie over it. A tap that falls past them is logged as
    // "Backdrop" instead of vanishing, which lets tests tell a blocked pointer from one that was
    // let through.
    backdrop = AddImage(Element(canvas, "Backdrop", {0, 0}, {1920, 1080}));
    auto* trigger = backdrop->gameObject()->AddComponent<EventTrigger>();
    trigger->onPointerClick.AddListener([this](PointerEventData&) { clicks.push_back("Backdrop"); });
    back = MakeButton(Element(canvas, "Back", {0, 0}, {400, 200}), "Back");
    // Has no graphic, so it takes no pointer itself. It gives Front a parent on which tests can
    // put a CanvasGroup without touching Back.
    frontGroup = Element(canvas, "FrontGroup", {0, 0}, {400, 400});
    front = MakeButton(Element(frontGroup, "Front", {0, 0}, {200, 100}), "Front");
  }
  // The image is what the pointer hits; the button reacts to it. The listener copies the name
  // because it runs long after this call has returned.
  Button* MakeButton(RectTransform* rt, std::string name) {
    AddImage(rt);
    auto* b = rt->gameObject()->AddComponent<Button>();
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  using Clicks = std::vector<std::string>;

  Canvas* canvas = nullptr;
  Image* backdrop = nullptr;
  Button* back = nullptr;
  Button* front = nullptr;
  RectTransform* frontGroup = nullptr;
  Clicks clicks;
  const Vec2 centre{960, 540};
  // x is 1110: inside Back, which spans 760 to 1160, and past Front, which ends at 1060.
  const Vec2 onlyBack{960 + 150, 540};  // inside Back, outside Front
};

TEST_F(UiEventTest, TheTopmostElementTakesTheClick) {
  // All three elements cover the centre, so this checks the hit test on its own before clicks are
  // involved.
  EXPECT_EQ(EventSystem::Raycast(centre), front->gameObject());
  Tap(centre);
  Tap(onlyBack);
  Tap({100, 100});
  EXPECT_EQ(clicks, (Clicks{"Front", "Back", "Backdrop"}));
}

TEST_F(UiEventTest, ACanvasGroupThatDoesNotBlockLetsPointersThrough) {
  // The group sits on Front's parent, so the setting has to reach Front through the hierarchy. The
  // pointer then lands on Back, the next element below, and goes no further down to the backdrop.
  frontGroup->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Tap(centre);
  EXPECT_EQ(clicks, (Clicks{"Back"}));
}

TEST_F(UiEventTest, ANonInteractableGroupStillBlocksButNothingClicks) {
  frontGroup->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  Tap(centre);
  // An empty log says more than that Front stayed quiet: Back and the backdrop lie under the same
  // point and got nothing either, so the pointer was still taken.
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(front->IsInteractable());
  Tap(onlyBack);
  EXPECT_EQ(clicks, (Clicks{"Back"}));
}

TEST_F(UiEventTest, AGroupIgnoringItsParentsIsItsOwnAuthority) {
  frontGroup->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  // The nearer group is interactable by default, and ignoring its parents cuts off the false set
  // on FrontGroup. Without that flag this would be the case of the test above, with no click.
  auto* own = front->gameObject()->AddComponent<CanvasGroup>();
  own->ignoreParentGroups = true;
  Tap(centre);
  EXPECT_EQ(clicks, (Clicks{"Front"}));
}

TEST_F(UiEventTest, ANonInteractableButtonDoesNotClick) {
  // Same rule as for a group: the button's image goes on taking the pointer, so the tap does not
  // fall through to Back.
  front->interactable = false;
  Tap(centre);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiEventTest, GraphicsThatAreNoRaycastTargetLetPointersThrough) {
  // Set on the image, not on the button. The button stays enabled but has nothing left for the
  // pointer to hit.
  front->GetComponent<Image>()->raycastTarget = false;
  Tap(centre);
  // Labels are no targets by default either.
  auto* label = Element(canvas, "Label", {0, 0}, {600, 600})->gameObject()->AddComponent<Label>();
  label->text = "over everything";
  Tap(centre);
  EXPECT_EQ(clicks, (Clicks{"Back", "Back"}));
}

TEST_F(UiEventTest, AHigherCanvasIsOnTopWhateverWasMadeFirst) {
  // Made after the fixture's canvas, which has order 0, yet sorted below it. Creation order alone
  // would put LowButton over Front.
  Canvas* low = MakeCanvas(-5, "Low");
  MakeButton(Element(low, "LowButton", {0, 0}, {300, 300}), "Low");
  Canvas* high = MakeCanvas(10, "High");
  MakeButton(Element(high, "HighButton", {0, 0}, {50, 50}), "High");
  Tap(centre);
  // x is 1020: past HighButton, which ends at 985, but inside both Front (to 1060) and LowButton
  // (to 1110). Front wins because its canvas has the higher order of the two.
  Tap(centre + Vec2(60, 0));
  EXPECT_EQ(clicks, (Clicks{"High", "Front"}));
}

TEST_F(UiEventTest, AHiddenElementTakesNoPointer) {
  front->gameObject()->SetActive(false);
  Tap(centre);
  back->SetEnabled(false);  // its image still takes the pointer, but no button clicks
  Tap(centre);
  // One entry for two taps: the first fell through the inactive Front to Back, the second stopped
  // at Back's image and did not reach the backdrop.
  EXPECT_EQ(clicks, (Clicks{"Back"}));
}

TEST_F(UiEventTest, AMaskClipsPointersToItsRectangle) {
  // Centred at (960, 840), so the mask spans x 860 to 1060 and y 790 to 890, clear of Back, whose
  // top is at 640. The button in it spans x 560 to 1360, so a tap at 1260 hits its rectangle but
  // not the mask's.
  RectTransform* viewport = Element(canvas, "Viewport", {0, 300}, {200, 100});
  viewport->gameObject()->AddComponent<RectMask>();
  MakeButton(Element(viewport, "Wide", {0, 0}, {800, 100}), "Wide");
  Tap({960, 840});        // inside the mask
  Tap({960 + 300, 840});  // on the button but outside the mask
  EXPECT_EQ(clicks, (Clicks{"Wide", "Backdrop"}));
}

TEST_F(UiEventTest, AReleaseAwayFromThePressedElementIsNoClick) {
  // Pressed on Front, released on the backdrop: neither the element pressed nor the one released
  // over may count it as a click.
  EventSystem::InjectPointer(PointerAction::Down, centre);
  EventSystem::InjectPointer(PointerAction::Up, {100, 100});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiEventTest, TouchesAreRoutedPerFinger) {
  // The two presses overlap and are released in the opposite order. Clicks come in the order of
  // release, so one shared pressed element for all pointers would fail here.
  EventSystem::InjectPointer(PointerAction::Down, centre, 1);
  EventSystem::InjectPointer(PointerAction::Down, onlyBack, 2);
  EventSystem::InjectPointer(PointerAction::Up, onlyBack, 2);
  EventSystem::InjectPointer(PointerAction::Up, centre, 1);
  EXPECT_EQ(clicks, (Clicks{"Back", "Front"}));
  EXPECT_FALSE(EventSystem::IsPointerOverUi(1));  // a lifted finger is over nothing
}

// Logs drag notices in order.
class DragLog : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  // Not owned, and written to without a null check, so it must be set before any drag reaches the
  // component and must outlive the drags.
  std::vector<std::string>* log = nullptr;
  Vec2 lastDelta{0};
  void OnBeginDrag(PointerEventData&) override { log->push_back("begin"); }
  void OnDrag(PointerEventData& e) override {
    log->push_back("drag");
    lastDelta = e.delta;
  }
  void OnEndDrag(PointerEventData&) override { log->push_back("end"); }
};

TEST_F(UiEventTest, DragsBeginPastTheThresholdAndEndOnRelease) {
  auto* drag = back->gameObject()->AddComponent<DragLog>();
  std::vector<std::string> log;
  drag->log = &log;
  EventSystem::InjectPointer(PointerAction::Down, onlyBack);
  EventSystem::InjectPointer(PointerAction::Move, onlyBack + Vec2(5, 0));  // under the threshold
  EXPECT_TRUE(log.empty());
  // 25 pixels from the press crosses the threshold, and this one move gives two notices, "begin"
  // and then "drag".
  EventSystem::InjectPointer(PointerAction::Move, onlyBack + Vec2(25, 0));
  EventSystem::InjectPointer(PointerAction::Move, onlyBack + Vec2(40, 3));
  // The delta counts from the previous move, not from the press: (40, 3) less (25, 0) is (15, 3).
  EXPECT_EQ(drag->lastDelta, Vec2(15, 3));
  EventSystem::InjectPointer(PointerAction::Up, onlyBack + Vec2(40, 3));
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
  // The same element took press and drag, so the release over it still clicks.
  EXPECT_EQ(clicks, (Clicks{"Back"}));
}

TEST_F(UiEventTest, DraggingAScrollViewCancelsTheClickOfTheButtonInIt) {
  RectTransform* viewport = Element(canvas, "Viewport", {0, -300}, {600, 200});
  AddImage(viewport);
  viewport->gameObject()->AddComponent<RectMask>();
  // Three times as wide as the viewport, so it has 600 units of travel to either side and the drag
  // below stays well short of an end.
  RectTransform* content = Element(viewport, "Content", {0, 0}, {1800, 200});
  auto* scroll = viewport->gameObject()->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->vertical = false;
  scroll->inertia = false;
  MakeButton(Element(content, "Item", {0, 0}, {150, 150}), "Item");
  const Vec2 item(960, 240);
  // A plain tap first, to show that the button inside the scroll view does click when nothing is
  // dragged.
  Tap(item);
  EXPECT_EQ(clicks, (Clicks{"Item"}));
  EventSystem::InjectPointer(PointerAction::Down, item);
  EventSystem::InjectPointer(PointerAction::Move, item + Vec2(-60, 20));
  EventSystem::InjectPointer(PointerAction::Move, item + Vec2(-120, 20));
  // The content has moved by -60, so Item now spans x 825 to 975 and this release at 840 is still
  // over it. The click is lost because the scroll view took the drag, not because the pointer left
  // the button.
  EventSystem::InjectPointer(PointerAction::Up, item + Vec2(-120, 20));
  EXPECT_EQ(clicks, (Clicks{"Item"}));  // no second click
  // The content moved with the pointer from where the drag began (the first move, past the threshold),
  // horizontally only.
  EXPECT_NEAR(content->anchoredPosition().x, -60, 1e-3);
  EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3);
}

TEST_F(UiEventTest, AScrollViewHoldsItsContentInsideWhenClamped) {
  RectTransform* viewport = Element(canvas, "Viewport", {0, -300}, {600, 200});
  AddImage(viewport);
  // 1000 wide in a viewport of 600 leaves (1000 - 600) / 2 = 200 units of travel each way, which
  // is where both checks below expect it to stop.
  RectTransform* content = Element(viewport, "Content", {0, 0}, {1000, 200});
  auto* scroll = viewport->gameObject()->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->vertical = false;
  scroll->movementType = MovementType::Clamped;
  const Vec2 at(960, 240);
  EventSystem::InjectPointer(PointerAction::Down, at);
  EventSystem::InjectPointer(PointerAction::Move, at + Vec2(20, 0));
  // Asks for 400 more than where the drag began at +20, twice the travel there is.
  EventSystem::InjectPointer(PointerAction::Move, at + Vec2(420, 0));
  // The content's left edge (-500 from its centre) may not pass the viewport's (-300).
  EXPECT_NEAR(content->anchoredPosition().x, 200, 1e-3);
  // Reverses within the same drag, so the clamp at one end must not keep the content from reaching
  // the other.
  EventSystem::InjectPointer(PointerAction::Move, at + Vec2(-800, 0));
  EXPECT_NEAR(content->anchoredPosition().x, -200, 1e-3);
  EventSystem::InjectPointer(PointerAction::Up, at + Vec2(-800, 0));
}

TEST_F(UiEventTest, ASliderFollowsThePressAndTheDrag) {
  RectTransform* track = Element(canvas, "Slider", {0, 400}, {400, 40});
  AddImage(track);
  auto* slider = track->gameObject()->AddComponent<Slider>();
  RectTransform* fillArea = EnsureRectTransform(*SceneObject::Create("FillArea", &track->transform()));
  fillArea->SetAnchorPreset(AnchorPreset::Stretch);
  RectTransform* fill = EnsureRectTransform(*SceneObject::Create("Fill", &fillArea->transform()));
  // With no size of its own, the fill is as wide as the share of the area the slider gives it: 400
  // at value 1, 200 at 0.5.
  fill->sizeDelta = Vec2(0);
  AddImage(fill)->raycastTarget = false;
  RectTransform* handleArea = EnsureRectTransform(*SceneObject::Create("HandleArea", &track->transform()));
  handleArea->SetAnchorPreset(AnchorPreset::Stretch);
  RectTransform* handle = EnsureRectTransform(*SceneObject::Create("Handle", &handleArea->transform()));
  handle->sizeDelta = Vec2(40, 0);
  AddImage(handle);
  slider->fillRect = fill;
  slider->handleRect = handle;
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });

  // The track is 400 wide and centred at (960, 940), so its left edge is at 760. A press 100 to
  // the right of that gives 100 / 400 = 0.25.
  const float left = 960 - 200, y = 940;
  EventSystem::InjectPointer(PointerAction::Down, {left + 100, y});
  EXPECT_NEAR(slider->value(), 0.25f, 1e-5);
  // y is now 990, above the track's top at 960. The drag keeps going to the slider, and x alone
  // sets the value: 300 / 400 = 0.75.
  EventSystem::InjectPointer(PointerAction::Move, {left + 300, y + 50});  // drags from the first move
  EXPECT_NEAR(slider->value(), 0.75f, 1e-5);
  // 900 / 400 would be 2.25; the value stops at the end of the range.
  EventSystem::InjectPointer(PointerAction::Move, {left + 900, y});
  EXPECT_EQ(slider->value(), 1.0f);
  EventSystem::InjectPointer(PointerAction::Up, {left + 900, y});
  // One notice for the press and one for each move; the release at the same place adds none. An
  // ASSERT, since values[0] is read next.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_NEAR(values[0], 0.25f, 1e-5);
  // The fill spans the value and the handle sits at it.
  UiSystem::UpdateLayout();
  EXPECT_NEAR(fill->worldRect().width, 400, 1e-3);
  // Moves the fill and handle like any other change but leaves the listener alone, hence still
  // three values below.
  slider->SetValueWithoutNotify(0.5f);
  UiSystem::UpdateLayout();
  EXPECT_NEAR(fill->worldRect().width, 200, 1e-3);
  EXPECT_NEAR(handle->worldRect().center().x, 960, 1e-3);
  EXPECT_EQ(values.size(), 3u);
  // Whole numbers over a range.
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  // 0.34 of the range 0 to 10 is 3.4, which becomes 3.
  slider->SetNormalizedValue(0.34f);
  EXPECT_EQ(slider->value(), 3);
}

TEST_F(UiEventTest, AButtonShrinksAndDarkensWhilePressed) {
  Image* image = front->GetComponent<Image>();
  Transform& t = front->gameObject()->transform();
  app.Step(1.0f / 60);
  EventSystem::InjectPointer(PointerAction::Down, centre);
  // Feedback is eased over frames, so a third of a second of steps lets it settle to within the
  // tolerance.
  for (int i = 0; i < 20; ++i) app.Step(1.0f / 60);
  EXPECT_NEAR(t.localScale().x, front->pressedScale, 1e-3);
  EXPECT_NEAR(image->tint().r, front->pressedColor.r, 1e-3);
  // Sliding off while held lets it go back.
  EventSystem::InjectPointer(PointerAction::Move, {100, 100});
  for (int i = 0; i < 20; ++i) app.Step(1.0f / 60);
  EXPECT_NEAR(t.localScale().x, 1, 1e-3);
  // The button is still held, so coming back presses it again, and the release then counts as a
  // click despite the detour.
  EventSystem::InjectPointer(PointerAction::Move, centre);
  for (int i = 0; i < 20; ++i) app.Step(1.0f / 60);
  EventSystem::InjectPointer(PointerAction::Up, centre);
  for (int i = 0; i < 20; ++i) app.Step(1.0f / 60);
  // Exact, unlike the checks on the way: the scale must return to what it was, or small errors
  // would pile up with every press.
  EXPECT_EQ(t.localScale(), Vec3(1));
  EXPECT_EQ(clicks, (Clicks{"Front"}));
  // A disabled button shows its disabled colour.
  front->interactable = false;
  for (int i = 0; i < 20; ++i) app.Step(1.0f / 60);
  EXPECT_NEAR(image->tint().a, front->disabledColor.a, 1e-3);
}

TEST_F(UiEventTest, PressFeedbackScalesFromWhateverScaleTheButtonHas) {
  Transform& t = front->gameObject()->transform();
  t.SetLocalScale(Vec3(2, 2, 1));
  EventSystem::InjectPointer(PointerAction::Down, centre);
  for (int i = 0; i < 20; ++i) app.Step(1.0f / 60);
  // The pressed scale multiplies the button's own 2. A scale set outright would make a button
  // enlarged by its layout jump in size.
  EXPECT_NEAR(t.localScale().x, 2 * front->pressedScale, 1e-3);
  EventSystem::InjectPointer(PointerAction::Up, centre);
  for (int i = 0; i < 20; ++i) app.Step(1.0f / 60);
  EXPECT_EQ(t.localScale(), Vec3(2, 2, 1));
}

TEST_F(UiEventTest, EnterAndExitFollowThePointerUpTheHierarchy) {
  struct Hover : Component, IPointerEnterHandler, IPointerExitHandler {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnPointerEnter(PointerEventData&) override { log->push_back("enter " + name); }
    void OnPointerExit(PointerEventData&) override { log->push_back("exit " + name); }
  };
  std::vector<std::string> log;
  // Takes a Component, so the same helper serves a RectTransform and a Button; the logger goes on
  // the object either belongs to.
  auto hover = [&](Component* c, std::string name) {
    auto* h = c->gameObject()->AddComponent<Hover>();
    h->log = &log;
    h->name = std::move(name);
  };
  hover(frontGroup, "group");
  hover(front, "front");
  EventSystem::InjectPointer(PointerAction::Move, centre);
  // y is 660: above Front (to 590) and Back (to 640) but below the group's top at 740, so the
  // pointer lands on the backdrop.
  EventSystem::InjectPointer(PointerAction::Move,
                             centre + Vec2(0, 120));  // still in the group's rect, off Front
  EventSystem::InjectPointer(PointerAction::Move, {100, 100});
  // The group has no graphic, so only Front's image takes the pointer; entering Front enters its parent too.
  EXPECT_EQ(log, (std::vector<std::string>{"enter front", "enter group", "exit front", "exit group"}));
}

}  // namespace
}  // namespace wobble::ui
