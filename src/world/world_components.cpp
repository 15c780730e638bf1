#include "world/world_components.h"

#include "engine/prefab/component_registry.h"
#include "engine/resources/resources.h"
#include "world/editor_scene.h"
#include "world/game_world_map.h"
#include "world/map_element_accelerator.h"
#include "world/map_element_air_block.h"
#include "world/map_element_animated.h"
#include "world/map_element_gem.h"
#include "world/map_element_jumping_platform.h"
#include "world/map_element_obstacle.h"
#include "world/map_element_slow_zone.h"
#include "world/map_element_terminal.h"
#include "world/map_element_vehicle.h"
#include "world/map_element_walker.h"
#include "world/melee_weapon_trail.h"
#include "world/particle_system_target.h"

void RegisterWorldComponents(engine::Resources& resources) {
    engine::ComponentRegistry& registry = resources.components();
    registry.Register<GameWorldMap>("GameWorldMap", [](GameWorldMap& m, engine::FieldReader& r) {
        r.Read("ActivateRange", m.ActivateRange);
        r.Read("DestroyRange", m.DestroyRange);
        r.Read("aiGenerateWidthSegments", m.aiGenerateWidthSegments);
        r.Read("aiGenerateWidth", m.aiGenerateWidth);
        r.Read("aiGenerateGridHeight", m.aiGenerateGridHeight);
        r.Read("aiGenerateOffsetZ", m.aiGenerateOffsetZ);
        r.Read("cycleMapViewDistance", m.cycleMapViewDistance);
    });
    registry.Register<EditorScene>("EditorScene");
    registry.Register<MapElementAccelerator>("MapElementAccelerator");
    registry.Register<MapElementJumpingPlatform>("MapElementJumpingPlatform");
    registry.Register<MapElementTerminal>(
        "MapElementTerminal",
        [](MapElementTerminal& e, engine::FieldReader& r) { r.Read("needLocalize", e.needLocalize); });
    registry.Register<MapElementVehicle>(
        "MapElementVehicle",
        [](MapElementVehicle& e, engine::FieldReader& r) { r.Read("MaxVelocity", e.MaxVelocity); });
    registry.Register<MapElementWalker>("MapElementWalker", [](MapElementWalker& e, engine::FieldReader& r) {
        r.Read("hasWarning", e.hasWarning);
    });
    registry.Register<MapElementAirBlock>("MapElementAirBlock");
    registry.Register<MapElementGem>("MapElementGem");
    registry.Register<MapElementObstacle>("MapElementObstacle");
    registry.Register<MapElementSlowZone>("MapElementSlowZone",
                                          [](MapElementSlowZone& e, engine::FieldReader& r) {
                                              r.Read("ITOEffectName", e.ITOEffectName);
                                              r.Read("TriggerSoundKey", e.TriggerSoundKey);
                                              r.Read("drag", e.drag);
                                          });
    registry.Register<MapElementAnimated>("MapElementAnimated", [](MapElementAnimated& e,
                                                                   engine::FieldReader& r) {
        using Mode = MapElementAnimated::LaunchMode;
        r.ReadEnum("launchMode", e.launchMode,
                   {{"immediate", Mode::immediate}, {"offscreen", Mode::offscreen}, {"none", Mode::none}});
        r.Read("initialVisible", e.initialVisible);
    });
    registry.Register<MeleeWeaponTrail>("MeleeWeaponTrail", [](MeleeWeaponTrail& t, engine::FieldReader& r) {
        r.Read("_lifeTime", t._lifeTime);
        r.Read("_base", t.baseName);
        r.Read("_tip", t.tipName);
    });
    registry.Register<ParticleSystemTarget>("ParticleSystemTarget",
                                            [](ParticleSystemTarget& t, engine::FieldReader& r) {
                                                r.Read("Speed", t.Speed);
                                                r.Read("SpeedSmoothness", t.SpeedSmoothness);
                                            });
}
