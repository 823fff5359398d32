/*
 * Edits one line of text that is stored as UTF-8 while the caret counts code points. Focus follows
 * the EventSystem's selection: activating and deactivating a field just change the selection, and
 * OnSelect and OnDeselect switch focused_ and the text input. Typed text and erasing keys decode
 * the text, change it, encode it again and call Changed, which refreshes the label, hint and caret
 * before listeners run. While the field has focus, LateUpdate places the caret again each frame so
 * that it blinks.
 */
#include "platform/ui/text_field.hpp"

#include <cmath>

#include "platform/input/input.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/rich_text.hpp"
#include "platform/ui/ui_fields.hpp"

namespace wobble::ui {
namespace {

// Drops control characters, line breaks and tabs among them, which keeps pasted text on one line:
// "a", newline, "b" becomes "ab".
std::u32string Clean(std::string_view utf8) {
  std::u32string out;
  for (char32_t c : Utf8::Decode(utf8))
    if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) out.push_back(c);
  return out;
}

}  // namespace

void TextField::Awake() {
  Selectable::Awake();
  // Set here, so a value given before Awake has no effect.
  scaleOnPress = false;
}

void TextField::Start() {
  UpdateDisplay();
}

void TextField::SetTextWithoutNotify(std::string_view text) {
  std::u32string t = Clean(text);
  // The limit counts code points, and cutting before encoding cannot split a multi-byte character.
  // Zero or less means no limit.
  if (characterLimit > 0 && t.size() > static_cast<size_t>(characterLimit)) t.resize(characterLimit);
  text_ = Utf8::Encode(t);
  caret_ = std::min<int>(caret_, static_cast<int>(t.size()));
  // An unfocused field keeps its caret at the end; a focused one keeps its place as far as the new
  // length allows.
  if (!focused_) caret_ = static_cast<int>(t.size());
  UpdateDisplay();
}

void TextField::SetText(std::string_view text) {
  const std::string before = text_;
  SetTextWithoutNotify(text);
  // Compares the stored results, so input that cleans or shortens to the same text raises no
  // event.
  if (text_ != before) onValueChanged.Invoke(text_);
}

void TextField::SetCaretPosition(int index) {
  caret_ = std::clamp(index, 0, static_cast<int>(Utf8::Length(text_)));
  // Restarting the blink shows the caret right after it moves.
  blinkStart_ = Time::unscaledTimeAsDouble();
}

void TextField::InsertText(std::string_view utf8) {
  std::u32string t = Utf8::Decode(text_);
  std::u32string add = Clean(utf8);
  if (characterLimit > 0) {
    // With a limit of 10 and 8 characters present, 5 typed ones are cut to 2. Text already at or
    // over the limit gives 0 instead of wrapping the unsigned subtraction.
    const size_t room = t.size() < static_cast<size_t>(characterLimit) ? characterLimit - t.size() : 0;
    if (add.size() > room) add.resize(room);
  }
  if (add.empty()) return;
  caret_ = std::clamp(caret_, 0, static_cast<int>(t.size()));
  t.insert(static_cast<size_t>(caret_), add);
  caret_ += static_cast<int>(add.size());
  text_ = Utf8::Encode(t);
  Changed(true);
}

void TextField::Changed(bool notify) {
  blinkStart_ = Time::unscaledTimeAsDouble();
  // The display is updated before the event, so a listener that sets the text again has the last
  // word.
  UpdateDisplay();
  if (notify) onValueChanged.Invoke(text_);
}

bool TextField::AnyEditing() {
  SceneObject* selected = EventSystem::selected();
  const TextField* field = selected ? selected->GetComponent<TextField>() : nullptr;
  return field && field->isFocused();
}

void TextField::ActivateInputField() {
  if (!IsInteractable()) return;
  EventSystem::SetSelected(gameObject());
}

void TextField::DeactivateInputField() {
  // The test keeps this field from clearing a selection that belongs to another object.
  if (EventSystem::selected() == gameObject()) EventSystem::SetSelected(nullptr);
}

void TextField::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  // Selection comes before the caret search because OnSelect puts the caret at the end, which
  // would undo the pressed position.
  ActivateInputField();
  // The caret goes to the nearest character boundary on the pressed line.
  if (Label* label = textComponent.get()) {
    RectTransform* rt = label->rectTransform();
    const TextLayout& l = label->layout();
    if (rt && !l.caret.empty()) {
      const Vec2 local = rt->WorldToLocal(e.position);
      int best = 0;
      float bestDistance = 1e30f;
      for (size_t i = 0; i < l.caret.size(); ++i) {
        // Only the horizontal distance counts. The index of the nearest entry is used directly as
        // the caret position, and on a tie the earlier one stays.
        const float d = std::abs(l.caret[i].x - local.x);
        if (d < bestDistance) {
          bestDistance = d;
          best = static_cast<int>(i);
        }
      }
      SetCaretPosition(best);
    }
  }
}

void TextField::OnSelect() {
  // Ignoring a repeated select keeps the start and stop of text input paired.
  if (focused_) return;
  focused_ = true;
  caret_ = static_cast<int>(Utf8::Length(text_));
  blinkStart_ = Time::unscaledTimeAsDouble();
  Input::StartTextInput();  // the on-screen keyboard on phones
  UpdateDisplay();
}

void TextField::OnDeselect() {
  if (!focused_) return;
  // Cleared before the event, so listeners of onEndEdit already see the field as unfocused.
  focused_ = false;
  Input::StopTextInput();
  UpdateDisplay();
  onEndEdit.Invoke(text_);
}

