/*
 * Keeps a scrolling texture of ground marks. Callers queue strokes with AddStamp, and Flush, run
 * from LateUpdate, first scrolls the texture with the camera and then paints the queue into it.
 * Strokes turn into pixels through mMapOffsetZ, which the scroll moves, so they have to be drawn
 * after it. The same offset goes to the shader globals and to Motorcycle::marksFromZ, and all of
 * them must change together with the texture. If Awake finds no render system, mStampRT stays
 * null, which makes Flush drop its queue and OnDestroy return at once.
 */
#include "world/stamp_map_renderer.h"

#include <cmath>

#include "core/resources_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/resources/material.h"
#include "world/motorcycle.h"

namespace {

engine::RenderSystem* Render(engine::Engine& e) {
    return engine::RenderSystem::Of(e);
}

}  // namespace

void StampMapRenderer::Awake() {
    engine::RenderSystem* render = Render(engine());
    if (!render) {
        LOG_ERROR("world") << "no renderer: tyre marks are not drawn";
        return;
    }
    mRTWidth = pixelWidth;
    // Keeps pixels square on the ground: 120 * 256 / 15 gives 2048 rows, about 17 pixels per metre
    // both ways.
    mRTHeight = static_cast<int>(worldHeight * float(pixelWidth) / worldWidth);
    mStampMat = std::make_shared<engine::Material>();
    mStampMat->SetShader("Custom/Brush");
    mStampRT = render->GetTemporary(mRTWidth, mRTHeight, 0, engine::RenderTextureFormat::R8);
    mTempRT = render->GetTemporary(mRTWidth, mRTHeight, 0, engine::RenderTextureFormat::R8);
    // Only mStampRT is cleared here, since Scroll fills mTempRT from it before reading it back.
    render->Blit(mStampRT, mStampRT.get(), mStampMat.get(), int(DrawType::Clear));
    if (engine::Camera* camera = render->mainCamera()) mCameraTrans = camera->node();
    // The map starts out covering z -5 to 115. The first scroll comes once the camera is past z
    // 13, which is 5 plus one refreshInterval.
    mCameraPosZ = 5.f;
    mMapOffsetZ = -5.f;
    mGlobal_Stamp_Texture_ID = engine::ShaderGlobals::PropertyToID("_Global_Stamp_Texture");
    mGlobal_Stamp_OffsetZ_ID = engine::ShaderGlobals::PropertyToID("_Global_Stamp_OffsetZ");
    engine::ShaderGlobals& g = render->globals();
    g.SetFloat(mGlobal_Stamp_OffsetZ_ID, mMapOffsetZ);
    g.SetTexture(mGlobal_Stamp_Texture_ID, mStampRT);
    g.SetVector("_Global_Stamp_TexelSize", engine::Vec4(1.f / worldWidth, 1.f / worldHeight,
                                                        1.f / float(mRTWidth), 1.f / float(mRTHeight)));
    Motorcycle::marksFromZ = mMapOffsetZ;
}

void StampMapRenderer::OnDestroy() {
    if (!mStampRT) return;
    Motorcycle::marksFromZ = -engine::kInfinity;
    if (engine::RenderSystem* render = Render(engine())) {
        // The global lets go of the texture before it is released, so no shader is left pointing
        // at it.
        render->globals().SetTexture(mGlobal_Stamp_Texture_ID, nullptr);
        render->ReleaseTemporary(mStampRT);
        render->ReleaseTemporary(mTempRT);
    }
    mStampRT.reset();
    mTempRT.reset();
}

void StampMapRenderer::AddStamp(const engine::Vec3& p1, const engine::Vec3& p2, int size,
                                const std::string& brush) {
    auto cached = mStampBrushs.find(brush);
    // A brush that fails to load is cached as null as well, so its warning is logged once and not
    // for every stroke.
    if (cached == mStampBrushs.end()) {
        std::shared_ptr<engine::Texture> texture = ResourcesManager::Load<engine::Texture>("Brush/" + brush);
        if (!texture)
            LOG_WARN("world") << "brush \"Brush/" << brush << "\" is not packaged; its marks stay off";
        cached = mStampBrushs.emplace(brush, std::move(texture)).first;
    }
    // mStamps is a pool: Flush only resets mStampBufferCount, and later strokes overwrite the old
    // entries. mStampCount has to stay equal to mStamps.size().
    if (mStampBufferCount >= mStampCount) {
        mStamps.emplace_back();
        ++mStampCount;
    }
    StampInfo& s = mStamps[size_t(mStampBufferCount++)];
    s.p1 = engine::Vec2(p1.x, p1.z);
    s.p2 = engine::Vec2(p2.x, p2.z);
    s.size = size;
    s.brush = cached->second;
}

