#pragma once
// Segment sizes and the road's baked shadow for the world and the editor.
#include <memory>

#include "engine/core/mathx.h"

namespace engine {
class Node;
class Texture;
}  // namespace engine

class GameWorldUtils {
public:
    static constexpr const char* kDefaultShadowMap = "DefaultShadowMap";

    // The size of the box around every active mesh renderer under node; zero when there is none.
    static engine::Vec3 CalcMapSegmentSize(engine::Node* node);
    // The z size plus 0.1, truncated; 0 when there is nothing to measure.
    static int CalcMapSegmentLength(engine::Node* node);
    // The shadow globals; the texture they held before is unloaded when another one replaces it. A
    // texture of none leaves the road unshadowed.
    static void SetShadowMap(std::shared_ptr<engine::Texture> texture, float width, float height,
                             float offset);
    static void SetDefaultShadowMap();
};
