#pragma once
// Routes pointer and touch to the topmost UI element under it (the last drawn, on the highest canvas),
// as handler calls on that element's components: press, release, click, enter, exit, begin drag, drag,
// end drag, scroll. Canvas groups that do not block raycasts let pointers through to what lies below.
// The mouse and SDL touch fingers come through the event pump; tests inject pointers directly.
// Positions are screen pixels, origin bottom-left.
#include <string_view>

#include "platform/math/math.hpp"
#include "platform/runtime/object.hpp"

namespace wobble {
class SceneObject;
}

namespace wobble::ui {

enum class PointerAction { Down, Move, Up };

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0};
  Vec2 delta{0};  // since the previous event of this pointer
  Vec2 pressPosition{0};
  Vec2 scrollDelta{0};
  Ref<SceneObject> pointerEnter;     // the element under the pointer
  Ref<SceneObject> rawPointerPress;  // what the press hit
  Ref<SceneObject> pointerPress;     // what took the press; a click goes there
  Ref<SceneObject> pointerDrag;      // what takes drag events
  bool pressed = false;
  bool eligibleForClick = false;
  bool dragging = false;
  // A handler of the potential drag may clear this to drag from the first move (sliders do).
  bool useDragThreshold = true;
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};
struct ISelectHandler {
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
struct IDeselectHandler {
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

enum class UiKey { Backspace, Delete, Left, Right, Home, End, Submit, Cancel };

// Typed text and editing keys go to the selected element.
struct ITextInputHandler {
  virtual ~ITextInputHandler() = default;
  virtual void OnTextInput(std::string_view utf8) = 0;
  virtual void OnKey(UiKey key) = 0;
};

class EventSystem {
 public:
  static constexpr int kMousePointer = 0;

  static void InjectPointer(PointerAction action, Vec2 position, int pointerId = kMousePointer);
  static void InjectScroll(Vec2 position, Vec2 delta);
  static void InjectText(std::string_view utf8);
  static void InjectKey(UiKey key);

  // The topmost element under the point that takes pointers, or null.
  static SceneObject* Raycast(Vec2 position);
  static bool IsPointerOverUi(Vec2 position) { return Raycast(position) != nullptr; }
  // True while that pointer is over an element (or pressed on one).
  static bool IsPointerOverUi(int pointerId = kMousePointer);
  static const PointerEventData* Pointer(int pointerId);

  static SceneObject* selected();
  // Deselects the old selection and selects the new one (null clears it).
  static void SetSelected(SceneObject* object);

  // Screen pixels a press must move before it becomes a drag.
  static float dragThreshold();
  static void SetDragThreshold(float pixels);

  // Subscribes to the SDL event pump once.
  static void EnsureListening();
  // Forgets pointers and the selection.
  static void Reset();
};

}  // namespace wobble::ui
