#include "world/motorcycle_ai.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"

MotorcycleAI* MotorcycleAI::Create(GameWorldMap* map, AITemplate* row) {
    if (!row) return nullptr;
    MotorcycleTemplate* const* vehicle = engine::GlobalRandom().Pick(row->motorList);
    if (!vehicle || !*vehicle) {
        LOG_ERROR("world") << "rival " << row->key << ": no vehicle to ride";
        return nullptr;
    }
    MotorcycleAI* racer = Motorcycle::Create<MotorcycleAI>(*vehicle, row->motorLevel, map);
    if (racer) racer->InitAI(row);
    return racer;
}

void MotorcycleAI::Init(GameWorldMap* map) {
    Motorcycle::Init(map);
    groupID = 1;
    targetX = transform().position().x;
}

void MotorcycleAI::InitAI(AITemplate* row) {
    aiTemplate = row;
}
