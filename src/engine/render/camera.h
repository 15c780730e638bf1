#pragma once
// A view into the world: perspective or orthographic, onto the screen or into a render texture. The
// projections between world, screen and viewport are plain maths on the node's pose and the target's
// size, so headless runs read exactly what a window would show.
//
// World axes: +x right, +y up, +z forward (the camera looks along its node's +z). Screen points are
// pixels from the lower left of the screen (or of the target texture), with z the distance along the
// camera's forward in world units. Viewport points are the same in 0..1 of the camera's rect.
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/mathx.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_layout.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    // The first enabled camera on an active node tagged "MainCamera"; none when there is none.
    static Camera* Main(Engine& engine);

    bool orthographic = false;
    // Vertical, in degrees.
    float fieldOfView = 60.f;
    // Half the view's height in world units.
    float orthographicSize = 5.f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    // Cameras draw in increasing depth, later ones over earlier ones.
    float depth = 0.f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
    // Layers drawn: bit n for layer n.
    uint32_t cullingMask = 0xFFFFFFFFu;
    // The part of the target drawn into, in 0..1 from the lower left.
    Rect rect{0.f, 0.f, 1.f, 1.f};
    // None: the screen.
    std::shared_ptr<RenderTexture> targetTexture;

    // The target's size in pixels (the screen's, or the texture's).
    Vec2 targetSize() const;
    // The camera's rect in pixels of the target.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to the camera's own space, looking down -z as the GPU expects (the z axis flips here).
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;
    Vec3 forward() const;

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(Vec2 screen) const;
    // The layer is drawn by this camera.
    bool Draws(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
