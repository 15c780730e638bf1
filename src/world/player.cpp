/*
 * Builds the rider and runs its gear, attacks, hurt reaction and death. Create instantiates the
 * model and calls Setup, which finds the mounts and animator hashes that later methods rely on.
 * SetWeapon must come before Attack, which returns without a weapon; Attack then starts one
 * coroutine, melee or gun, that waits for the motion's delay and reports the hit through the
 * stored callback. The attack state is shared by those coroutines and InterruptAttack, so each way
 * out of an attack has to reset it.
 */
#include "world/player.h"

#include <cmath>

#include "data/state/game_manager.h"
#include "data/state/shop_data_weapon.h"
#include "data/tables/hat_template.h"
#include "data/tables/sound_template.h"
#include "data/tables/suit_template.h"
#include "data/tables/weapon_attribute_template.h"
#include "data/tables/weapon_motion_template.h"
#include "data/tables/weapon_template.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"
#include "engine/resources/texture.h"
#include "ui/sample_sound2d.h"
#include "ui/zp_utils.h"
#include "world/melee_weapon_trail.h"
#include "world/motorcycle.h"

using engine::Vec3;
namespace math = engine::math;

namespace {

// Null when no engine is current, so callers test the result before loading.
engine::Resources* CurrentResources() {
    engine::Engine* current = engine::Engine::Current();
    return current ? engine::Resources::Of(*current) : nullptr;
}

// Degrees run from +x towards +z in the ground plane: 0 gives (distance, 0, 0) and 90 gives (0, 0,
// distance).
Vec3 OnCircle(float distance, float degrees) {
    const float a = degrees * math::kDeg2Rad;
    return {distance * std::cos(a), 0.f, distance * std::sin(a)};
}

}  // namespace

Player* Player::Create(engine::Node* parent, const std::string& skin) {
    engine::Resources* resources = CurrentResources();
    engine::Node* model = resources ? resources->Instantiate(kModelPath, parent) : nullptr;
    if (!model) {
        LOG_ERROR("world") << "the rider '" << kModelPath << "' is not packaged";
        return nullptr;
    }
    Player* player = model->AddComponent<Player>();
    player->Setup(skin);
    return player;
}

void Player::Setup(const std::string& skin) {
    engine::Node* self = node();
    skinMesh = ZPUtils::FindSceneNodeByName(self, skin);
    if (skinMesh)
        skinMesh->SetActive(true);
    else
        LOG_ERROR("world") << "the rider has no skin '" << skin << "'";

    attackRefPoint = self->CreateChild("__AttackRefPoint");
    hatMountPoint = ZPUtils::FindSceneNodeByNameInAllChildren(self, "Hat");
    spinePoint = ZPUtils::FindSceneNodeByNameInAllChildren(self, "Bip001 Spine");
    mLeftMount = ZPUtils::FindSceneNodeByNameInAllChildren(self, "weaponL");
    mRightMount = ZPUtils::FindSceneNodeByNameInAllChildren(self, "weaponR");
    // A model without an animator gets an empty one, which SetController can fill later.
    animator = self->GetComponentInChildren<engine::Animator>(true);
    if (!animator) animator = self->AddComponent<engine::Animator>();
    mSpeedValueId = engine::Animator::StringToHash("SpeedValue");
    mTurnValueId = engine::Animator::StringToHash("TurnValue");
    mRunningId = engine::Animator::StringToHash("Running");
    mAniMirrorId = engine::Animator::StringToHash("AniMirror");
    mShootingId = engine::Animator::StringToHash("Shooting");
    // Hashed with its layer name because CanAttack compares it with the full path hash of the
    // current state.
    mDriveStateHash = engine::AnimatorHash("Base Layer.drive");

    engine::Resources* resources = CurrentResources();
    crownNode =
        resources ? resources->Instantiate(kCrownPath, hatMountPoint ? hatMountPoint : self) : nullptr;
    if (crownNode) crown = crownNode->GetComponentInChildren<engine::MeshRenderer>(true);
    if (!crown) LOG_ERROR("world") << "the crown '" << kCrownPath << "' is missing or has no renderer";
    HideCrown();
}