void TextField::OnDisable() {
  // Gives up the selection first, so a disabled field does not go on receiving keys.
  DeactivateInputField();
  Selectable::OnDisable();
}

void TextField::OnTextInput(std::string_view utf8) {
  if (focused_ && IsInteractable()) InsertText(utf8);
}

void TextField::OnKey(UiKey key) {
  if (!focused_) return;
  std::u32string t = Utf8::Decode(text_);
  const int n = static_cast<int>(t.size());
  // The erasing cases index into t with the caret, so it must lie within the text.
  caret_ = std::clamp(caret_, 0, n);
  switch (key) {
    case UiKey::Backspace:
      if (caret_ > 0) {
        // Works on decoded text, so a character of several bytes goes in one step.
        t.erase(static_cast<size_t>(caret_ - 1), 1);
        --caret_;
        text_ = Utf8::Encode(t);
        Changed(true);
      }
      break;
    case UiKey::Delete:
      if (caret_ < n) {
        t.erase(static_cast<size_t>(caret_), 1);
        text_ = Utf8::Encode(t);
        Changed(true);
      }
      break;
    case UiKey::Left:
      // SetCaretPosition clamps, so moving beyond either end leaves the caret at that end.
      SetCaretPosition(caret_ - 1);
      break;
    case UiKey::Right:
      SetCaretPosition(caret_ + 1);
      break;
    case UiKey::Home:
      SetCaretPosition(0);
      break;
    case UiKey::End:
      SetCaretPosition(n);
      break;
    case UiKey::Submit: {
      // Copied before the field is deactivated, because listeners of onEndEdit may change text_.
      const std::string submitted = text_;
      DeactivateInputField();
      onSubmit.Invoke(submitted);
      break;
    }
    // Leaves editing but keeps what was typed.
    case UiKey::Cancel:
      DeactivateInputField();
      break;
  }
}

void TextField::UpdateDisplay() {
  if (Label* label = textComponent.get()) {
    // Typed markup must appear as plain characters.
    label->richText = false;
    label->text = text_;
  }
  if (Graphic* p = hint.get()) p->SetEnabled(text_.empty());
  PlaceCaret();
}

Image* TextField::EnsureCaret() {
  Label* label = textComponent.get();
  if (!label) return nullptr;
  Transform& parent = label->gameObject()->transform();
  // A copied field keeps the original's caret in its reference: use the one under its own label.
  if (caretImage_ && caretImage_->gameObject()->transform().parent() == &parent) return caretImage_.get();
  // Reuses a caret object already under this label before creating another.
  if (Transform* existing = parent.Find("Caret"))
    if (auto* image = existing->gameObject()->GetComponent<Image>()) return (caretImage_ = image).get();
  SceneObject* o = SceneObject::Create("Caret", &parent);
  auto* image = o->AddComponent<Image>();
  // Keeps the caret from catching presses meant for the field.
  image->raycastTarget = false;
  caretImage_ = image;
  return image;
}

void TextField::PlaceCaret() {
  Label* label = textComponent.get();
  // A field that has never had focus gets no caret object; one that already has a caret goes on so
  // that it can be hidden.
  Image* caret = focused_ || caretImage_ ? EnsureCaret() : nullptr;
  if (!caret) return;
  if (!focused_ || !label) {
    caret->SetEnabled(false);
    return;
  }
  // A rate of 2 gives a period of 0.5 s with the caret lit for the first 0.25 s. A rate of zero or
  // less keeps it lit.
  const double period = caretBlinkRate > 0 ? 1.0 / caretBlinkRate : 0;
  const bool on = period <= 0 || std::fmod(Time::unscaledTimeAsDouble() - blinkStart_, period) < period * 0.5;
  caret->SetEnabled(on);
  caret->color = caretColor;
  const TextLayout& l = label->layout();
  const int index = std::clamp(caret_, 0, static_cast<int>(l.caret.size()) - 1);
  if (index < 0 || l.lines.empty()) return;
  const TextLine& line = l.lines[std::clamp(l.caretLine[index], 0, static_cast<int>(l.lines.size()) - 1)];
  RectTransform* rt = caret->rectTransform();
  RectTransform* labelRect = label->rectTransform();
  rt->anchorMin = rt->anchorMax = labelRect->pivot;  // the label's own origin
  // The bottom-centre pivot puts the caret's middle on the character boundary.
  rt->pivot = Vec2(0.5f, 0);
  // descent is negative below the baseline: an ascent of 20 and a descent of -5 make a caret 25
  // high whose foot is 5 under the baseline.
  rt->sizeDelta = Vec2(caretWidth, line.ascent - line.descent);
  rt->SetAnchoredPosition(Vec2(l.caret[index].x, line.baseline + line.descent));
}

void TextField::LateUpdate() {
  if (focused_) PlaceCaret();
}

// Text set through this field is cleaned and cut to the current limit, and raises no event.
WOBBLE_REGISTER_COMPONENT(TextField, WOBBLE_FIELD(interactable), WOBBLE_FIELD(targetGraphic),
                          WOBBLE_FIELD(textComponent), WOBBLE_FIELD(hint), WOBBLE_FIELD(characterLimit),
                          WOBBLE_FIELD(caretColor), WOBBLE_FIELD(caretWidth), WOBBLE_FIELD(caretBlinkRate),
                          SetterField<std::string>("text", &TextField::SetTextWithoutNotify));

}  // namespace wobble::ui
