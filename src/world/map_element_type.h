#pragma once
// The kinds of track element; the numbers are those of the game's data.
enum class MapElementType {
    Accelerator = 0,
    JumpingPlatform = 1,
    Terminal = 2,
    Vehicle = 3,
    Walker = 4,
    AirBlock = 5,
    Gem = 6,
    Obstacle = 7,
    SlowZone = 8,
    Animated = 9,
};

// "Accelerator", "JumpingPlatform", ... for summaries and log lines.
const char* MapElementTypeName(MapElementType type);
