/*
 * Waking the platform puts a Rocket on its direct child "weaponRocket", reusing one already there;
 * without that child the reference is cleared.
 */
#include "world/map_element_jumping_platform.h"

#include "engine/core/node.h"
#include "world/rocket.h"

void MapElementJumpingPlatform::Enter() {
    MapElement::Enter();
    engine::Node* mount = node()->Find("weaponRocket");
    if (!mount) {
        rocket.reset();
        return;
    }
    Rocket* existing = mount->GetComponent<Rocket>();
    rocket = existing ? existing : mount->AddComponent<Rocket>();
}
