#include "features/challenge_levels_info.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

engine::Node* ChallengeLevelsInfo::Create(engine::Node* parent) {
    if (!parent) return nullptr;
    LOG_INFO("features") << "ChallengeLevelsInfo: stand-in, the challenge strip is not built yet";
    return parent->engine().CreateNode("ChallengeLevelsInfo", parent);
}
