#pragma once
// The nine-level strip of the running challenge: levels done, the current one highlighted and pulsing,
// the run's reward icon. The level info bar makes it once in challenge mode and keeps nothing of it.
#include "engine/core/component.h"
#include "ui/panel_factory.h"

namespace engine {
class Node;
}

class ChallengeLevelsInfo : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/ChallengeLevelsInfo";

    static ChallengeLevelsInfo* Create(engine::Node* parent) { return factory(parent); }
    // Marks the current level's dot as the place of death; the stand-in strip has no dots.
    void MarkDeath() {}

private:
    static ChallengeLevelsInfo* Build(engine::Node* parent);

public:
    static inline PanelFactory<ChallengeLevelsInfo*(engine::Node*)> factory{&Build};
};
