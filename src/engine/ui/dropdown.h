#pragma once
// A choice among text options: a click opens a list below it (over everything, with a blocker behind
// that closes it on a tap elsewhere), a click on an option picks it and closes the list.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/selectable.h"

namespace engine {

class Node;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    std::vector<std::string> options;
    // Layout field: the node path of the caption text, resolved when the dropdown wakes.
    std::string captionTextPath;

    int value() const { return value_; }
    // Clamped to the options; raises onValueChanged when it changed.
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    void AddOptions(const std::vector<std::string>& more);
    void ClearOptions();
    // The caption shows the chosen option's text.
    void RefreshShownValue();
    Text* captionText() const { return caption_.get(); }
    void SetCaptionText(Text* text);
    Event<int> onValueChanged;

    void Show();
    void Hide();
    bool isExpanded() const { return list_.get() != nullptr; }
    // The list's option nodes while it is open, in option order.
    Node* listNode() const { return list_.get(); }

    void OnPointerClick(PointerEventData& data) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    friend class DropdownItem;
    void Set(int value, bool notify);
    void Pick(int index);

    int value_ = 0;
    Weak<Text> caption_;
    Weak<Node> list_, blocker_;
};

}  // namespace engine
