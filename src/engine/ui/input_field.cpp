/*
 * Edits a line of text as code points and stores it as UTF-8. Typed input, SetText and the initial
 * text all pass through Set, which cleans, cuts, stores and shows them. Focus is tied to the event
 * system's selection and to the input's text mode. Update edits only while focused, and losing the
 * selection, being disabled or pressing Return or Escape ends the edit with onEndEdit.
 */
#include "engine/ui/input_field.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace engine {

namespace {
std::u32string Clean(std::u32string chars) {
    std::erase_if(chars, [](char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); });
    return chars;
}
}  // namespace

void InputField::Awake() {
    if (Node* n = FindField(textComponentPath, "textComponent"))
        textComponent_ = Weak<Text>(n->GetComponent<Text>());
    if (Node* n = FindField(placeholderPath, "placeholder"))
        placeholder_ = Weak<Graphic>(n->GetComponent<Graphic>());
    // After the lookups, so that the text component and placeholder found above show the initial
    // text.
    Set(utf8::Decode(text_), false);
}

void InputField::OnDisable() {
    if (focused_) DeactivateInputField();
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = Weak<Text>(text);
    Refresh();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = Weak<Graphic>(placeholder);
    Refresh();
}

void InputField::SetText(std::string_view text) {
    Set(utf8::Decode(text), true);
}
void InputField::SetTextWithoutNotify(std::string_view text) {
    Set(utf8::Decode(text), false);
}

void InputField::Set(std::u32string chars, bool notify) {
    // Cleaning comes before cutting, so dropped characters do not use up the limit: with a limit
    // of 3, "a\nbcd" becomes "abc".
    chars = Clean(std::move(chars));
    if (characterLimit > 0 && chars.size() > size_t(characterLimit)) chars.resize(size_t(characterLimit));
    std::string next = utf8::Encode(chars);
    bool changed = next != text_;
    text_ = std::move(next);
    caret_ = std::clamp(caret_, 0, int(chars.size()));
    Refresh();
    // Raised last, so a handler finds the text, caret and display already updated.
    if (changed && notify) onValueChanged.Raise(text_);
}

void InputField::Refresh() {
    if (Text* t = textComponent_.get()) t->SetText(text_);
    if (Graphic* p = placeholder_.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    caret_ = int(utf8::Length(text_));
    if (UiSystem* ui = UiSystem::Of(engine())) {
        ui->eventSystem().SetSelected(node());
        ui->input().SetTextInputActive(true);
    }
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the selection is, so that a deselect coming back through OnDeselect stops at
    // the check above and onEndEdit is raised once.
    focused_ = false;
    if (UiSystem* ui = UiSystem::Of(engine())) {
        ui->input().SetTextInputActive(false);
        // Another object may already hold the selection; then it is left alone.
        if (ui->eventSystem().currentSelected() == node()) ui->eventSystem().SetSelected(nullptr);
    }
    onEndEdit.Raise(text_);
}

void InputField::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::Update() {
    if (!focused_) return;
    UiSystem* ui = UiSystem::Of(engine());
    if (!ui) return;
    const Input& in = ui->input();
    std::u32string chars = utf8::Decode(text_);
    int caret = std::clamp(caret_, 0, int(chars.size()));
    bool edited = false;
    if (in.GetKeyDown(Key::Backspace) && caret > 0) {
        chars.erase(size_t(caret - 1), 1);
        --caret;
        edited = true;
    }
    if (in.GetKeyDown(Key::Delete) && caret < int(chars.size())) {
        chars.erase(size_t(caret), 1);
        edited = true;
    }
    if (in.GetKeyDown(Key::Left)) caret = std::max(0, caret - 1);
    if (in.GetKeyDown(Key::Right)) caret = std::min(int(chars.size()), caret + 1);
    if (in.GetKeyDown(Key::Home)) caret = 0;
    if (in.GetKeyDown(Key::End)) caret = int(chars.size());
    std::u32string typed = Clean(utf8::Decode(in.inputString()));
    if (!typed.empty()) {
        // What does not fit the limit is dropped, not wrapped around.
        size_t room =
            characterLimit > 0 ? size_t(std::max(0, characterLimit - int(chars.size()))) : typed.size();
        // With the text "abcd", a limit of 5 and the caret at 2, typing "xy" has room for 1
        // character: "abxcd", caret 3.
        typed.resize(std::min(room, typed.size()));
        chars.insert(size_t(caret), typed);
        caret += int(typed.size());
        edited = edited || !typed.empty();
    }
    // Stored before Set, which clamps it and raises the event, so handlers read the new caret.
    caret_ = caret;
    if (edited) Set(std::move(chars), true);
    // Comes last, so text typed in the same frame is part of what onEndEdit reports; Escape keeps
    // the edit too.
    if (in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Escape)) DeactivateInputField();
}

}  // namespace engine
