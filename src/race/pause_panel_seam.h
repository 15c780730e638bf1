#pragma once
// Where the race opens its pause panel. Until the panel exists, the stand-in closes at once.
#include <functional>

#include "engine/core/log.h"

namespace engine {
class Node;
}

struct PausePanelSeam {
    static void Create(engine::Node* parent, std::function<void()> onClose, std::function<void()> onMainMenu) {
        (void)parent, (void)onMainMenu;
        LOG_INFO("race") << "PausePanel stand-in: closed at once";
        if (onClose) onClose();
    }
};
