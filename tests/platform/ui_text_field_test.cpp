// The player-name text field: editing only while focused, a limit counted in characters, markup kept
// exactly as typed, typed text from SDL's text input through the event pump, and the end of editing.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/input/event_pump.hpp"
#include "platform/scene/objects.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rich_text.hpp"
#include "platform/ui/text_field.hpp"
#include "ui_fixture.hpp"

namespace wobble::ui {
namespace {

// Exercises one field from focus to the end of editing. SetUp builds a box holding a text label
// and a hint, ties both to the field and records its three events in vectors, so a test can check
// how often an event fired as well as what it carried. Focus taps the box, and that has to come
// before typing, because text sent to an unfocused field is dropped. Text and keys go in either
// straight through EventSystem or as SDL events through the pump.
class UiTextFieldTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Canvas* canvas = MakeCanvas();
    RectTransform* box = Element(canvas, "NameField", {0, 0}, {500, 90});
    AddImage(box);
    field = box->gameObject()->AddComponent<TextField>();
    RectTransform* textRect = EnsureRectTransform(*SceneObject::Create("Text", &box->transform()));
    textRect->SetInsets(20, 10, 20, 10);
    label = textRect->gameObject()->AddComponent<Label>();
    label->fontSize = 40;
    RectTransform* hintRect = EnsureRectTransform(*SceneObject::Create("Hint", &box->transform()));
    hintRect->SetInsets(20, 10, 20, 10);
    hint = hintRect->gameObject()->AddComponent<Label>();
    hint->text = "Your name";
    field->textComponent = label;
    field->hint = hint;
    // The limit tests and the markup test count on exactly twelve.
    field->characterLimit = 12;
    field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
    field->onSubmit.AddListener([this](const std::string& s) { submitted.push_back(s); });
    field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
    app.Step(1.0f / 60);
  }
  void Focus() {
    // The field's {0, 0} lies at (960, 540) in pointer coordinates. Both Down and Up are sent, so
    // this is a whole tap.
    EventSystem::InjectPointer(PointerAction::Down, {960, 540});
    EventSystem::InjectPointer(PointerAction::Up, {960, 540});
  }
  static void TypeThroughSdl(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The last byte of SDL's fixed buffer is kept for the terminator. Longer text would be cut
    // there, perhaps in the middle of a character, so pass short pieces.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    EventPump::Dispatch(e);
  }
  static void KeyThroughSdl(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    EventPump::Dispatch(e);
  }

  TextField* field = nullptr;
  Label* label = nullptr;
  Label* hint = nullptr;
  std::vector<std::string> ended, submitted, changes;
};

TEST_F(UiTextFieldTest, TypingNeedsFocus) {
  EventSystem::InjectText("Bob");
  EXPECT_EQ(field->text(), "");
  Focus();
  EXPECT_TRUE(field->isFocused());
  EventSystem::InjectText("Bob");
  EXPECT_EQ(field->text(), "Bob");
  // The label follows the text at once, with no frame stepped in between.
  EXPECT_EQ(label->text, "Bob");
}

TEST_F(UiTextFieldTest, TypedTextArrivesThroughTheEventPump) {
  Focus();
  TypeThroughSdl("Zo");
  TypeThroughSdl("\xC3\xAB");  // ë
  EXPECT_EQ(field->text(), "Zo\xC3\xAB");
  // Takes away the whole ë, two bytes in UTF-8, not just its last byte.
  KeyThroughSdl(SDLK_BACKSPACE);
  EXPECT_EQ(field->text(), "Zo");
  // Moves the caret between Z and o, so the e goes in the middle. Home then puts it before Z,
  // which Delete removes.
  KeyThroughSdl(SDLK_LEFT);
  TypeThroughSdl("e");
  EXPECT_EQ(field->text(), "Zeo");
  KeyThroughSdl(SDLK_HOME);
  KeyThroughSdl(SDLK_DELETE);
  EXPECT_EQ(field->text(), "eo");
  KeyThroughSdl(SDLK_RETURN);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(submitted, (std::vector<std::string>{"eo"}));
  // Return raises both events: the text is submitted and the edit ends. A press elsewhere raises
  // only the second.
  EXPECT_EQ(ended, (std::vector<std::string>{"eo"}));
  TypeThroughSdl("x");  // no longer editing
  EXPECT_EQ(field->text(), "eo");
}

