#pragma once
// A racer: one vehicle of any kind with its rider, registered with the world map that ranks it. The
// player's racer is a MotorcycleHost, a rival a MotorcycleAI. It drives on a rigid body with two ray
// wheels: the rear wheel pushes below an rpm limit (a speed cap, since the wheels roll with the
// ground), the front wheel brakes; steering writes the sideways speed straight into the body.
#include <map>
#include <string>
#include <vector>

#include "core/lite_fsm.h"
#include "data/tables/motorcycle_attribute_template.h"
#include "data/tables/motorcycle_template.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/process_reset.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/wheel_collider.h"

namespace engine {
class Animator;
class LineRenderer;
class ParticleSystem;
class Rigidbody;
}  // namespace engine
class GameWorldMap;
class MapElementJumpingPlatform;
class Player;

class Motorcycle : public engine::Component {
public:
    // The rpm limits are tuned for this wheel radius.
    static constexpr float kReferenceWheelRadius = 0.26f;
    // Boost impulses come at most this often, in game seconds.
    static constexpr float kBoostImpulseInterval = 0.3f;
    // A launch that keeps a wheel on the ground this long after it goes back to running.
    static constexpr float kJumpingTimeout = 1.f;
    static constexpr float kOutControlDuration = 0.3f;
    static constexpr float kHoofInterval = 0.3f;
    static constexpr float kTireTraceLinger = 5.f;
    // The body's drag off any surface that slows it: a surface's own drag (a slow zone's) is added to it.
    static constexpr float kRoadDrag = 0.1f;

    // Instantiates the row's model under the map's node and makes it a racer of kind T; none (logged)
    // when the model is not packaged.
    template <class T>
    static T* Create(MotorcycleTemplate* row, int motorLevel, GameWorldMap* map);

    // Level L counts from 1 and is clamped into the row's upgrade list.
    void SetAttribute(int level);
    void SetAttribute(MotorcycleAttributeTemplate* row);

    // Registers with the map and takes the model's nodes, wheels and rider.
    virtual void Init(GameWorldMap* map);
    virtual void Play();
    virtual void Stop();
    virtual void ShowEmoji(bool /*happy*/) {}
    virtual void MarkRevenged() {}
    virtual void UnmarkRevenged() {}
    virtual void OnRankChanged() {}

    void StartAccelerate(float duration);
    void StopAccelerate();
    void StartFever(float duration);
    void StartFever();
    void StartCapacity();
    // The steering factor in [-1, 1]; clamps targetX between the road's boundaries.
    float ClampTargetX();
    float HPProgress() const {
        return mInitialHP != 0 ? static_cast<float>(HP) / static_cast<float>(mInitialHP) : 0.f;
    }

    // --- Combat ---
    // The first enemy racer the rider's detection lines find, or none.
    Motorcycle* DetectAttackTarget();
    // False only when no racer of another group in the map can be met by a detection line from origin.
    bool EnemyMayBeInReach(const engine::Vec3& origin) const;
    // The racer of another group whose body the line meets first, or none; hit gets the contact.
    Motorcycle* Linecast(const engine::Vec3& origin, const engine::Vec3& destination,
                         engine::RaycastHit* hit = nullptr);
    void Attack(Motorcycle* target);
    // Hit by another racer's weapon. A racer already wrecked takes nothing and raises nothing.
    virtual void BeAttacked(Motorcycle* aggressor, const engine::Vec3& hitPoint, int combo);
    // Damage without an aggressor (grenades, strafes).
    void BeAttacked(int ATK);
    void AppendShield();
    void ExpendShield();
    bool hasShield() const { return mHasShield; }
    // Wrecks the racer: the chassis and the rider fly apart, offsetX sideways; the racer's colliders,
    // wheels, body and this component go at the end of the frame.
    void Death(float offsetX);
    bool isDead() const { return mDead; }
    float attackBuffer() const { return mAttackBuffer; }
    bool hasBrokenEffect() const { return mHasBrokenEffect; }

    // Tuning; the row's values replace these in SetAttribute.
    float mcf_max_yaw_angle = 30.f;
    float mcf_yaw_sensitivity = 8.f;
    float mcf_max_motorTorque = 2000.f;
    float mcf_idle_drive_rpm = 100.f;
    float mcf_max_rpm = 500.f;
    float mcf_accelerate_sprintForce = 8.f;
    float mcf_accelerate_max_motorTorque = 4000.f;
    float mcf_accelerate_max_rpm = 1000.f;
    float mcf_accelerate_duration = 3.f;
    float mcf_jump_sprintForce = 8.f;
    float mcf_max_brakeTorque = 2500.f;
    float mcf_horizontal_sensitivity = 0.15f;
    float mcf_bullet_time_velocity = 36.f;

