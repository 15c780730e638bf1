/*
 * Moves one world point by the curve globals, so markers placed on the CPU match the picture the
 * shader draws.
 */
#include "engine/render/world_bend.h"

#include <algorithm>

#include "engine/render/shader_globals.h"

namespace engine {

Vec3 BentWorldPoint(const ShaderGlobals& globals, const Vec3& cameraPosition, const Vec3& world) {
    // Ids taken once: a name lookup builds a string every call.
    static const int x = ShaderGlobals::PropertyToID("_Global_WorldCurved_X");
    static const int y = ShaderGlobals::PropertyToID("_Global_WorldCurved_Y");
    static const int z = ShaderGlobals::PropertyToID("_Global_WorldCurved_Z");
    // Points level with or behind the camera clamp to 0 and do not move; 50 m ahead gives 0.5, so
    // bend is 0.25.
    const float ahead = std::max(world.z - cameraPosition.z, 0.f) * kWorldBendPerMetre;
    const float bend = ahead * ahead;
    return Vec3(world.x + globals.GetFloat(x) * kWorldBendScale * bend,
                world.y + (globals.GetFloat(y) + globals.GetFloat(z) * kWorldBendScale) * bend, world.z);
}

}  // namespace engine
