/*
 * Moves the camera a clamped fraction of the way to its goal, after the frame's updates have moved
 * the target.
 */
#include "world/follow_camera.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"

void FollowCamera::Awake() {
    mInitialOffset = transform().position();
}

void FollowCamera::LateUpdate() {
    Follow(engine().time().unscaledDeltaTime());
}

void FollowCamera::Follow(float unscaledDt) {
    engine::Node* target = Target.get();
    if (!target) return;
    const engine::Vec3 targetPos = target->transform().position();
    engine::Vec3 wanted = targetPos + mInitialOffset;
    // With the factor at 0.1, a target at x 5 draws the camera to 4.5 plus the offset.
    wanted.x -= targetPos.x * horizontalFactor;
    const float t = engine::math::Clamp01(unscaledDt * smoothness);
    const engine::Vec3 pos = transform().position();
    transform().SetPosition(pos + (wanted - pos) * t);
}
