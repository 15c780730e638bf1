#pragma once
// Base of the scene controllers. Every game scene starts alike: normal time, the world bend of its
// page, the home music and the road's default shadow. A controller's Awake calls SceneBase::Awake
// first; the developer editor page sets its own values and does not.
#include <string_view>

#include "engine/core/component.h"

namespace engine {
class Node;
}

class SceneBase : public engine::Component {
public:
    enum class Page { GameScene = 0, MotorcycleScene = 1, EditorScene = 2, WeaponScene = 3 };

    static constexpr float kGameSceneCurveY = -14.f;
    static constexpr const char* kHomeMusic = "2001";

    virtual Page page() const = 0;

    // A node of the scene by name, among all its roots; none when there is none.
    engine::Node* FindNode(std::string_view name) const;

protected:
    // The base creation step.
    void Awake() override;
    void Update() override {}
    void OnDestroy() override {}
};
