#pragma once
// Base of the scene controllers. Every game scene starts alike: normal time, the world bend of its
// page, the home music and the road's default shadow. A controller's Awake calls SceneBase::Awake
// first; the developer editor page sets its own values and does not.
#include "engine/core/component.h"

class SceneBase : public engine::Component {
public:
    enum class Page { GameScene = 0, MotorcycleScene = 1, EditorScene = 2, WeaponScene = 3 };

    static constexpr float kGameSceneCurveY = -14.f;
    static constexpr const char* kHomeMusic = "2001";

    virtual Page page() const = 0;

protected:
    // The base creation step.
    void Awake() override;
    void Update() override {}
    void OnDestroy() override {}
};
