#pragma once
// A single-line text box: a press focuses it, typed text goes in at the caret up to the character limit
// (counted in characters, not bytes), Backspace and Delete remove, Return or a press elsewhere ends the
// edit. Line breaks and control characters never get in.
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/selectable.h"

namespace engine {

class Graphic;
class Text;

class InputField : public Selectable, public IPointerDownHandler, public IDeselectHandler {
public:
    // 0: no limit.
    int characterLimit = 0;
    // Layout fields: node paths of the text that shows the content and of the placeholder.
    std::string textComponentPath, placeholderPath;

    const std::string& text() const { return text_; }
    // Cleaned and cut to the limit; raises onValueChanged when it changed.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    Text* textComponent() const { return textComponent_.get(); }
    void SetTextComponent(Text* text);
    void SetPlaceholder(Graphic* placeholder);

    bool isFocused() const { return focused_; }
    // In characters from the start.
    int caretPosition() const { return caret_; }
    void ActivateInputField();
    void DeactivateInputField();
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    void OnPointerDown(PointerEventData& data) override;
    void OnDeselect() override;

protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    void Set(std::u32string chars, bool notify);
    void Refresh();

    std::string text_;
    int caret_ = 0;
    bool focused_ = false;
    Weak<Text> textComponent_;
    Weak<Graphic> placeholder_;
};

}  // namespace engine