// The pieces in typed are sent one after another, so a row can cross the limit in a single paste
// or bit by bit. The name becomes part of the test's name, so it must be unique and use only
// letters, digits and underscores.
struct LimitCase {
  const char* name;
  std::vector<std::string> typed;
  std::string expected;
};

class UiTextFieldLimit : public UiTextFieldTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(UiTextFieldLimit, KeepsAtMostTwelveCharacters) {
  Focus();
  for (const auto& t : GetParam().typed) EventSystem::InjectText(t);
  EXPECT_EQ(field->text(), GetParam().expected);
  EXPECT_LE(Utf8::Length(field->text()), 12u);
}

// Text over the limit is cut, not refused: sixteen letters keep the first twelve, and after 10 + 2
// letters M and N are dropped. The row of é sends 13 characters in 26 bytes and keeps 12 in 24,
// which a byte limit would have cut to six.
INSTANTIATE_TEST_SUITE_P(
    UiTable, UiTextFieldLimit,
    ::testing::Values(LimitCase{"short", {"Ali"}, "Ali"},
                      LimitCase{"exactly_twelve", {"ABCDEFGHIJKL"}, "ABCDEFGHIJKL"},
                      LimitCase{"one_paste_too_long", {"ABCDEFGHIJKLMNOP"}, "ABCDEFGHIJKL"},
                      LimitCase{"typing_past_the_end", {"ABCDEFGHIJ", "KL", "M", "N"}, "ABCDEFGHIJKL"},
                      LimitCase{"counts_characters_not_bytes",
                                {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                                 "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
                                "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
                                "\xA9\xC3\xA9\xC3\xA9"},
                      LimitCase{"control_characters_dropped", {"a\nb\tc\rd"}, "abcd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTextFieldTest, MarkupIsShownAsTypedAndNeverRead) {
  Focus();
  // The tag has 9 characters and Bob 3, which just fits the limit of twelve, so nothing is cut
  // here.
  EventSystem::InjectText("<size=99>Bob");
  ASSERT_EQ(field->text(), "<size=99>Bob");
  EXPECT_FALSE(label->richText);
  EXPECT_EQ(label->text, "<size=99>Bob");
  const auto& items = label->items();
  ASSERT_EQ(items.size(), 12u);
  std::string shown;
  for (const auto& item : items) {
    EXPECT_EQ(item.kind, TextItemKind::Glyph);
    // 40 is the label's own size from SetUp; had the tag been read, this would be 99.
    EXPECT_EQ(item.size, 40);
    Utf8::Append(shown, item.codepoint);
  }
  EXPECT_EQ(shown, "<size=99>Bob");
  // A sprite tag stays text too.
  field->SetText("<sprite=\"CountryIcons\" index=1>");
  // SetText obeys the same limit as typing: the first twelve characters end after Cou.
  EXPECT_EQ(field->text(), "<sprite=\"Cou");
  EXPECT_TRUE(label->layout().sprites.empty());
}

TEST_F(UiTextFieldTest, APressElsewhereEndsEditingOnce) {
  Focus();
  EventSystem::InjectText("Kim");
  // The box covers 710 to 1210 across and 495 to 585 up, so (100, 100) is well outside it.
  EventSystem::InjectPointer(PointerAction::Down, {100, 100});
  EventSystem::InjectPointer(PointerAction::Up, {100, 100});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Kim"}));
  EXPECT_TRUE(submitted.empty());
  // The edit is already over, so another press outside must not report its end again.
  EventSystem::InjectPointer(PointerAction::Down, {100, 100});
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(UiTextFieldTest, TheHintShowsOnlyWhileEmpty) {
  EXPECT_TRUE(hint->enabled());
  field->SetText("Mo");
  EXPECT_FALSE(hint->enabled());
  field->SetText("");
  EXPECT_TRUE(hint->enabled());
  // Setting the text from code raises onValueChanged too, also when it becomes empty.
  EXPECT_EQ(changes, (std::vector<std::string>{"Mo", ""}));
}

TEST_F(UiTextFieldTest, TheCaretBlinksAtTheInsertionPoint) {
  Focus();
  EventSystem::InjectText("ab");
  app.Step(1.0f / 60);
  // The caret is an object named Caret under the label, and is looked up by that name.
  SceneObject* caret = label->gameObject()->transform().Find("Caret")->gameObject();
  auto* image = caret->GetComponent<Image>();
  EXPECT_TRUE(image->enabled());
  // At the end of the text, on the label's line.
  const TextLayout& l = label->layout();
  auto* rt = caret->GetComponent<RectTransform>();
  // The layout gives its caret stops in the label's own space, so the world position is brought
  // into that space before comparing.
  const Vec2 caretLocal = label->rectTransform()->WorldToLocal(rt->worldRect().center());
  // A text of n characters has n + 1 stops; for "ab", stop 2 is the one after b.
  EXPECT_NEAR(caretLocal.x, l.caret[2].x, 0.5f);
  // Half a blink later it is off, and a keystroke shows it again at once.
  for (int i = 0; i < 40; ++i) app.Step(1.0f / 60);
  // Forty frames make about 0.67 s, which falls in the dark part of the blink.
  EXPECT_FALSE(image->enabled());
  EventSystem::InjectKey(UiKey::Left);
  app.Step(1.0f / 60);
  EXPECT_TRUE(image->enabled());
  EXPECT_EQ(field->caretPosition(), 1);
  // Editing over: no caret.
  field->DeactivateInputField();
  app.Step(1.0f / 60);
  EXPECT_FALSE(image->enabled());
}

TEST_F(UiTextFieldTest, ACopyEditsAndShowsItsOwnText) {
  Focus();
  EventSystem::InjectText("One");
  app.Step(1.0f / 60);  // the original's caret exists now
  field->DeactivateInputField();
  SceneObject* copy = Instantiate(*field->gameObject(), field->gameObject()->transform().parent());
  auto* other = copy->GetComponent<TextField>();
  // The copied field must point at the label inside the copy; sharing the original's label would
  // make both show the same text.
  ASSERT_NE(other->textComponent.get(), field->textComponent.get());
  copy->GetComponent<RectTransform>()->SetAnchoredPosition({0, 300});
  app.Step(1.0f / 60);
  // The copy was moved up by 300, so its centre is at 540 + 300 = 840.
  EventSystem::InjectPointer(PointerAction::Down, {960, 840});
  EventSystem::InjectPointer(PointerAction::Up, {960, 840});
  ASSERT_TRUE(other->isFocused());
  EventSystem::InjectKey(UiKey::End);  // the tap put the caret mid-word, where it landed
  EventSystem::InjectText("!");
  app.Step(1.0f / 60);
  EXPECT_EQ(other->text(), "One!");
  EXPECT_EQ(other->textComponent->text, "One!");
  EXPECT_EQ(field->text(), "One");
  // Its caret blinks under its own label; the original's stays hidden.
  Transform* ownCaret = other->textComponent->gameObject()->transform().Find("Caret");
  ASSERT_NE(ownCaret, nullptr);
  EXPECT_TRUE(ownCaret->gameObject()->GetComponent<Image>()->enabled());
  EXPECT_FALSE(
      label->gameObject()->transform().Find("Caret")->gameObject()->GetComponent<Image>()->enabled());
}

TEST_F(UiTextFieldTest, ANonInteractableFieldCannotBeFocused) {
  field->interactable = false;
  Focus();
  EXPECT_FALSE(field->isFocused());
  EventSystem::InjectText("x");
  EXPECT_EQ(field->text(), "");
}

}  // namespace
}  // namespace wobble::ui
