/*
 * Turns the node's z into a position along the curve texture and publishes two of the colour's
 * channels as shader globals. Append is the way in: it loads the texture before adding the
 * component, so a failed load leaves the node untouched.
 */
#include "world/curved_map_controller.h"

#include <algorithm>

#include "core/resources_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/render_system.h"
#include "engine/resources/texture.h"

CurvedMapController* CurvedMapController::Append(engine::Node* node, const std::string& curvedMap,
                                                 float mapLength) {
    if (!node || curvedMap.empty()) return nullptr;
    std::shared_ptr<engine::Texture> texture = ResourcesManager::Load<engine::Texture>(curvedMap);
    if (!texture) {
        LOG_WARN("world") << "curve texture '" << curvedMap << "' is not packaged; the road stays unbent";
        return nullptr;
    }
    auto* controller = node->AddComponent<CurvedMapController>();
    controller->Init(std::move(texture), mapLength);
    return controller;
}

void CurvedMapController::Init(std::shared_ptr<engine::Texture> texture, float mapLength) {
    mCurvedMapTex = std::move(texture);
    // The floor of 1 avoids dividing by zero. With a map length of 500 the factor is 0.002, so z
    // 250 reads the middle of the texture.
    mSampleFactor = 1.f / std::max(mapLength, 1.f);
    mGlobalWorldCurvedX_ID = engine::ShaderGlobals::PropertyToID("_Global_WorldCurved_X");
    mGlobalWorldCurvedZ_ID = engine::ShaderGlobals::PropertyToID("_Global_WorldCurved_Z");
    mSelfTrans = node();
}

void CurvedMapController::Sample() {
    engine::RenderSystem* render = engine::RenderSystem::Of(engine());
    if (!mCurvedMapTex || !mSelfTrans || !render) return;
    const float z = mSelfTrans->transform().position().z;
    const engine::Color c = mCurvedMapTex->GetPixelBilinear(0.5f, z * mSampleFactor);
    // Channels are centred on 0.5: 0.5 means no bend, 0.75 gives 0.25 and 0.25 gives -0.25.
    render->globals().SetFloat(mGlobalWorldCurvedX_ID, c.r - 0.5f);
    render->globals().SetFloat(mGlobalWorldCurvedZ_ID, c.g - 0.5f);
}
