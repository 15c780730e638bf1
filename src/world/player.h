#pragma once
// The rider seated on a racer's chassis: its model with the active skin, hat and suit, the weapon model
// with its trail and muzzle fire, the animator values that follow the racer, look-at and one-hand aim,
// the melee and gun attack sequences with their trigger moments, the hurt reaction and the ragdoll.
// The racer asks it to attack and applies the hit in the callback it passes.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator_state_info.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"

namespace engine {
class Animator;
class MeshRenderer;
class Node;
}  // namespace engine
struct HatTemplate;
struct SuitTemplate;
struct WeaponAttributeTemplate;
struct WeaponMotionTemplate;
struct WeaponTemplate;
class MeleeWeaponTrail;
class Motorcycle;
class ShopDataWeapon;

class Player : public engine::Component, public engine::AnimatorIkListener {
public:
    static constexpr const char* kModelPath = "Entities/Player/player";
    static constexpr const char* kCrownPath = "Entities/Information/crown";
    // The cross-fade into an attack motion, in lengths of the state it leaves.
    static constexpr float kAttackCrossFade = 0.15f;
    // How long a melee trail emits for each stroke.
    static constexpr float kTrailEmitTime = 2.f;

    enum class IKType { none = 0, leftHand = 1, rightHand = 2 };

    // The rider under parent with the direct child named skin active; none (logged) when the model is
    // not packaged. An unknown skin leaves every skin as authored (logged).
    static Player* Create(engine::Node* parent, const std::string& skin);

    // Gives the rider's animator the controller at the path; a missing one is logged and leaves it bare.
    void SetController(const std::string& path);

    void aniRunning(bool running);
    // Damped over 0.15 s with the frame time.
    void aniSpeedValue(float value, float deltaTime);
    void aniTurnValue(float value);

    // Level L counts from 1 and is clamped into the weapon's upgrade list.
    void SetWeapon(WeaponTemplate* weapon, int level);
    void SetWeapon(ShopDataWeapon* item);
    // Replaces the weapon model, the detection offsets and the attack reference point.
    void SetWeapon(WeaponTemplate* weapon, WeaponAttributeTemplate* attribute);

    HatTemplate* hat() const { return mHat; }
    // Another row replaces the hat object; the same row keeps it; none takes the hat off.
    void hat(HatTemplate* row);
    SuitTemplate* suit() const { return mSuit; }
    // The skin's material takes the row's texture; none changes nothing (logged).
    void suit(SuitTemplate* row);

    // The interval has passed since the last attack and the animator rests in "drive", not fading.
    bool CanAttack() const;
    // Plays a random motion of the weapon at the target; the callback gets the combo number at the
    // trigger moment of the stroke or of each shot.
    void Attack(Motorcycle* target, std::function<void(int)> callback);
    void InterruptAttack(bool killAttackEffect);
    void Hurt(bool mirror, const engine::Vec3& rigVelocity);
    void ExcuteDeath(const engine::Vec3& velocity);
    // The object leaves its parent and flies as a loose part with a collider of kind T.
    template <class T>
    static void FlyOut(engine::Node* object, const engine::Vec3& velocity);

    // The leader's crown: shown spinning about y at 360 degrees every 2 s, or hidden and still.
    void ShowCrown();
    void HideCrown();
    bool crownShown() const;

    engine::Node* rockectMountPoint() const;
    bool weaponVisiable() const;
    void weaponVisiable(bool visible);
    engine::Node* weaponModel() const { return mWeaponModel.get(); }
    MeleeWeaponTrail* weaponTrail() const { return mWeaponTrail.get(); }
    engine::Node* hatObject() const { return mHatObject.get(); }
    const WeaponMotionTemplate* currentMotion() const { return mMotion; }
    double lastAttackTime() const { return mLastAttackTime; }

    engine::Weak<engine::Node> ikTarget;
    IKType ikType = IKType::none;
    engine::Node* attackRefPoint = nullptr;
    engine::MeshRenderer* crown = nullptr;
    engine::Node* crownNode = nullptr;
    // The cooldown after a full burst; shots fired so far and shots per burst after each other shot.
    engine::Event<float> onGunAttackOver;
    engine::Event<int, int> onGunAttack;
    bool attacking = false;
    // World-space offsets from the detection origin, not turned with the rider.
    std::vector<engine::Vec3> attackDetectDirections;
    WeaponTemplate* weapon = nullptr;
    WeaponAttributeTemplate* weaponAttribute = nullptr;
    engine::Node* skinMesh = nullptr;
    engine::Node* hatMountPoint = nullptr;
    engine::Node* spinePoint = nullptr;
    engine::Animator* animator = nullptr;

protected:
    void LateUpdate() override;
    void OnAnimatorIK(int layerIndex) override;

private:
    void Setup(const std::string& skin);
    double Now() const;
    // Puts the weapon in the hand that faces the target and mirrors the motion; true when the target
    // is to the right.
    bool ResetAttackDirection();
    engine::Coroutine MeleeAttack();
    engine::Coroutine GunAttack();
    void StopAttackSequences();
    void ResetWeaponModel(engine::Node* mount);

    bool mCrownSpinning = false;
    engine::Weak<engine::Node> mWeaponModel;
    engine::Weak<MeleeWeaponTrail> mWeaponTrail;
    engine::Weak<engine::Node> mFireEffect;
    engine::Weak<engine::Node> mHatObject;
    HatTemplate* mHat = nullptr;
    SuitTemplate* mSuit = nullptr;
    int mShots = 0;
    engine::Weak<Motorcycle> mAttackTarget;
    std::function<void(int)> mAttackCallback;
    WeaponMotionTemplate* mMotion = nullptr;
    engine::Node* mLeftMount = nullptr;
    engine::Node* mRightMount = nullptr;
    engine::Weak<engine::Node> mLastAttackEffect;
    int mSpeedValueId = -1;
    int mTurnValueId = -1;
    int mRunningId = -1;
    int mAniMirrorId = -1;
    int mShootingId = -1;
    int mDriveStateHash = -1;
    double mLastAttackTime = 0.0;
    engine::CoroutineHandle mAttackRoutine;
};