double Player::Now() const {
    return engine().time().time();
}

void Player::SetController(const std::string& path) {
    engine::Resources* resources = CurrentResources();
    auto data = resources ? resources->Load<engine::AnimatorControllerData>(path) : nullptr;
    if (!data) {
        LOG_ERROR("world") << "the rider's animator controller '" << path << "' is not packaged";
        return;
    }
    if (animator) animator->SetController(data);
}

void Player::aniRunning(bool running) {
    if (animator) animator->SetBool(mRunningId, running);
}

void Player::aniSpeedValue(float value, float deltaTime) {
    if (animator) animator->SetFloat(mSpeedValueId, value, 0.15f, deltaTime);
}

void Player::aniTurnValue(float value) {
    if (animator) animator->SetFloat(mTurnValueId, value);
}

// --- Gear ---

void Player::SetWeapon(WeaponTemplate* row, int level) {
    if (!row || row->attributeList.empty()) {
        LOG_ERROR("world") << "the rider cannot take weapon " << (row ? row->key : "none") << " at level "
                           << level << ": no upgrade rows";
        return;
    }
    const int count = static_cast<int>(row->attributeList.size());
    // Levels count from 1 and are clamped to the rows there are: with 5 rows, level 0 uses index 0
    // and level 9 uses index 4. The empty list was turned away above, since the clamp would have
    // no valid index for it.
    SetWeapon(row, row->attributeList[static_cast<size_t>(math::Clamp(level - 1, 0, count - 1))]);
}

void Player::SetWeapon(ShopDataWeapon* item) {
    if (!item) return;
    SetWeapon(item->template_, item->attribute);
}

void Player::SetWeapon(WeaponTemplate* row, WeaponAttributeTemplate* attributeRow) {
    if (!row || !attributeRow) {
        LOG_ERROR("world") << "the rider needs a weapon row and its upgrade row";
        return;
    }
    weapon = row;
    weaponAttribute = attributeRow;
    // The old model goes before the new one is mounted, and all three references are cleared, so a
    // weapon without a trail or fire node does not drive those of the one before.
    if (engine::Node* old = mWeaponModel.get()) engine().DestroyImmediate(old);
    mWeaponModel = nullptr;
    mWeaponTrail = nullptr;
    mFireEffect = nullptr;

    const float d = attributeRow->attackDistance;
    attackDetectDirections.clear();
    engine::Node* self = node();
    if (row->type == WeaponType::stick) {
        mLeftMount = ZPUtils::FindSceneNodeByNameInAllChildren(self, "weaponL");
        mRightMount = ZPUtils::FindSceneNodeByNameInAllChildren(self, "weaponR");
        if (row->attackMultipleTargets) {
            // Seven directions, 0 to 180 in steps of 30, sweep the half circle on the +z side; a
            // single-target stick checks straight to either side instead.
            for (int a = 0; a <= 180; a += 30)
                attackDetectDirections.push_back(OnCircle(d, static_cast<float>(a)));
        } else {
            attackDetectDirections = {{d, 0.f, 0.f}, {-d, 0.f, 0.f}};
        }
    } else {
        mLeftMount = ZPUtils::FindSceneNodeByNameInAllChildren(self, "weaponGunL");
        mRightMount = ZPUtils::FindSceneNodeByNameInAllChildren(self, "weaponGunR");
        // Eleven directions from 60 to 120 form a 60 degree fan centred on +z.
        for (int a = 60; a <= 120; a += 6)
            attackDetectDirections.push_back(OnCircle(d, static_cast<float>(a)));
    }

    if (!row->modelPath.empty()) {
        engine::Node* model = ZPUtils::Instantiate(row->modelPath, mLeftMount ? mLeftMount : self);
        if (!model) {
            LOG_ERROR("world") << "weapon " << row->key << ": the model '" << row->modelPath
                               << "' is not packaged";
        } else {
            mWeaponModel = model;
            // Needs mWeaponModel and weaponAttribute set first, as it reads both: the mount pose
            // is zeroed and the level's modelScale applied.
            ResetWeaponModel(mLeftMount ? mLeftMount : self);
            if (auto* trail = ZPUtils::FindComponent<MeleeWeaponTrail>(model, "trail")) {
                // The trail stays off until ResetAttackDirection switches it on for a stroke.
                trail->Emit(false);
                trail->root = self;
                mWeaponTrail = trail;
            }
            if (engine::Node* fire = ZPUtils::FindSceneNodeByName(model, "fire")) {
                fire->SetActive(false);
                mFireEffect = fire;
            }
        }
    }

    // The point attacks are measured from depends on the weapon. Hitting several targets takes
    // precedence over having a model; the first value remains for a single-target weapon with no
    // model.
    Vec3 ref(0.f, 0.8f, -0.1f);
    if (row->attackMultipleTargets)
        ref = {0.f, 0.5f, 0.f};
    else if (!row->modelPath.empty())
        ref = {0.f, 1.f, -0.25f};
    attackRefPoint->transform().SetLocalPosition(ref);
}

