#pragma once
// Bends the world along the track: every frame one bilinear read of the level's curve texture at the
// node's distance along the map feeds the world shaders' sideways and vertical bend.
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace engine {
class Node;
class Texture;
}  // namespace engine

class CurvedMapController : public engine::Component {
public:
    // Adds a controller to `node` when the texture at `curvedMap` is packaged; none otherwise, and the
    // bend keeps the values the scene started with.
    static CurvedMapController* Append(engine::Node* node, const std::string& curvedMap, float mapLength);

    void Init(std::shared_ptr<engine::Texture> texture, float mapLength);
    // One read and the two globals; runs every frame.
    void Sample();

    std::shared_ptr<engine::Texture> mCurvedMapTex;
    float mSampleFactor = 1.f;
    int mGlobalWorldCurvedX_ID = -1;
    int mGlobalWorldCurvedZ_ID = -1;
    engine::Node* mSelfTrans = nullptr;

protected:
    void Update() override { Sample(); }
};
