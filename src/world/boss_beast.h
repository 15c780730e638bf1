#pragma once
// The beast boss: its body ("root") sways and bobs as it runs, its head ("LookAt") turns toward the
// racer's wheels, and it throws grenades from its mouth in combos after a wind-up; at its death it turns
// round, skids on and plays "dead".
#include "world/boss.h"

namespace engine {
class Animator;
}

class BossBeast : public Boss {
public:
    static constexpr float kWindUp = 0.75f;

    void Init() override;
    void Play() override;

    engine::Node* bodyRoot() const { return mBodyRoot; }
    engine::Node* followNode() const { return mFollowNode.get(); }
    engine::Node* lookAt() const { return mLookAt; }
    int comboCount() const { return mComboCount; }

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void PreAttack();
    void ExcuteAttack();
    void OnDeath();

    engine::Node* mBodyRoot = nullptr;
    engine::Weak<engine::Node> mFollowNode;
    engine::Node* mLookAt = nullptr;
    int mComboCount = 0;
    engine::Animator* mAnimator = nullptr;
};
