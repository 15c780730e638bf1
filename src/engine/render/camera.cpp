/*
 * Turns a camera's pose, rect and lens fields into matrices, and carries points between world,
 * viewport and screen. The target's size feeds the pixel rect, the rect feeds the aspect, and the
 * aspect feeds the projection; the screen conversions go by way of the viewport ones. Results are
 * worked out afresh from the fields on each call, so a change to a field shows at once. While
 * enabled, the camera is entered in the render system, if there is one.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"

namespace engine {

namespace {

void CollectCameras(Node* n, std::vector<Camera*>& out) {
    n->GetComponentsInChildren<Camera>(out);
}

// w of a clip position; never exactly 0, so points in the camera's own plane stay finite.
float SafeW(float w) {
    if (std::fabs(w) >= 1e-7f) return w;
    return w < 0.f ? -1e-7f : 1e-7f;
}

}  // namespace

Camera* Camera::Main(Engine& engine) {
    if (RenderSystem* rs = RenderSystem::Of(engine)) return rs->mainCamera();
    // No renderer (a bare test engine): look through the scenes.
    std::vector<Camera*> all;
    auto& scenes = engine.scenes();
    // One step past the last scene stands for the kept scene: with two scenes, i runs 0, 1, 2 and
    // the 2 picks keptScene(). A null scene is passed over.
    for (size_t i = 0; i <= scenes.sceneCount(); ++i) {
        Scene* s = i < scenes.sceneCount() ? scenes.GetSceneAt(i) : scenes.keptScene();
        for (size_t r = 0; s && r < s->rootCount(); ++r)
            CollectCameras(s->root(r), all);
    }
    for (Camera* c : all)
        if (c->isActiveAndEnabled() && c->node()->CompareTag("MainCamera")) return c;
    return nullptr;
}

void Camera::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Of(engine())) rs->AddCamera(this);
}

void Camera::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Of(engine())) rs->RemoveCamera(this);
}

Vec2 Camera::targetSize() const {
    if (targetTexture) return Vec2(float(targetTexture->width()), float(targetTexture->height()));
    if (node())
        if (Input* in = Input::Of(engine())) return in->screenSize();
    return Vec2(1280.f, 720.f);
}

Rect Camera::pixelRect() const {
    Vec2 size = targetSize();
    // The rect is kept inside the target, as a viewport cannot reach beyond it.
    float x0 = math::Clamp01(rect.x), y0 = math::Clamp01(rect.y);
    // The edges are clamped, not the width: x -0.25 with width 0.5 gives edges 0 and 0.25, so 320
    // pixels of a 1280 pixel target. A rect wholly outside comes out empty.
    float x1 = math::Clamp01(rect.x + rect.width), y1 = math::Clamp01(rect.y + rect.height);
    return Rect(x0 * size.x, y0 * size.y, std::max(0.f, x1 - x0) * size.x, std::max(0.f, y1 - y0) * size.y);
}

int Camera::pixelWidth() const {
    return int(std::lround(pixelRect().width));
}

int Camera::pixelHeight() const {
    return int(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty rect reports 1, which keeps the projection from dividing by zero.
    return r.height > 0.f && r.width > 0.f ? r.width / r.height : 1.f;
}

Vec3 Camera::forward() const {
    return node() ? transform().forward() : math::Forward();
}

Mat4 Camera::worldToCameraMatrix() const {
    Mat4 pose(1.f);
    if (node()) pose = math::TRS(transform().position(), transform().rotation(), Vec3(1.f));
    // Our data looks along +z; the GPU's camera looks along -z.
    Mat4 flip = glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f));
    return flip * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
    float n = std::max(nearClipPlane, 1e-4f);
    // glm divides by far minus near, so far is kept beyond near.
    float f = std::max(farClipPlane, n + 1e-3f);
    float a = aspect();
    if (orthographic) {
        float h = std::max(std::fabs(orthographicSize), 1e-6f);
        return glm::ortho(-h * a, h * a, -h, h, n, f);
    }
    float fov = std::clamp(fieldOfView, 1e-3f, 179.f);
    return glm::perspective(fov * math::kDeg2Rad, a, n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 eye = worldToCameraMatrix() * Vec4(world, 1.f);
    Vec4 clip = projectionMatrix() * eye;
    // In perspective, w is the depth ahead of the camera. A point behind has a negative w, which
    // mirrors its x and y; the negative z returned is how a caller can tell.
    float w = orthographic ? 1.f : SafeW(clip.w);
    return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -eye.z);
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    Mat4 p = projectionMatrix();
    float nx = viewport.x * 2.f - 1.f, ny = viewport.y * 2.f - 1.f;
    float z = viewport.z;
    Vec4 eye;
    // Undoes the projection at a given depth. Orthographic x and y do not depend on z; perspective
    // ones grow with it: at 60 degrees p[1][1] is about 1.732, so viewport y 1 at z 10 lies 5.77
    // units up.
    if (orthographic)
        eye = Vec4((nx - p[3][0]) / p[0][0], (ny - p[3][1]) / p[1][1], -z, 1.f);
    else
        eye = Vec4(nx * z / p[0][0], ny * z / p[1][1], -z, 1.f);
    return Vec3(glm::inverse(worldToCameraMatrix()) * eye);
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    Rect r = pixelRect();
    return Vec3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    Rect r = pixelRect();
    return Vec3(r.width > 0.f ? (s.x - r.x) / r.width : 0.f, r.height > 0.f ? (s.y - r.y) / r.height : 0.f,
                s.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Ray ray;
    float n = std::max(nearClipPlane, 1e-4f);
    ray.origin = ScreenToWorldPoint(Vec3(screen, n));
    if (orthographic) {
        ray.direction = forward();
    } else {
        // In perspective, points at different depths under one screen point share a line through
        // the eye, so one a unit deeper gives the direction.
        Vec3 far = ScreenToWorldPoint(Vec3(screen, n + 1.f));
        ray.direction = math::Normalized(far - ray.origin);
    }
    return ray;
}

}  // namespace engine
