#pragma once
// The aim marker on the treasure during bullet time: it follows the treasure's sweeping sight, drawn
// behind the rest of the UI. Made on first use and kept for the scene.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "ui/bound.h"

namespace engine {
class Camera;
class CanvasGroup;
}  // namespace engine

class Treasure;

class GameSceneGunsight : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneGunsight";
    static constexpr float kDepth = 0.f;
    static constexpr float kDrop = -0.6f;

    // Under the root canvas, invisible until Show; none (logged) without a canvas or the layout.
    static GameSceneGunsight* Create();

    // Set target first. Fades in over 0.3 s of unscaled time.
    void Show();
    // Clears target and is gone at once.
    void Hide();

    engine::Weak<Treasure> target;
    engine::Weak<engine::Camera> mMainCamera;
    engine::Weak<engine::Camera> mCanvasCamera;

    Bound<engine::CanvasGroup> ccGameSceneGunsight_CanvasGroup{this};
    Bound<engine::Node> ccgunsight{this, "gunsight"};

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Placed as the frame is drawn: the sweep and the camera's tilt move in the frame's tweens, the
    // camera follows the rider in its LateUpdate, and a marker placed before them trails the sight by a
    // frame, which a slow window shows as a marker well off the sight.
    void Place();

    engine::EventToken mPlaceToken = 0;
};
