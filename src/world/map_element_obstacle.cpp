/*
 * An obstacle turns from a still prop into a solid, movable body when woken, and keeps its own,
 * later removal position.
 */
#include "world/map_element_obstacle.h"

#include <vector>

#include "engine/core/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

void MapElementObstacle::Serialize(const Json& entry) {
    MapElement::Serialize(entry);
    // Read after the base call, so it counts from the position that call leaves: z 40 gives 190.
    mRefz = transform().localPosition().z + kRefzAhead;
}

void MapElementObstacle::Enter() {
    MapElement::Enter();
    std::vector<engine::Rigidbody*> bodies;
    node()->GetComponentsInChildren(bodies);
    for (engine::Rigidbody* body : bodies)
        body->SetKinematic(false);
    std::vector<engine::Collider*> colliders;
    node()->GetComponentsInChildren(colliders);
    for (engine::Collider* collider : colliders)
        collider->SetTrigger(false);
}
