#pragma once
// Paints tyre, hoof and sled marks into a one-channel texture that covers the road from 7.5 m left to
// 7.5 m right and 120 m ahead of its near edge; the road shaders darken where it is set. The texture
// scrolls with the camera in steps of 8 m, so old marks slide toward the near edge and fall off it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/mathx.h"

namespace engine {
class Material;
class Node;
class RenderTexture;
class Texture;
}  // namespace engine

class StampMapRenderer : public engine::Component {
public:
    enum class DrawType { BlendPreMultiply = 0, Clear = 1, Cover = 2 };
    struct StampInfo {
        engine::Vec2 p1{0.f};
        engine::Vec2 p2{0.f};
        int size = 0;
        std::shared_ptr<engine::Texture> brush;
    };

    static inline int pixelWidth = 256;
    static inline float worldWidth = 15.f;
    static inline float worldHeight = 120.f;
    static inline float refreshInterval = 8.f;

    // Queues a stroke from p1 to p2 (world x and z), `size` texture pixels wide, with "Brush/<brush>".
    void AddStamp(const engine::Vec3& p1, const engine::Vec3& p2, int size, const std::string& brush);
    // World x, z to a pixel of the mark texture, rows from the top (the far edge).
    engine::Vec2 WorldToPixel(engine::Vec2 xz) const;
    // The scroll step, then the queued strokes; runs after every frame.
    void Flush();

    std::shared_ptr<engine::RenderTexture> mStampRT;
    std::shared_ptr<engine::RenderTexture> mTempRT;
    int mRTWidth = 256;
    int mRTHeight = 2048;
    std::shared_ptr<engine::Material> mStampMat;
    engine::Node* mCameraTrans = nullptr;
    float mCameraPosZ = 5.f;
    float mMapOffsetZ = -5.f;
    int mGlobal_Stamp_Texture_ID = -1;
    int mGlobal_Stamp_OffsetZ_ID = -1;
    std::vector<engine::Vec2> mRectangleVertices = std::vector<engine::Vec2>(8);
    std::vector<engine::Vec2> mRectangleUvs{{0.f, 0.f},  {0.f, 1.f},  {0.5f, 0.f}, {0.5f, 1.f},
                                            {0.5f, 0.f}, {0.5f, 1.f}, {1.f, 0.f},  {1.f, 1.f}};
    std::map<std::string, std::shared_ptr<engine::Texture>, std::less<>> mStampBrushs;
    std::vector<StampInfo> mStamps;
    int mStampCount = 0;
    int mStampBufferCount = 0;

protected:
    void Awake() override;
    void LateUpdate() override { Flush(); }
    void OnDestroy() override;

private:
    void Scroll();
    void DrawStamp(const StampInfo& stamp);
};
