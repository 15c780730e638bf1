#pragma once
// The helicopter boss: its body ("body") hovers, bobs and faces the racer; its cannon ("cannon") strafes
// the road in bursts whose impact point sweeps from 20 ahead of the racer to 3 behind it, hitting a racer
// at most once every kHitInterval seconds. Its rotor sounds for as long as it lives.
#include "world/boss.h"

class BossCopter : public Boss {
public:
    static constexpr float kHitInterval = 0.25f;
    static constexpr float kShotRadius = 0.5f;

    void Init() override;
    void Play() override;

    engine::Node* bodyRoot() const { return mBodyRoot; }
    engine::Node* cannon() const { return mCannon; }
    int comboCount() const { return mComboCount; }
    // Where the next shot lands along z, for a target at targetZ.
    float ShotZ(float targetZ) const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void PreAttack();
    void ExcuteAttack();

    engine::Node* mBodyRoot = nullptr;
    engine::Node* mCannon = nullptr;
    int mComboCount = 0;
    int mComboSize = 0;
    float mShotX = 0.f;
    double mLastHitTime = -1e9;
};
