#pragma once
// Effects by name for the world code: "Effect/<name>/<name>" instantiated under a parent. A stand-in for
// GameManager::PlayEffect until the game services land, named so that the switch is one line per caller.
#include <string_view>

namespace engine {
class Node;
}

class WorldEffects {
public:
    // The new instance, or none (logged) when the effect is not packaged or there is no engine.
    static engine::Node* PlayEffect(std::string_view name, engine::Node* parent);
};
