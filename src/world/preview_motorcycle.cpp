#include "world/preview_motorcycle.h"

#include <vector>

#include "data/tables/motorcycle_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "ui/zp_utils.h"

PreviewMotorcycle* PreviewMotorcycle::Create(MotorcycleTemplate* row, engine::Node* parent) {
    if (!row) {
        LOG_ERROR("preview") << "no vehicle row; no preview";
        return nullptr;
    }
    engine::Node* instance = ZPUtils::Instantiate(row->modelPath, parent);
    if (!instance) {
        LOG_ERROR("preview") << "vehicle row '" << row->key << "': model '" << row->modelPath
                             << "' is not packaged; no preview";
        return nullptr;
    }
    return instance->AddComponent<PreviewMotorcycle>();
}

void PreviewMotorcycle::Awake() {
    // At once rather than at the end of the frame: a fixed step in between would move the copy.
    std::vector<engine::Collider*> colliders;
    node()->GetComponentsInChildren<engine::Collider>(colliders, true);
    for (engine::Collider* c : colliders)
        engine().DestroyImmediate(c);
    // Wheel colliders are no colliders to the engine, but they would still push on the body and cast.
    std::vector<engine::WheelCollider*> wheels;
    node()->GetComponentsInChildren<engine::WheelCollider>(wheels, true);
    for (engine::WheelCollider* w : wheels)
        engine().DestroyImmediate(w);
    if (auto* body = GetComponent<engine::Rigidbody>()) engine().DestroyImmediate(body);
}