    float targetX = 0.f;
    bool drive = false;
    bool idlingDrive = false;
    bool enableTireTrace = false;
    bool enableEffectZone = false;
    std::string defaultTireEffectName;
    // Air time after a rocket ramp; the constant table's value when it has one.
    float bulletTimeDuration = 1.5f;

    Player* player = nullptr;
    // The row (the design calls it `template`, which C++ keeps for itself).
    MotorcycleTemplate* template_ = nullptr;
    MotorcycleAttributeTemplate* attribute = nullptr;
    engine::Weak<GameWorldMap> gameWorldMap;

    bool isFever = false;
    // Hits land only across groups: the player 0, rivals 1.
    int groupID = 0;
    // 99 until the map first ranks the racers; 0 is the leader.
    int rank = 99;
    int HP = 0;

    LiteFSM mainFSM;
    engine::Rigidbody* mainRigidbody = nullptr;
    engine::WheelCollider* rearWheelCollider = nullptr;
    engine::WheelCollider* frontWheelCollider = nullptr;

    // Every hit: victim, aggressor (none for grenades and strafes), combo.
    engine::Event<Motorcycle*, Motorcycle*, int> onBeAttacked;
    engine::Event<MapElementJumpingPlatform*> onHangTimeEnter;
    engine::Event<> onHangTimeExit;
    engine::Event<> onTriggerAttack;
    engine::Event<> onHitWalker;
    engine::Event<bool> onAccelerate;
    engine::Event<> onStartJump;
    // A wheel or hoof mark: from, to, size, brush. Shared by every racer.
    static inline engine::ProcessEvent<engine::Vec3, engine::Vec3, int, std::string> onStepGround;
    // Marks are painted from this world z on (the mark texture's near edge, which only moves ahead);
    // a wheel further back than kMarkReach raises none. Minus infinity while nothing paints them.
    static inline engine::ProcessStatic<float> marksFromZ{-engine::kInfinity};
    // The wheel's ray reaches 2 m, the widest brush half a metre, and a frame's travel the rest.
    static constexpr float kMarkReach = 5.f;

    bool isPlaying() const { return mIsPlaying; }
    bool isAccelerating() const { return mIsAccelerating; }
    float accelerateSecondsLeft() const { return mAccelerateLeft; }
    float minHorizontalOffsetFactor() const { return mMinHorizontalOffsetFactor; }
    // Where each rear wheel's mark last went: found when a mark, trace or trail of it needs it.
    const std::vector<engine::Vec3>& contactPoints() const { return mContactPoints; }
    const std::vector<engine::Weak<engine::LineRenderer>>& tireTraces() const { return mTireTraces; }
    engine::Node* chassis() const { return mChassis; }
    std::string currentStateName() const;

protected:
    void FixedUpdate() override;
    void LateUpdate() override;
    // The racer's driving for one fixed step, of the step's length: its states (steering writes the
    // body's velocity, the timers count down), then whatever a kind of racer adds (a rival's steering).
    // It runs once after each step: in the frame's late update, or at the start of the next step when
    // a frame runs two; a frame with no step drives nothing. So the racer rides alike however many
    // frames draw a step.
    virtual void DriveStep(float dt);
    // Whether a fixed step ran since the racer last drove.
    bool stepUndriven() const { return mStepUndriven; }
    void OnDestroy() override;
    static engine::Node* InstantiateModel(MotorcycleTemplate* row, GameWorldMap* map);

    bool isHorse() const;
    bool isKart() const;
    void BuildStates();
    void Aligning(float dt);
    void UpdateRank();

    void OnRunningUpdate(LiteFSMState& state);
    bool TryLaunch();
    void UpdateSurface(bool grounded, const engine::WheelHit& hit);
    void UpdateTorques(bool grounded, const engine::WheelHit& hit);
    void UpdateMarks(bool grounded, const engine::WheelHit& hit, bool& friction);
    // Marks, tyre traces and trails of a running frame, once Aligning has moved the wheels.
    void UpdateWheelMarks();
    void OnJumpingEnter(LiteFSMState& state);
    void OnJumpingUpdate(LiteFSMState& state);
    void OnHangTimeEnter(LiteFSMState& state);
    void OnHangTimeUpdate(LiteFSMState& state);
    void OnOutControlEnter(LiteFSMState& state);
    void OnOutControlUpdate(LiteFSMState& state);