// Mounts the weapon and also moves it between hands. The local pose is reset each time, so nothing
// carries over from the previous mount.
void Player::ResetWeaponModel(engine::Node* mount) {
    engine::Node* model = mWeaponModel.get();
    if (!model || !mount) return;
    const float s = weaponAttribute ? weaponAttribute->modelScale : 1.f;
    ZPUtils::AddChild(model, mount, Vec3(0.f), math::Identity(), Vec3(s));
}

// Setting the row already worn does nothing, and a null row takes the hat off.
void Player::hat(HatTemplate* row) {
    if (row == mHat) return;
    // Recorded before loading, so a row whose model fails to load is not tried again until another
    // row, or none, is set.
    mHat = row;
    if (engine::Node* old = mHatObject.get()) engine().Destroy(old);
    mHatObject = nullptr;
    if (!row) return;
    engine::Node* object = ZPUtils::Instantiate(row->modelPath, hatMountPoint ? hatMountPoint : node());
    if (!object)
        LOG_ERROR("world") << "hat " << row->key << ": the model '" << row->modelPath << "' is not packaged";
    mHatObject = object;
}

void Player::suit(SuitTemplate* row) {
    if (!row) {
        LOG_ERROR("world") << "the rider was given no suit; the skin keeps its texture";
        return;
    }
    mSuit = row;
    engine::Resources* resources = CurrentResources();
    auto texture = resources ? resources->Load<engine::Texture>(row->texPath) : nullptr;
    auto* renderer = skinMesh ? skinMesh->GetComponentInChildren<engine::MeshRenderer>(true) : nullptr;
    if (!texture || !renderer) {
        LOG_ERROR("world") << "suit " << row->key << ": no texture '" << row->texPath
                           << "' or no skin renderer to put it on";
        return;
    }
    renderer->material().SetTexture("_MainTex", texture);
}

engine::Node* Player::rockectMountPoint() const {
    return ZPUtils::FindSceneNodeByNameInAllChildren(node(), "weaponRocket");
}

bool Player::weaponVisiable() const {
    engine::Node* model = mWeaponModel.get();
    return model && model->activeSelf();
}

void Player::weaponVisiable(bool visible) {
    if (engine::Node* model = mWeaponModel.get()) model->SetActive(visible);
}

// --- Attacks ---

bool Player::CanAttack() const {
    // Besides a finished cooldown, the rider must be settled in the drive state: a running attack
    // or hurt clip, or a blend on layer 0, refuses the attack. The interval test is strict, so
    // with an interval of 0.5 exactly 0.5 seconds is still too soon.
    if (!weaponAttribute || !animator) return false;
    if (!(weaponAttribute->attackInterval < Now() - mLastAttackTime)) return false;
    if (animator->IsInTransition(0)) return false;
    return animator->GetCurrentStateFullPathHash(0) == mDriveStateHash;
}

