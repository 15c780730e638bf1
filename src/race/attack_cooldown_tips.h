#pragma once
// The gun's cooldown ring over the player's racer: filled from empty over the cooldown, then faded out,
// on the race clock. While its racer is gone or wrecked the ring is not shown.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "ui/bound.h"

namespace engine {
class Camera;
class CanvasGroup;
class Image;
}  // namespace engine

class Motorcycle;

class AttackCooldownTips : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/AttackCooldownTips";
    static constexpr float kDepth = 5.f;
    static constexpr float kHeight = 2.3f;

    // Under the root canvas, behind the rest of its UI; none (logged) without a canvas or the layout.
    static AttackCooldownTips* Create();

    // cd: the weapon's cooldown in seconds; target: the racer the ring sits over.
    void Show(float cd, Motorcycle* target);

    engine::Weak<Motorcycle> mTarget;
    engine::Weak<engine::Camera> mMainCamera;
    engine::Weak<engine::Camera> mUICamera;

    Bound<engine::CanvasGroup> ccAttackCooldownTips_CanvasGroup{this};
    Bound<engine::Image> ccvalue_Image{this, "value"};

protected:
    void Awake() override;
    void LateUpdate() override;
};
