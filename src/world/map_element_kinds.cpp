/*
 * One table ties each MapElementType value to a name, the keys of its track entry and a function
 * that registers its component. RegisterMapElementKinds walks the table to hand every component to
 * the registry, and FindMapElementKind uses the type's number as the row index, so the order of
 * the rows matters. The Read functions pass template fields to the component under the names used
 * in templates.
 */
#include "world/map_element_kinds.h"

#include "engine/prefab/component_registry.h"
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

namespace {

using track::Key;
constexpr track::KeyKind R = track::KeyKind::Real;
constexpr track::KeyKind I = track::KeyKind::Integer;

// Positions and scales are real numbers, while rotations are integers. "path" is left out of these
// lists.
constexpr Key kTurned[] = {{"px", R}, {"pz", R}, {"ry", I}};
constexpr Key kScaled[] = {{"px", R}, {"pz", R}, {"sx", R}, {"sy", R}, {"sz", R}};
constexpr Key kRaised[] = {{"px", R}, {"py", R}, {"pz", R}};
constexpr Key kPosed[] = {{"px", R}, {"py", R}, {"pz", R}, {"rx", I}, {"ry", I}, {"rz", I}};

// Every instance has the same signature whatever T and Read are, which lets the table hold it as a
// plain function pointer. Kinds without template fields leave Read null.
template <class T, void (*Read)(T&, engine::FieldReader&) = nullptr>
void Registration(engine::ComponentRegistry& registry, const std::string& component) {
    registry.Register<T>(component, Read);
}

// The template fields of the kinds that have any.
void ReadTerminal(MapElementTerminal& e, engine::FieldReader& r) {
    r.Read("needLocalize", e.needLocalize);
}
void ReadVehicle(MapElementVehicle& e, engine::FieldReader& r) {
    r.Read("MaxVelocity", e.MaxVelocity);
}
void ReadWalker(MapElementWalker& e, engine::FieldReader& r) {
    r.Read("hasWarning", e.hasWarning);
}
void ReadSlowZone(MapElementSlowZone& e, engine::FieldReader& r) {
    r.Read("ITOEffectName", e.ITOEffectName);
    r.Read("TriggerSoundKey", e.TriggerSoundKey);
    r.Read("drag", e.drag);
}
void ReadAnimated(MapElementAnimated& e, engine::FieldReader& r) {
    using Mode = MapElementAnimated::LaunchMode;
    r.ReadEnum("launchMode", e.launchMode,
               {{"immediate", Mode::immediate}, {"offscreen", Mode::offscreen}, {"none", Mode::none}});
    r.Read("initialVisible", e.initialVisible);
}

using T = MapElementType;
// Row i must hold the type whose value is i: Gem is 6 and stands at index 6. The name is also part
// of the component's name, so "Gem" registers as "MapElementGem", and renaming a row changes what
// templates must say.
const MapElementKind kKinds[] = {
    {T::Accelerator, "Accelerator", track::kPlanarKeys, Registration<MapElementAccelerator>},
    {T::JumpingPlatform, "JumpingPlatform", track::kPlanarKeys, Registration<MapElementJumpingPlatform>},
    {T::Terminal, "Terminal", track::kPlanarKeys, Registration<MapElementTerminal, ReadTerminal>},
    {T::Vehicle, "Vehicle", kTurned, Registration<MapElementVehicle, ReadVehicle>},
    {T::Walker, "Walker", kTurned, Registration<MapElementWalker, ReadWalker>},
    {T::AirBlock, "AirBlock", kScaled, Registration<MapElementAirBlock>},
    {T::Gem, "Gem", kRaised, Registration<MapElementGem>},
    {T::Obstacle, "Obstacle", track::kPlanarKeys, Registration<MapElementObstacle>},
    {T::SlowZone, "SlowZone", track::kPlanarKeys, Registration<MapElementSlowZone, ReadSlowZone>},
    {T::Animated, "Animated", kPosed, Registration<MapElementAnimated, ReadAnimated>},
};

}  // namespace

std::span<const MapElementKind> MapElementKinds() {
    return kKinds;
}

// A negative number becomes a huge size_t and fails the bound like any number past the end. The
// comparison of types gives null for a row out of order, not the wrong kind.
const MapElementKind* FindMapElementKind(MapElementType type) {
    const auto i = static_cast<size_t>(type);
    return i < std::size(kKinds) && kKinds[i].type == type ? &kKinds[i] : nullptr;
}

void RegisterMapElementKinds(engine::ComponentRegistry& registry) {
    for (const MapElementKind& kind : kKinds)
        kind.registration(registry, kind.ComponentName());
}