// Does not consult CanAttack, so the cooldown is the caller's to check. A new attack replaces one
// still running.
void Player::Attack(Motorcycle* target, std::function<void(int)> callback) {
    if (!weapon || !weaponAttribute) return;
    mAttackTarget = target;
    mAttackCallback = std::move(callback);
    // With no motion to pick, mMotion is null: the cross-fade is skipped and the hit delay becomes
    // 0.
    WeaponMotionTemplate* const* pick = engine::GlobalRandom().Pick(weapon->motionList);
    mMotion = pick ? *pick : nullptr;

    // Sides are judged by world x. A missing target, or one level with the rider, counts as left.
    const bool right = target && target->transform().position().x - transform().position().x > 0.f;
    if (!weapon->attackEffect.empty()) {
        engine::Node* effect = GameManager::PlayWeaponEffect(weapon->attackEffect, node(), 2.f);
        mLastAttackEffect = effect;
        if (effect && effect->childCount() > 0) {
            const float scale = weaponAttribute->modelScale;
            // The negative x scale mirrors the effect for a target on the left.
            effect->child(0)->transform().SetLocalScale({(right ? 1.f : -1.f) * scale, scale, scale});
        }
    }
    if (animator && mMotion) animator->CrossFade(mMotion->key, kAttackCrossFade, 0);

    mLastAttackTime = Now();
    // Must run before the new coroutine starts, or two sequences would share the same callback and
    // shot count.
    StopAttackSequences();
    // A burst cut short inside its own hit callback may leave a count behind.
    mShots = 0;
    attacking = true;
    if (weapon->type == WeaponType::stick) {
        mAttackRoutine = StartCoroutine(MeleeAttack());
    } else if (weapon->type == WeaponType::gun) {
        if (animator) animator->SetBool(mShootingId, true);
        mAttackRoutine = StartCoroutine(GunAttack());
    }
}

// Chooses the hand and the animation's mirroring from the target's side, and returns true for the
// right. The gun coroutine calls it before each shot, as the target may have changed sides.
bool Player::ResetAttackDirection() {
    Motorcycle* target = mAttackTarget.get();
    const bool right = target && target->transform().position().x - transform().position().x > 0.f;
    const bool weaponMirror = mMotion && mMotion->weaponMirror;
    const bool mirror = mMotion && mMotion->mirror;
    if (mWeaponModel.get()) {
        // The two flags differ for the right mount: a motion without weaponMirror uses the right
        // hand for a target on the right, and one with it uses the left. AniMirror below follows
        // the same pattern with mirror.
        ResetWeaponModel(weaponMirror != right ? mRightMount : mLeftMount);
        if (MeleeWeaponTrail* trail = mWeaponTrail.get()) {
            trail->Emit(true);
            trail->emitTime(kTrailEmitTime);
        }
    }
    if (animator) animator->SetBool(mAniMirrorId, mirror != right);
    return right;
}

engine::Coroutine Player::MeleeAttack() {
    ResetAttackDirection();
    co_await engine::WaitForSeconds(mMotion ? mMotion->attackTriggerDelay : 0.f);
    // Lines the hit up with the physics step, after the motion's delay has passed.
    co_await engine::WaitForFixedUpdate();
    if (mAttackCallback) mAttackCallback(0);
    // The stroke's effect plays on after the hit.
    InterruptAttack(false);
}

