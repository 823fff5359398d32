#pragma once
// A single-line text field (the player's name): tap to edit, typed text from SDL's text input (or
// InsertText), a blinking caret, a character limit in code points. The text is shown exactly as typed:
// its label never reads markup.
#include <string>
#include <string_view>

#include "platform/scene/component.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_event.hpp"

namespace wobble::ui {

class Label;
class Image;

class TextField : public Selectable,
                  public ISelectHandler,
                  public IDeselectHandler,
                  public ITextInputHandler {
 public:
  Ref<Label> textComponent;  // shows the text (rich text switched off)
  Ref<Graphic> hint;         // shown while the text is empty
  int characterLimit = 0;    // code points; 0 is no limit
  Color caretColor{0.2f, 0.2f, 0.25f, 1};
  float caretWidth = 3;
  float caretBlinkRate = 0.85f;  // blinks per second
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;  // editing ended (submit, cancel, a press elsewhere)
  UiEvent<const std::string&> onSubmit;   // Enter

  const std::string& text() const { return text_; }
  // Control characters are dropped and the text cut to the limit.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  bool isFocused() const { return focused_; }
  // True while the selected element is a field being edited (it takes the keys then).
  static bool AnyEditing();
  void ActivateInputField();
  void DeactivateInputField();
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int index);
  // Inserts at the caret (as typing does), keeping the limit.
  void InsertText(std::string_view utf8);

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void LateUpdate() override;

  void OnPointerDown(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnTextInput(std::string_view utf8) override;
  void OnKey(UiKey key) override;

 private:
  void Changed(bool notify);
  void UpdateDisplay();
  void PlaceCaret();
  Image* EnsureCaret();

  std::string text_;
  int caret_ = 0;  // code points before the caret
  bool focused_ = false;
  double blinkStart_ = 0;
  Ref<Image> caretImage_;
};

}  // namespace wobble::ui
