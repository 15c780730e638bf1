#pragma once
// The rider seated on a racer's chassis: its model with the active skin, the animator values that follow
// the racer and the leader's crown. Gear, aiming and attacks grow here with combat.
#include <string>

#include "engine/core/component.h"

namespace engine {
class Animator;
class MeshRenderer;
class Node;
}  // namespace engine

class Player : public engine::Component {
public:
    static constexpr const char* kModelPath = "Entities/Player/player";
    static constexpr const char* kCrownPath = "Entities/Information/crown";

    // The rider under parent with the direct child named skin active; none (logged) when the model is
    // not packaged. An unknown skin leaves every skin as authored (logged).
    static Player* Create(engine::Node* parent, const std::string& skin);

    // Gives the rider's animator the controller at the path; a missing one is logged and leaves it bare.
    void SetController(const std::string& path);

    void aniRunning(bool running);
    // Damped over 0.15 s with the frame time.
    void aniSpeedValue(float value, float deltaTime);
    void aniTurnValue(float value);

    // Until combat lands the rider never attacks.
    bool isAttacking() const { return false; }
    bool CanAttack() const { return false; }
    void InterruptAttack(bool /*withEffect*/) {}

    // The leader's crown: shown spinning about y at 360 degrees every 2 s, or hidden and still.
    void ShowCrown();
    void HideCrown();
    bool crownShown() const;

    engine::Animator* animator = nullptr;
    engine::Node* skinMesh = nullptr;
    engine::Node* crownNode = nullptr;
    engine::MeshRenderer* crown = nullptr;
    engine::Node* attackRefPoint() const { return mAttackRefPoint; }

protected:
    void LateUpdate() override;

private:
    void Setup(const std::string& skin);
    bool mCrownSpinning = false;
    engine::Node* mAttackRefPoint = nullptr;
};