// One pass of the loop is one shot. With attackTimes of 3 the callback receives 0, 1 and 2,
// onGunAttack reports 1 and 2, and the third shot raises onGunAttackOver instead.
engine::Coroutine Player::GunAttack() {
    for (;;) {
        const bool right = ResetAttackDirection();
        Motorcycle* target = mAttackTarget.get();
        // Aims at the rival rider's spine; a null here makes OnAnimatorIK leave the pose alone.
        ikTarget = target && target->player ? target->player->spinePoint : nullptr;
        // For a weapon that is not single-handed ikType is not touched, so just the look direction
        // follows the target.
        if (weapon && weapon->singleHand) ikType = right ? IKType::rightHand : IKType::leftHand;

        co_await engine::WaitForSeconds(mMotion ? mMotion->attackTriggerDelay : 0.f);
        co_await engine::WaitForFixedUpdate();

        if (engine::Node* fire = mFireEffect.get()) {
            // Switching the node off and on restarts whatever plays when it becomes active;
            // leaving it on would show the flash for the first shot only.
            fire->SetActive(false);
            fire->SetActive(true);
        }
        if (weapon && weapon->sound) SampleSound2D::PlayEffect(weapon->sound->key);
        // A copy is called because the callback may end in InterruptAttack, which clears
        // mAttackCallback while the function is still running.
        std::function<void(int)> callback = mAttackCallback;
        if (callback) callback(mShots);
        ++mShots;

        // The callback may have killed the target or interrupted this very burst.
        if (!attacking) co_return;
        // Fetched again, since the pointer from before the waits may be stale.
        target = mAttackTarget.get();
        const int shotsPerBurst = weaponAttribute ? weaponAttribute->attackTimes : 1;
        const bool full = mShots >= shotsPerBurst;
        const bool cut = !target || target->isBeingDestroyed() || target->HP <= 0;
        if (full || cut) {
            if (animator) animator->SetBool(mShootingId, false);
            mAttackCallback = nullptr;
            ikTarget = nullptr;
            attacking = false;
            ikType = IKType::none;
            mShots = 0;
            // A last shot that both ends the burst and the target still counts as a full burst.
            if (full) {
                // A full burst starts its cooldown at the last shot, not at the moment Attack was
                // called.
                mLastAttackTime = Now();
                onGunAttackOver.Raise(weaponAttribute ? weaponAttribute->attackInterval : 0.f);
            } else {
                // A burst cut short by losing its target resets the clock to 0, so the interval
                // does not hold back an attack on the next one once game time has passed one
                // interval.
                mLastAttackTime = 0.0;
            }
            co_return;
        }
        onGunAttack.Raise(mShots, shotsPerBurst);
    }
}

void Player::StopAttackSequences() {
    if (mAttackRoutine.valid() && !mAttackRoutine.isDone()) StopCoroutine(mAttackRoutine);
    mAttackRoutine = {};
}

// The common way back to rest, used by the melee stroke after its hit as well as from outside. It
// stamps mLastAttackTime, so the cooldown counts from the interruption. killAttackEffect also
// removes the effect node of the latest attack.
void Player::InterruptAttack(bool killAttackEffect) {
    StopAttackSequences();
    if (animator) animator->SetBool(mShootingId, false);
    mAttackCallback = nullptr;
    mShots = 0;
    mLastAttackTime = Now();
    ikTarget = nullptr;
    ikType = IKType::none;
    attacking = false;
    if (killAttackEffect)
        if (engine::Node* effect = mLastAttackEffect.get()) engine().Destroy(effect);
}

// Acts only while a gun burst has set ikTarget. Without a chosen hand the rider just looks at the
// target; with one, that hand is drawn towards it too.
void Player::OnAnimatorIK(int /*layerIndex*/) {
    engine::Node* aim = ikTarget.get();
    if (!aim || !animator) return;
    const Vec3 target = aim->transform().position();
    animator->SetLookAtPosition(target);
    if (ikType == IKType::none) {
        animator->SetLookAtWeight(1.f, 0.5f, 0.5f);
        return;
    }
    animator->SetLookAtWeight(1.f, 0.f, 1.f);
    const engine::AvatarIKGoal goal =
        ikType == IKType::leftHand ? engine::AvatarIKGoal::LeftHand : engine::AvatarIKGoal::RightHand;
    animator->SetIKPosition(goal, target);
    animator->SetIKPositionWeight(goal, 0.5f);
}