    float CalcBoundaryPoint(const engine::Vec3& dir);
    // Whether the racer rests on something other than the road (a rival's back); roadY gets the height
    // of the road under both. False in the air or over no road.
    bool StandsOffTheRoad(float& roadY);
    // Where the wheel's mark goes; none when the ray under it finds no road.
    bool CalcRearWheelContactPoint(engine::Node* wheel, engine::Vec3& point);
    void PlayTireTrace(bool friction, const engine::Vec3& point, size_t i);
    void PlayTrailEffect(bool friction, const engine::Vec3& point, size_t i);
    void PlayTireEffect(const std::string& effectName, const std::string& soundKey);
    void StopTireEffect();
    void SetBrakes(float rearTorque, float frontBrake);
    double GameTime() const;
    void AutomaticAttack(float dt);
    // The rider's stroke or shot lands.
    void OnAttackHit(int combo);
    void PlayBrokenEffect();

    bool mIsPlaying = false;
    bool mCanAttack = true;
    engine::Node* mChassis = nullptr;
    engine::Node* mBodyCollider = nullptr;
    engine::Node* mRearWheel = nullptr;
    engine::Node* mRearWheelR = nullptr;
    engine::Node* mFrontWheel = nullptr;
    engine::Node* mFrontWheelR = nullptr;
    engine::Node* mFrontWheelParent = nullptr;
    engine::Node* mRearWheelParent = nullptr;
    float mRpmFactor = 1.f;
    engine::LayerMask mBoundaryMask = 0;
    engine::LayerMask mWheelContactMask = 0;
    engine::LayerMask mRacerMask = 0;
    engine::LayerMask mStandMask = 0;
    float mMinHorizontalOffsetFactor = 0.f;
    engine::Weak<engine::Node> mFeverEffect;
    float mFeverLeft = 0.f;
    float mAccelerateLeft = 0.f;
    bool mIsAccelerating = false;
    double mLastAccelerateTime = 0.0;
    std::vector<engine::ParticleSystem*> mAccelerateParticles;
    bool mNeedAirTime = false;
    engine::Weak<MapElementJumpingPlatform> mLastPlatform;
    int mLastRank = -1;
    int mInitialHP = 1;
    std::map<std::string, engine::Weak<engine::ParticleSystem>> mTireEffects;
    std::string mTireEffectPlaying;
    std::vector<engine::Weak<engine::ParticleSystem>> mTrails;
    std::vector<engine::Weak<engine::LineRenderer>> mTireTraces;
    std::vector<engine::Vec3> mContactPoints;
    // Whether the contact point of wheel i was found this frame.
    std::vector<bool> mContactValid;
    std::vector<engine::Node*> mRealRearWheels;
    engine::Vec3 mRearWheelLocal{0.f};
    engine::Vec3 mRearWheelRLocal{0.f};
    std::vector<bool> mOnGroundLastFrame;
    engine::Animator* mHorseAnimator = nullptr;
    float mHorseYaw = 0.f;
    engine::Node* mFeet[4] = {nullptr, nullptr, nullptr, nullptr};
    double mFeetLastHit[4] = {0.0, 0.0, 0.0, 0.0};

    float mAttackBuffer = 0.f;
    engine::Weak<Motorcycle> mAttackTarget;
    bool mAttackRight = false;
    // The shield and the smoke are states of their own: their effects only show them.
    bool mHasShield = false;
    engine::Weak<engine::Node> mShieldEffect;
    bool mHasBrokenEffect = false;
    engine::Weak<engine::Node> mBrokenEffect;
    bool mDead = false;
    bool mWheelMarksDue = false;
    bool mStepUndriven = false;
    LiteFSMState* mRunningState = nullptr;
    // The last fixed step's levelling: the rotation it found and the one it set.
    struct Levelling {
        bool known = false;
        bool frozen = false;
        float dt = 0.f;
        engine::Quat from{1.f, 0.f, 0.f, 0.f};
        engine::Quat to{1.f, 0.f, 0.f, 0.f};
    } mLevel;
};

template <class T>
T* Motorcycle::Create(MotorcycleTemplate* row, int motorLevel, GameWorldMap* map) {
    engine::Node* instance = InstantiateModel(row, map);
    if (!instance) return nullptr;
    T* racer = instance->AddComponent<T>();
    racer->template_ = row;
    racer->SetAttribute(motorLevel);
    racer->Init(map);
    return racer;
}
