#include "world/melee_weapon_trail.h"

#include "engine/core/log.h"
#include "engine/core/node.h"

void MeleeWeaponTrail::Awake() {
    for (auto [name, field] : {std::pair{&baseName, &_base}, std::pair{&tipName, &_tip}}) {
        if (name->empty()) continue;
        engine::Node* found = node()->FindDeep(*name);
        if (!found)
            LOG_ERROR("world") << "trail '" << node()->name() << "': no node '" << *name << "' below it";
        *field = found;
    }
}
