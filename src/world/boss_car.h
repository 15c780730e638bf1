#pragma once
// The car boss: its body ("body") rocks and steers with its speed, its wheels ("wheel") follow the
// steering, and its cannon ("cannon") aims at the racer and fires grenades in combos.
#include "world/boss.h"

class BossCar : public Boss {
public:
    void Init() override;
    void Play() override;

    engine::Node* bodyRoot() const { return mBodyRoot; }
    engine::Node* cannon() const { return mCannon; }
    int comboCount() const { return mComboCount; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void PreAttack();
    void ExcuteAttack();

    engine::Node* mBodyRoot = nullptr;
    engine::Node* mWheelRoot = nullptr;
    engine::Node* mCannon = nullptr;
    engine::Weak<engine::Node> mFollowNode;
    int mComboCount = 0;
};
