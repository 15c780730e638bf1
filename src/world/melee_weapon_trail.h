#pragma once
// The ribbon behind a swinging melee weapon, kept in the rider's own space. For now it holds what the
// rider switches for each stroke and the blade's base and tip; the ribbon itself is not drawn yet.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Node;
}

class MeleeWeaponTrail : public engine::Component {
public:
    void Emit(bool emit) { _emit = emit; }
    void Use(bool use) { _use = use; }
    // Seconds of emission from now; 0 emits without limit.
    void emitTime(float seconds) { _emitTime = seconds; }

    bool _emit = true;
    bool _use = true;
    float _emitTime = 0.f;
    float _lifeTime = 1.f;
    engine::Weak<engine::Node> _base;
    engine::Weak<engine::Node> _tip;
    // The node whose local space holds the ribbon; the rider sets it to itself.
    engine::Node* root = nullptr;
    // Names of the base and tip nodes below the trail, as the model gives them; found once it is built.
    std::string baseName;
    std::string tipName;

protected:
    void Awake() override;
};
