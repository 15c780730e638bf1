#pragma once
// A vehicle model shown in the garage: a copy with nothing of its physics left (colliders, wheel
// colliders and the body), so it neither collides nor falls nor rolls.
#include "engine/core/component.h"

namespace engine {
class Node;
}
struct MotorcycleTemplate;

class PreviewMotorcycle : public engine::Component {
public:
    // The row's model under the parent with a PreviewMotorcycle; none (logged) when it is not packaged.
    static PreviewMotorcycle* Create(MotorcycleTemplate* row, engine::Node* parent);

protected:
    void Awake() override;
};
