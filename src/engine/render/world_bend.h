#pragma once
// The world shader bends the world away ahead of the camera by the curve globals; whatever marks a
// world object on the screen must carry its point through the same bend, or it marks where the object
// would be on a straight road.
#include "engine/core/mathx.h"

namespace engine {

class ShaderGlobals;

// As the world vertex shader has it: the square of the distance ahead (per 100 m) times
// "_Global_WorldCurved_X" * 28 sideways and ("_Global_WorldCurved_Y" + "_Global_WorldCurved_Z" * 28) up.
inline constexpr float kWorldBendPerMetre = 0.01f;
inline constexpr float kWorldBendScale = 28.f;

// Where the world shader draws the world point seen from a camera at cameraPosition.
Vec3 BentWorldPoint(const ShaderGlobals& globals, const Vec3& cameraPosition, const Vec3& world);

}  // namespace engine
