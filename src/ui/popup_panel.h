#pragma once
// Base of every modal panel: the entrance (a dimmed background, a frame that drops in with a bounce,
// items that pop in one after the other, all on unscaled time) and Close.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {
class Node;
}

class PopupPanel : public engine::Component {
public:
    engine::Event<> onClose;

    // Asks for the panel's node to go (at the end of the frame), then raises onClose; handlers still see
    // the panel's fields. Once per panel: a second call before it is gone does nothing, since close
    // handlers grant rewards and enter scenes.
    void Close();
    bool closing() const { return closing_; }

    // The transforms that pop in after the frame, in order; none by default.
    virtual std::vector<engine::Node*> popupTransforms() { return {}; }

    // The entrance; the creation step plays it, and playing it again replays it.
    void PlayEntrance();

protected:
    // Panels that have a creation step of their own call this first.
    void Awake() override;

private:
    bool closing_ = false;
};
