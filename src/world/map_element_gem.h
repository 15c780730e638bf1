#pragma once
// A gem the player's racer picks up; it floats at its own height, spinning and bobbing once woken.
// Rivals drive through it.
#include "engine/core/event.h"
#include "engine/core/process_reset.h"
#include "engine/physics/physics_types.h"
#include "world/map_element.h"

class MapElementGem : public MapElement, public engine::CollisionListener {
public:
    static constexpr int kLayer = 12;
    static constexpr const char* kEffectName = "Explode";
    static constexpr const char* kSoundKey = "1010";

    // One for all gems: the player's racer took one.
    static inline engine::ProcessEvent<> onHostGetted;

    MapElementType type() const override { return MapElementType::Gem; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Treasure/"; }
    void Enter() override;
    void Serialize(const Json& entry) override;
    OrderedJson ToJson() const override;
    std::string TemplateFault() const override;

    void OnTriggerEnter(engine::Collider* other) override;
};
