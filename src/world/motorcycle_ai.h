#pragma once
// A rival racer (group 1), made on the map's start grid from a row of the level's rivals.
#include "data/tables/ai_template.h"
#include "engine/core/object.h"
#include "world/motorcycle.h"

class GameWorldMap;

class MotorcycleAI : public Motorcycle {
public:
    // A random vehicle of the row at its level, placed where the model puts it; none (logged) when
    // the row names no vehicle or its model is not packaged.
    static MotorcycleAI* Create(GameWorldMap* map, AITemplate* row);

    void Init(GameWorldMap* map) override;
    void InitAI(AITemplate* row);

    // The player's racer, set by the map (none until it registers).
    engine::Weak<Motorcycle> host;
    AITemplate* aiTemplate = nullptr;
};