// --- Hurt and death ---

void Player::Hurt(bool mirror, const Vec3& rigVelocity) {
    // The hat is thrown up, forward and to one side on top of the rider's own speed: with mirror
    // and a velocity of (0, 0, 20) it leaves at (-2, 2, 24).
    FlyOut<engine::SphereCollider>(mHatObject.get(), rigVelocity + Vec3(mirror ? -2.f : 2.f, 2.f, 4.f));
    mHatObject = nullptr;
    // Clearing the row lets the same hat be put on again, since hat() ignores a row it already
    // holds.
    mHat = nullptr;
    if (!animator) return;
    animator->SetBool(mAniMirrorId, mirror);
    animator->Play("hurt", 0);
}

// Turns the rider into loose physics bodies moving at the given velocity, then removes the
// animator and this component. The model's node stays, so the fallen body remains in the scene.
void Player::ExcuteDeath(const Vec3& velocity) {
    std::vector<engine::Rigidbody*> bodies;
    // Gathered before FlyOut runs, so the bodies it adds to the weapon and hat are not in this
    // list.
    node()->GetComponentsInChildren<engine::Rigidbody>(bodies, true);
    for (engine::Rigidbody* body : bodies) {
        body->SetEnabled(true);
        body->SetKinematic(false);
        body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
        body->SetVelocity(velocity);
    }
    // Bone colliders without a body of their own ride with the nearest one.
    std::vector<engine::Collider*> colliders;
    node()->GetComponentsInChildren<engine::Collider>(colliders, true);
    for (engine::Collider* collider : colliders)
        collider->SetEnabled(true);

    FlyOut<engine::BoxCollider>(mWeaponModel.get(), velocity);
    FlyOut<engine::SphereCollider>(mHatObject.get(), velocity);
    mHatObject = nullptr;
    if (MeleeWeaponTrail* trail = mWeaponTrail.get()) engine().Destroy(trail->node());
    // Without this a pending attack could still report a hit after death.
    StopAttackSequences();
    // A live animator would keep posing the bones against the physics.
    if (animator) engine().Destroy(animator);
    engine().Destroy(this);
}

// Frees an object from the rider, keeping its place in the world, and gives it a collider of type
// T and a body of its own to fly with. A null object, such as a missing hat, is ignored.
template <class T>
void Player::FlyOut(engine::Node* object, const Vec3& velocity) {
    if (!object) return;
    object->SetParent(nullptr, true);
    object->AddComponent<T>();
    auto* body = object->AddComponent<engine::Rigidbody>();
    body->SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    body->SetMass(10.f);
    body->SetDrag(0.3f);
    body->SetVelocity(velocity);
}

// The template's body is in this source file, so these instantiations give other files something
// to link to. A new collider type used elsewhere needs its own line here.
template void Player::FlyOut<engine::BoxCollider>(engine::Node*, const Vec3&);
template void Player::FlyOut<engine::SphereCollider>(engine::Node*, const Vec3&);

// --- Crown ---

void Player::ShowCrown() {
    // Showing the crown again restarts its spin from the unrotated pose.
    if (!crownNode) return;
    if (crown) crown->SetEnabled(true);
    crownNode->transform().SetLocalRotation(math::Identity());
    mCrownSpinning = true;
}

void Player::HideCrown() {
    if (crown) crown->SetEnabled(false);
    mCrownSpinning = false;
}

bool Player::crownShown() const {
    return crown && crown->enabled() && mCrownSpinning;
}

// Turns the crown 180 degrees a second, one full turn in two seconds whatever the frame rate.
void Player::LateUpdate() {
    if (!mCrownSpinning || !crownNode) return;
    crownNode->transform().Rotate({0.f, 180.f * engine().time().deltaTime(), 0.f});
}