engine::Vec2 StampMapRenderer::WorldToPixel(engine::Vec2 xz) const {
    // With mMapOffsetZ at -5, the point x 0, z -5 lands on (128, 2048) at the near edge, and z 115
    // on row 0. Nothing is clamped, so a point beyond the map gives a pixel outside the texture.
    return engine::Vec2((xz.x / worldWidth + 0.5f) * float(mRTWidth),
                        (1.f - (xz.y - mMapOffsetZ) / worldHeight) * float(mRTHeight));
}

void StampMapRenderer::Flush() {
    if (!mStampRT) {
        mStampBufferCount = 0;
        return;
    }
    Scroll();
    for (int i = 0; i < mStampBufferCount; ++i)
        DrawStamp(mStamps[size_t(i)]);
    mStampBufferCount = 0;
}

void StampMapRenderer::Scroll() {
    engine::Node* camera = mCameraTrans;
    engine::RenderSystem* render = Render(engine());
    // Takes at most one step per call, so a camera that jumped 20 m catches up over the next
    // frames.
    if (!camera || !render || camera->transform().position().z - mCameraPosZ <= refreshInterval) return;
    mCameraPosZ += refreshInterval;
    mMapOffsetZ += refreshInterval;
    // The shift needs a copy, because the texture cannot be read and drawn into at once.
    render->Blit(mStampRT, mTempRT.get(), mStampMat.get(), int(DrawType::Cover));
    // 8 * 2048 / 120 is about 136.5 rows, the same amount WorldToPixel adds for a fixed point when
    // mMapOffsetZ grows by 8. Old marks therefore stay in line with new ones.
    const float w = float(mRTWidth), h = refreshInterval * float(mRTHeight) / worldHeight;
    // Rectangles are x, y, width, height: the second one shifts the whole texture down by h rows, and
    // the first empties the band that comes in at the top.
    render->DrawTexture(mStampRT.get(), engine::Rect(0.f, 0.f, w, h), mTempRT, mStampMat.get(),
                        int(DrawType::Clear));
    render->DrawTexture(mStampRT.get(), engine::Rect(0.f, h, w, float(mRTHeight)), mTempRT, mStampMat.get(),
                        int(DrawType::Cover));
    render->globals().SetFloat(mGlobal_Stamp_OffsetZ_ID, mMapOffsetZ);
    Motorcycle::marksFromZ = mMapOffsetZ;
}

void StampMapRenderer::DrawStamp(const StampInfo& stamp) {
    engine::RenderSystem* render = Render(engine());
    // A brush that is not packaged would paint the renderer's white stand-in: a solid bar, not a mark.
    if (!render || !stamp.brush) return;
    mStampMat->SetColor(engine::Color(float(stamp.size) * 0.05f, 1.f, 1.f, 1.f));
    const engine::Vec2 a = WorldToPixel(stamp.p1), c = WorldToPixel(stamp.p2);
    const engine::Vec2 along = stamp.p2 - stamp.p1;
    // A stroke without length has no direction to build a strip along, so it becomes one upright
    // square around the point.
    if (glm::dot(along, along) < 1e-10f) {
        const float half = float(stamp.size / 2);
        render->DrawTexture(mStampRT.get(),
                            engine::Rect(a.x - half, a.y - half, float(stamp.size), float(stamp.size)),
                            stamp.brush, mStampMat.get(), int(DrawType::BlendPreMultiply));
        return;
    }
    const engine::Vec2 ac = c - a;
    const float len = glm::length(ac);
    // Two points can still round to the same pixel. A zero direction then collapses the strip
    // instead of dividing by zero.
    const engine::Vec2 u = len < 0.00001f ? engine::Vec2(0.f) : ac / len;
    const engine::Vec2 d = u * (float(stamp.size) / 2.f);
    const engine::Vec2 n(d.y, -d.x);
    std::vector<engine::Vec2>& v = mRectangleVertices;
    // Four pairs of corners: a cap of half the size before a, the two ends, and a cap after c. The
    // uvs hold 0.5 between a and c, so only the middle of the brush is stretched. For a (100,
    // 100), c (100, 60) and size 10, d is (0, -5) and n is (-5, 0), so the strip runs from row 105
    // to row 55 and from column 95 to 105.
    v[0] = a - d + n;
    v[1] = a - d - n;
    v[2] = a + n;
    v[3] = a - n;
    v[4] = c + n;
    v[5] = c - n;
    v[6] = c + d + n;
    v[7] = c + d - n;
    render->DrawTriangleStrip(mStampRT.get(), v, mRectangleUvs, stamp.brush, mStampMat.get(),
                              int(DrawType::BlendPreMultiply));
}
