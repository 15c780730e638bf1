#pragma once
// The base of the cross-promotion views. Views tell the manager what the player saw and did through
// these static events; the manager turns them into reports, a click's action and the full-screen
// switch of the game's sound and banner.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

class MoreGameGroup;

class MoreGameView : public engine::Component {
public:
    static inline engine::Event<MoreGameGroup*> onClick;
    static inline engine::Event<MoreGameGroup*, const std::string&> onFeedback;
    static inline engine::Event<MoreGameGroup*> onDisplay;
    static inline engine::Event<MoreGameGroup*> onClosed;

    static void ResetForTests() {
        onClick.Clear();
        onFeedback.Clear();
        onDisplay.Clear();
        onClosed.Clear();
    }
};
