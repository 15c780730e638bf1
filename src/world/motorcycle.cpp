/*
 * Drives a racer through four states: running, jumping, hang time and out of control. Create fills
 * in the row and its attributes first, then Init looks up the model's nodes and wheels, so both
 * must be set by then. FixedUpdate levels the body and notes that a step is waiting to be driven;
 * the state machine is then advanced once for that step, after the physics has moved the body.
 * States write velocity and wheel torque directly, and steering turns targetX into a sideways
 * factor between the road's edges. LateUpdate finishes with alignment, wheel marks and rank, in
 * that order.
 */
#include "world/motorcycle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/state/game_manager.h"
#include "data/tables/constant_template.h"
#include "data/tables/main_template.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "ui/zp_utils.h"
#include "world/game_world_map.h"
#include "world/map_element_jumping_platform.h"
#include "world/player.h"
#include "world/rocket.h"
#include "world/world_layers.h"

using engine::Vec3;
namespace math = engine::math;

namespace {

// Compares bytes, not values: 0 and -0 count as different, which here only costs a recalculation,
// while a NaN matches its own bits. T must have no padding bytes, as those would be compared too.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Brings an angle into (-180, 180]. fmod keeps the sign, so one turn either way is enough: 350
// becomes -10, -190 becomes 170, and -180 itself becomes 180.
float WrapAngle(float degrees) {
    float a = std::fmod(degrees, 360.f);
    if (a > 180.f) a -= 360.f;
    if (a <= -180.f) a += 360.f;
    return a;
}

// What a racer stands on is looked for under its footprint, from kStandLook above its feet to
// kStandReach below them.
constexpr float kStandLook = 1.f;
// Together with kStandLook the box sweeps 1.5 m: it starts 1 m above the feet and ends half a
// metre below them.
constexpr float kStandReach = 0.5f;
const Vec3 kStandHalfSize(0.3f, 0.05f, 0.8f);

}  // namespace

// Returns null, after logging, when the row, the resources or the model is missing; Create passes
// that null on to its caller. Without a map the model is instantiated with no parent.
engine::Node* Motorcycle::InstantiateModel(MotorcycleTemplate* row, GameWorldMap* map) {
    engine::Engine* current = engine::Engine::Current();
    engine::Resources* resources = current ? engine::Resources::Of(*current) : nullptr;
    if (!row || !resources) {
        LOG_ERROR("world") << "a racer needs a vehicle row and packaged resources";
        return nullptr;
    }
    engine::Node* instance = resources->Instantiate(row->modelPath, map ? map->node() : nullptr);
    if (!instance)
        LOG_ERROR("world") << "vehicle " << row->key << ": the model '" << row->modelPath
                           << "' is not packaged";
    return instance;
}

// Levels count from 1 and rows from 0. With five rows, level 1 takes row 0, level 0 is clamped to
// row 0 as well, and level 9 takes row 4.
void Motorcycle::SetAttribute(int level) {
    if (!template_ || template_->attributeList.empty()) {
        LOG_ERROR("world") << "racer " << name() << ": no upgrade rows to take level " << level << " from";
        return;
    }
    const int count = static_cast<int>(template_->attributeList.size());
    SetAttribute(template_->attributeList[static_cast<size_t>(math::Clamp(level - 1, 0, count - 1))]);
}

// Copies the row over the tuning fields and refills HP to the row's maximum, so a call on a
// damaged racer also heals it. A null row leaves the present tuning and HP as they are.
void Motorcycle::SetAttribute(MotorcycleAttributeTemplate* row) {
    if (!row) return;
    attribute = row;
    mcf_max_yaw_angle = row->mcf_max_yaw_angle;
    mcf_yaw_sensitivity = row->mcf_yaw_sensitivity;
    mcf_max_motorTorque = row->mcf_max_motorTorque;
    mcf_idle_drive_rpm = row->mcf_idle_drive_rpm;
    mcf_max_rpm = row->mcf_max_rpm;
    mcf_accelerate_sprintForce = row->mcf_accelerate_sprintForce;
    mcf_accelerate_max_motorTorque = row->mcf_accelerate_max_motorTorque;
    mcf_accelerate_max_rpm = row->mcf_accelerate_max_rpm;
    mcf_accelerate_duration = row->mcf_accelerate_duration;
    mcf_jump_sprintForce = row->mcf_jump_sprintForce;
    mcf_max_brakeTorque = row->mcf_max_brakeTorque;
    mcf_horizontal_sensitivity = row->mcf_horizontal_sensitivity;
    mcf_bullet_time_velocity = row->mcf_bullet_time_velocity;
    HP = row->maxHP;
}

bool Motorcycle::isHorse() const {
    return template_ && template_->type == VehicleType::horse;
}

bool Motorcycle::isKart() const {
    return template_ && template_->type == VehicleType::kart;
}

// Needs template_ to be set already: the vehicle type decides which wheels are looked up, and the
// rider, trails and boost effects come from the row. Parts the model lacks are logged or left
// null, and later code tests for them.
void Motorcycle::Init(GameWorldMap* map) {
    gameWorldMap = map;
    isFever = false;
    if (map) map->AddPlayer(this);
    // Without a constant row the default from the class stays in force.
    if (const ConstantTemplate* row = GameManager::config ? GameManager::config->constant : nullptr)
        bulletTimeDuration = row->BulletTime_duration;

    mBoundaryMask =
        static_cast<engine::LayerMask>(ZPUtils::NameToLayer({"Road", "Boundary", "AccelerationRibbon"}));
    mWheelContactMask = static_cast<engine::LayerMask>(ZPUtils::NameToLayer({"Road", "AccelerationRibbon"}));
    mRacerMask = static_cast<engine::LayerMask>(ZPUtils::NameToLayer({"Motor"}));
    // Leaves out the wheel layer, which the wheel colliders are given further down, so that the
    // downward box in StandsOffTheRoad cannot stop on a wheel.
    mStandMask = engine::kDefaultQueryMask & ~(engine::LayerMask(1) << WorldLayers::kWheel);
    engine::Node* self = node();
    mainRigidbody = self->GetComponent<engine::Rigidbody>();
    if (mainRigidbody) {
        mainRigidbody->SetCenterOfMass(Vec3(0.f));
        // With every rotation axis frozen, contacts cannot tip or spin the body; FixedUpdate sets
        // its rotation instead. FixedUpdate also reads this exact constraint to decide whether to
        // ease the pitch back, so a change here changes the levelling too.
        mainRigidbody->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    }

    mFrontWheel = self->FindDeep("frontwheel");
    mRearWheel = self->FindDeep("rearwheel");
    if (isKart()) {
        mFrontWheelR = self->FindDeep("frontwheel_R");
        mRearWheelR = self->FindDeep("rearwheel_R");
        for (engine::Node* wheel : {mFrontWheel, mFrontWheelR, mRearWheel, mRearWheelR})
            if (wheel) wheel->SetParent(self, true);
        // Taken after the wheels are hung on the root, so these rest positions are in the racer's
        // own space and not in that of the leaning body.
        if (mRearWheel) mRearWheelLocal = mRearWheel->transform().localPosition();
        if (mRearWheelR) mRearWheelRLocal = mRearWheelR->transform().localPosition();
        mRealRearWheels = {mRearWheel, mRearWheelR};
    } else {
        mRealRearWheels = {mRearWheel};
    }
    // Read once the kart's wheels hang on the root: their model parent leans with the body in a turn, and
    // a contact ray cast along its up lands the marks beside the wheel.
    if (mFrontWheel) mFrontWheelParent = mFrontWheel->parent();
    if (mRearWheel) mRearWheelParent = mRearWheel->parent();
    // Missing wheels are dropped here, before the per-wheel lists are sized, so later loops can
    // use each entry without a null test. A model with no rear wheel node at all ends with an
    // empty list and makes no marks.
    if (std::find(mRealRearWheels.begin(), mRealRearWheels.end(), nullptr) != mRealRearWheels.end()) {
        LOG_ERROR("world") << "racer " << name() << ": the model lacks a rear wheel node";
        mRealRearWheels.erase(std::remove(mRealRearWheels.begin(), mRealRearWheels.end(), nullptr),
                              mRealRearWheels.end());
    }
    // These lists run parallel to mRealRearWheels: index i means the same wheel in each of them.
    mTireTraces.assign(mRealRearWheels.size(), nullptr);
    mContactPoints.assign(mRealRearWheels.size(), Vec3(0.f));
    mContactValid.assign(mRealRearWheels.size(), false);
    mOnGroundLastFrame.assign(mRealRearWheels.size(), false);

    if (template_ && !template_->trailEffect.empty() && !isHorse()) {
        engine::Resources* resources = engine::Resources::Of(engine());
        for (size_t i = 0; i < mRealRearWheels.size(); ++i) {
            engine::Node* trail =
                resources ? resources->Instantiate(template_->trailEffect, nullptr) : nullptr;
            engine::ParticleSystem* system =
                trail ? trail->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
            if (!system)
                LOG_ERROR("world") << "racer " << name() << ": no trail '" << template_->trailEffect << "'";
            // Pushed even when it is null, so that mTrails keeps the wheels' indices. The list is
            // therefore either empty or as long as mRealRearWheels.
            mTrails.push_back(system);
        }
    }

    engine::Node* rearCollider = self->FindDeep("rearwheelCollider");
    engine::Node* frontCollider = self->FindDeep("frontwheelCollider");
    rearWheelCollider = rearCollider ? rearCollider->GetComponent<engine::WheelCollider>() : nullptr;
    frontWheelCollider = frontCollider ? frontCollider->GetComponent<engine::WheelCollider>() : nullptr;
    if (!rearWheelCollider || !frontWheelCollider || !mainRigidbody)
        LOG_ERROR("world") << "racer " << name() << ": the model lacks its rigid body or a wheel collider";
    // Scales measured rpm to what the reference wheel would turn at the same ground speed. A wheel
    // of radius 0.52 gives 0.52 / 0.26 = 2, so its 250 rpm counts as 500 against the limits.
    if (rearWheelCollider) mRpmFactor = rearWheelCollider->radius() / kReferenceWheelRadius;
    for (engine::WheelCollider* wheel : {rearWheelCollider, frontWheelCollider}) {
        if (!wheel) continue;
        wheel->node()->SetLayer(WorldLayers::kWheel);
        wheel->node()->SetParent(self, true);
    }

    mChassis = self->FindDeep("chassis");
    // Falls back to the root, so mChassis is not null from here on and the rider and the fever
    // effect have a node to hang on.
    if (!mChassis) {
        LOG_ERROR("world") << "racer " << name() << ": the model has no chassis";
        mChassis = self;
    }
    if (template_) {
        player = Player::Create(mChassis, template_->playerSkin);
        if (player) player->SetController(template_->animatorPath);
    }

    if (isHorse()) {
        mHorseAnimator = self->GetComponentInChildren<engine::Animator>(true);
        // The rider was created under the chassis just above, so the search through the children
        // can return the rider's animator. It is dropped then, or the horse's flags would be set
        // on the rider.
        if (player && mHorseAnimator == player->animator) mHorseAnimator = nullptr;
        const char* feet[4] = {"frontFeet_L", "frontFeet_R", "rearFeet_L", "rearFeet_R"};
        for (int i = 0; i < 4; ++i)
            mFeet[i] = self->FindDeep(feet[i]);
    }

    // Only direct children of the chassis are looked at; if several are called "body", the last
    // one is taken.
    for (size_t i = 0; i < mChassis->childCount(); ++i)
        if (mChassis->child(i)->name() == "body") mBodyCollider = mChassis->child(i);
    if (mBodyCollider) mBodyCollider->SetLayer(WorldLayers::kRacer);
    self->SetLayer(WorldLayers::kRacer);

    // Each child of the "accelerate" node marks a place for one boost effect. The effects are made
    // once here and stopped at once; StartAccelerate and StopAccelerate then switch them on and
    // off.
    if (engine::Node* accelerate = self->FindDeep("accelerate"); accelerate && template_) {
        for (size_t i = 0; i < accelerate->childCount(); ++i) {
            engine::Node* effect =
                GameManager::PlayITOEffect(template_->accelerateEffect, accelerate->child(i), 0.f);
            engine::ParticleSystem* system =
                effect ? effect->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
            if (!system) continue;
            system->Stop();
            mAccelerateParticles.push_back(system);
        }
    }
    BuildStates();
}

void Motorcycle::BuildStates() {
    // The running state is kept by pointer so that CalcBoundaryPoint can tell a running racer from
    // one in the air without comparing names.
    mRunningState = mainFSM.Add(
        "running", nullptr, [this](LiteFSMState& s) { OnRunningUpdate(s); }, nullptr);
    mainFSM.Add(
        "jumping", [this](LiteFSMState& s) { OnJumpingEnter(s); },
        [this](LiteFSMState& s) { OnJumpingUpdate(s); }, nullptr);
    mainFSM.Add(
        "hangTime", [this](LiteFSMState& s) { OnHangTimeEnter(s); },
        [this](LiteFSMState& s) { OnHangTimeUpdate(s); }, nullptr);
    mainFSM.Add(
        "outControl", [this](LiteFSMState& s) { OnOutControlEnter(s); },
        [this](LiteFSMState& s) { OnOutControlUpdate(s); }, nullptr);
}

std::string Motorcycle::currentStateName() const {
    return mainFSM.activeState() ? mainFSM.activeState()->Name : std::string();
}

// Takes the current HP as the full bar for HPProgress, so the attributes have to be set before
// this call: starting with 200 HP, a racer at 50 shows 0.25.
void Motorcycle::Play() {
    if (player) player->InterruptAttack(true);
    mainFSM.SetNextState("running");
    mIsPlaying = true;
    mInitialHP = HP;
}

// Clears the flag and breaks off the rider's attack, but touches neither wheels nor velocity.
// Braking follows from the `drive` flag in UpdateTorques.
void Motorcycle::Stop() {
    mIsPlaying = false;
    if (player) player->InterruptAttack(true);
}

void Motorcycle::OnDestroy() {
    if (GameWorldMap* map = gameWorldMap.get()) map->RemovePlayer(this);
    // The trails were instantiated without a parent, so they would outlive the racer's node. The
    // weak references skip any that are already gone.
    for (auto& trail : mTrails)
        if (engine::ParticleSystem* system = trail.get()) engine().Destroy(system->node());
}

double Motorcycle::GameTime() const {
    return engine().time().time();
}

// Sets both values at once, so a caller that only wants to change one still has to pass the other:
// (0, 0) lets both wheels roll freely.
void Motorcycle::SetBrakes(float rearTorque, float frontBrake) {
    if (rearWheelCollider) rearWheelCollider->SetMotorTorque(rearTorque);
    if (frontWheelCollider) frontWheelCollider->SetBrakeTorque(frontBrake);
}

// In a frame with two steps, the first sets mStepUndriven, the second drives for the first and
// sets the flag again, and LateUpdate drives for the second. That makes two state updates for two
// steps, and none in a frame without a step.
void Motorcycle::FixedUpdate() {
    if (mDead) return;
    // The frame's second step: the first one's driving is due before this one moves the body.
    if (mStepUndriven) {
        mStepUndriven = false;
        DriveStep(engine().time().fixedDeltaTime());
    }
    mStepUndriven = true;
    // Checked again because the driving just above ran after the first check; a racer wrecked
    // meanwhile must not be levelled.
    if (mDead) return;
    engine::Transform& t = transform();
    const engine::Quat from = t.rotation();
    const bool frozen =
        mainRigidbody && mainRigidbody->constraints() == engine::RigidbodyConstraints::FreezeRotation;
    const float dt = engine().time().fixedDeltaTime();
    // The levelled rotation depends on these three alone, and most steps find the racer as the last
    // one left it (held level, the body does not turn): the same bits give the same answer.
    if (!mLevel.known || !SameBits(from, mLevel.from) || frozen != mLevel.frozen ||
        !SameBits(dt, mLevel.dt)) {
        // Only the pitch is carried over; yaw and roll are set to zero on each recalculation.
        // During a launch the constraints leave pitch free, so it is kept as the physics made it
        // and the racer can lie along the ramp.
        float pitch = math::EulerAngles(from).x;
        if (frozen) {
            // Wrapped first so that the pitch decays the short way. At dt 0.02 a pitch of 350
            // counts as -10 and becomes -9.8; unwrapped it would shrink to 343 and turn further
            // from level.
            pitch = WrapAngle(pitch);
            pitch -= pitch * math::Clamp01(dt);
        }
        mLevel = {true, frozen, dt, from, math::Euler(Vec3(pitch, 0.f, 0.f))};
    }
    // A racer standing level already holds the identity the set would give it, in its own space and
    // the world's: setting it again would only mark the racer moved and have the physics put its body
    // back where it is.
    const engine::Quat level = math::Identity();
    if (SameBits(mLevel.to, level) && SameBits(from, level) && SameBits(t.localRotation(), level)) return;
    t.SetRotation(mLevel.to);
}

void Motorcycle::LateUpdate() {
    // A wreck keeps its component until the end of the frame, and does nothing more with it.
    if (mDead) return;
    const float dt = engine().time().deltaTime();
    if (mStepUndriven) {
        mStepUndriven = false;
        mWheelMarksDue = false;
        mainFSM.Update(engine().time().fixedDeltaTime());
    }
    Aligning(dt);
    // After Aligning: it slides a kart's rear wheels sideways under the leaning body (up to 15 cm in a
    // hard turn), and the marks belong where the wheels touch the road now.
    if (mWheelMarksDue && !mDead) UpdateWheelMarks();
    mWheelMarksDue = false;
    UpdateRank();
}

void Motorcycle::DriveStep(float dt) {
    // Cleared before the state runs, since only a running update that did not launch sets it
    // again. A racer that has just left on a ramp thus makes no marks.
    mWheelMarksDue = false;
    mainFSM.Update(dt);
}

// Compares the rank with the one last seen, so the crown changes only on the way into or out of
// first place: 1 to 0 shows it, 0 to 2 hides it, 3 to 2 does neither. mLastRank starts at -1, so
// the first call reports the initial 99 as a change.
void Motorcycle::UpdateRank() {
    if (rank == mLastRank) return;
    if (player) {
        if (rank == 0)
            player->ShowCrown();
        else if (mLastRank == 0)
            player->HideCrown();
    }
    mLastRank = rank;
    OnRankChanged();
}

// --- Driving ---

void Motorcycle::OnRunningUpdate(LiteFSMState& state) {
    // Has to come first and end the update on success: the launch has just set a velocity up the
    // ramp, and the steering below would cut its upward part to zero.
    if (TryLaunch()) return;
    const float dt = state.DeltaTime;
    Vec3 v = mainRigidbody ? mainRigidbody->velocity() : Vec3(0.f);
    engine::WheelHit hit;
    const bool grounded = rearWheelCollider && rearWheelCollider->GetGroundHit(hit) && hit.collider;

    // Eases towards 16 while driving and back to 0 otherwise, by the fraction dt of the gap each
    // step: from 0 at dt 0.02 it goes to 0.32, then to about 0.63.
    mMinHorizontalOffsetFactor += ((drive ? 16.f : 0.f) - mMinHorizontalOffsetFactor) * math::Clamp01(dt);
    const float m = mMinHorizontalOffsetFactor;
    // Sideways speed follows forward speed, but with at least m while driving, so a slow racer can
    // still be steered. With v.z = 2, m = 10 and a steering factor of 0.5 it moves sideways at 5,
    // not 1.
    const float speed = (!drive || v.z > m) ? v.z : m;
    // Upward speed is cut to zero so that bumps do not lift the racer off the road, while falling
    // and forward speed pass through unchanged.
    if (speed > 0.01f && mainRigidbody)
        mainRigidbody->SetVelocity({speed * ClampTargetX(), std::min(v.y, 0.f), v.z});

    // The boost and fever timers count down only in this state, so time spent on a ramp or in the
    // air does not use them up.
    if (mIsAccelerating) {
        mAccelerateLeft -= dt;
        if (mAccelerateLeft < 0.f) StopAccelerate();
    }
    if (isFever) {
        mFeverLeft -= dt;
        if (mFeverLeft < 0.f) {
            isFever = false;
            if (engine::Node* effect = mFeverEffect.get()) engine().Destroy(effect);
            mFeverEffect = nullptr;
        }
    }
    if (enableEffectZone) UpdateSurface(grounded, hit);
    UpdateTorques(grounded, hit);

    const float rearRpm = rearWheelCollider ? rearWheelCollider->rpm() : 0.f;
    if (player) {
        const float speedValue = mIsAccelerating ? 1.f : (!drive || idlingDrive) ? 0.f : 0.5f;
        player->aniSpeedValue(speedValue, dt);
        player->aniRunning(rearRpm > 0.01f);
    }
    if (mHorseAnimator) mHorseAnimator->SetBool("Running", rearRpm > 0.01f);

    mWheelMarksDue = true;
    AutomaticAttack(dt);
}

void Motorcycle::UpdateWheelMarks() {
    engine::WheelHit hit;
    // The single rear collider answers for every drawn rear wheel. A kart's two wheels share this
    // hit and differ only in their own contact points.
    const bool grounded = rearWheelCollider && rearWheelCollider->GetGroundHit(hit) && hit.collider;
    bool friction = false;
    UpdateMarks(grounded, hit, friction);
    for (size_t i = 0; i < mRealRearWheels.size(); ++i) {
        // A wheel whose contact ray found no road this frame makes no mark, trace or trail.
        const bool contact = friction && mContactValid[i];
        if (enableTireTrace) PlayTireTrace(contact, mContactPoints[i], i);
        if (!mTrails.empty()) PlayTrailEffect(contact, mContactPoints[i], i);
    }
}

// Launches only when the front wheel touches a ribbon that belongs to a jumping platform; a ribbon
// without one falls through to the ordinary boost in UpdateTorques. On false nothing has been
// changed.
bool Motorcycle::TryLaunch() {
    engine::WheelHit hit;
    if (!frontWheelCollider || !frontWheelCollider->GetGroundHit(hit) || !hit.collider) return false;
    if (hit.collider->layer() != WorldLayers::kRibbon) return false;
    auto* platform = hit.collider->node()->GetComponentInParent<MapElementJumpingPlatform>();
    if (!platform) return false;

    engine::Transform& t = transform();
    const Vec3 n = hit.normal;
    t.SetRotation(math::FromToRotation(t.up(), n) * t.rotation());
    const Vec3 f = t.forward();

    const float r =
        (rearWheelCollider ? rearWheelCollider->radius() : kReferenceWheelRadius) * t.lossyScale().x;
    Vec3 p(0.f);
    engine::Quat unused;
    if (rearWheelCollider) rearWheelCollider->GetWorldPose(p, unused);
    const float nn = glm::dot(n, n);
    // The distance along the normal that puts the wheel's rim on the ramp face: radius minus the
    // centre's height over the face. With a unit normal, radius 0.26 and a centre 0.20 above the
    // face, the racer is lifted by 0.06.
    const float g = nn > 0.f ? r - (glm::dot(n, p) - glm::dot(n, hit.point)) / nn : 0.f;
    t.SetPosition(t.position() + n * g);
    p += n * g;

    // How far the wheel's underside lies below world height 0. It is made up by sliding along the
    // ramp, not straight up, so the wheel stays on the face. On a 30 degree ramp f.z squared is
    // 0.75 and `across` 0.25, so a rise of 0.1 takes 0.1 / 0.5 = 0.2 of travel.
    const float e = r - p.y;
    const float across = 1.f - f.z * f.z;
    // On a level face the forward axis lies along z and the rise has no length to travel.
    if (e > 0.f && across > 1e-4f) t.SetPosition(t.position() + f * std::sqrt(e * e / across));

    if (mainRigidbody) {
        // Returns to the plain road drag, so that a slowing surface crossed just before the ramp
        // does not hold back the jump.
        mainRigidbody->SetDrag(kRoadDrag);
        mainRigidbody->SetVelocity(f * mcf_jump_sprintForce);
        mainRigidbody->SetConstraints(engine::RigidbodyConstraints::FreezeRotationY |
                                      engine::RigidbodyConstraints::FreezeRotationZ);
    }
    // Called after the launch velocity is set, because the boost adds its push to the current
    // velocity; the other way round the push would be overwritten.
    StartAccelerate(mcf_accelerate_duration);
    mainFSM.SetNextState("jumping");
    mLastPlatform = platform;
    // Only a platform with a rocket raises the hang time events; other ramps pass through the same
    // state silently.
    mNeedAirTime = platform->rocket.get() != nullptr;
    StopTireEffect();
    return true;
}

void Motorcycle::UpdateTorques(bool grounded, const engine::WheelHit& hit) {
    const float rearRpm = (rearWheelCollider ? rearWheelCollider->rpm() : 0.f) * mRpmFactor;
    if (!drive) {
        SetBrakes(0.f, mcf_max_brakeTorque);
        // Runs on every step while the racer is not driving; StopAccelerate returns at once when
        // no boost is on, so its event is raised only once.
        StopAccelerate();
        return;
    }
    float front = 0.f;
    // Renewed on each step the rear wheel spends on the ribbon, so the boost time starts counting
    // from where the wheel leaves it. The push itself is limited by kBoostImpulseInterval.
    if (grounded && hit.collider->layer() == WorldLayers::kRibbon) StartAccelerate(mcf_accelerate_duration);
    float torque = 0.f;
    if (mIsAccelerating) {
        torque = rearRpm > mcf_accelerate_max_rpm ? 0.f : mcf_accelerate_max_motorTorque;
    } else {
        const bool holding = idlingDrive || (player && player->attacking);
        // The limit works as a switch: full torque up to it, none above. Over the normal limit the
        // racer just coasts, for example after a boost, but while idling or attacking the front
        // brake also pulls it down to the idle rpm.
        const float limit = holding ? mcf_idle_drive_rpm : mcf_max_rpm;
        const bool over = rearRpm > limit;
        torque = over ? 0.f : mcf_max_motorTorque;
        if (over && holding) front = mcf_max_brakeTorque;
    }
    SetBrakes(torque, front);
}

void Motorcycle::OnJumpingEnter(LiteFSMState&) {
    // This torque stays on for the whole jumping state, since UpdateTorques runs only while
    // running; entering hang time takes it off.
    SetBrakes(mcf_accelerate_max_motorTorque, 0.f);
    if (mHorseAnimator) {
        mHorseAnimator->SetBool("Jumping", true);
        mHorseAnimator->SetBool("Running", true);
    }
    onStartJump.Raise();
}

void Motorcycle::OnJumpingUpdate(LiteFSMState& state) {
    if (player) player->aniSpeedValue(1.f, state.DeltaTime);
    if (mainRigidbody) {
        const Vec3 v = mainRigidbody->velocity();
        mainRigidbody->SetVelocity({v.z * ClampTargetX(), v.y, v.z});
    }
    // Both wheels must be clear of the ground before hang time begins, as the front one leaves the
    // ramp while the rear one is still pushing.
    const bool rear = rearWheelCollider && rearWheelCollider->isGrounded();
    const bool front = frontWheelCollider && frontWheelCollider->isGrounded();
    if (rear || front) {
        // A launch that never leaves the ramp would boost on without limit: give up after a while.
        if (state.TickTime > kJumpingTimeout) {
            if (mainRigidbody) mainRigidbody->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
            mainFSM.SetNextState("running");
        }
        return;
    }
    // Freezes the pitch again, which also makes FixedUpdate start easing the nose back to level in
    // the air.
    if (mainRigidbody) mainRigidbody->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    mainFSM.SetNextState("hangTime");
}

void Motorcycle::OnHangTimeEnter(LiteFSMState&) {
    SetBrakes(0.f, 0.f);
    if (mNeedAirTime) onHangTimeEnter.Raise(mLastPlatform.get());
}

void Motorcycle::OnHangTimeUpdate(LiteFSMState& state) {
    if (mainRigidbody) {
        const Vec3 v = mainRigidbody->velocity();
        // The weight grows with time in the state, so forward speed reaches
        // mcf_bullet_time_velocity after one second at the latest and is held there. Half a second
        // in, a speed of 20 with a target of 36 becomes 28 in that step. Vertical speed is left to
        // gravity.
        const float vz = v.z + (mcf_bullet_time_velocity - v.z) * math::Clamp01(state.TickTime);
        mainRigidbody->SetVelocity({ClampTargetX() * vz, v.y, vz});
    }
    // Hang time ends by the clock and not by landing, so the racer may still be in the air when it
    // returns to running.
    if (state.TickTime > bulletTimeDuration) {
        mainFSM.SetNextState("running");
        if (mNeedAirTime) onHangTimeExit.Raise();
    }
}

void Motorcycle::OnOutControlEnter(LiteFSMState&) {
    SetBrakes(0.f, 0.f);
}

void Motorcycle::OnOutControlUpdate(LiteFSMState& state) {
    if (state.TickTime <= kOutControlDuration) return;
    // The old target may lie far to one side by now; aiming at the present position keeps the
    // racer from swerving back when steering resumes.
    targetX = transform().position().x;
    mainFSM.SetNextState("running");
}

// --- Boost and fever ---

void Motorcycle::StartAccelerate(float duration) {
    // Keeps the longer of the two times and does not add them: 3 s left and a new 1 s stay 3 s. It
    // comes before the interval check, so a call too soon for another push still lengthens a
    // running boost.
    mAccelerateLeft = std::max(mAccelerateLeft, duration);
    const double now = GameTime();
    if (now - mLastAccelerateTime <= kBoostImpulseInterval) return;
    if (!mIsAccelerating) {
        mIsAccelerating = true;
        for (engine::ParticleSystem* system : mAccelerateParticles)
            system->Play();
    }
    mLastAccelerateTime = now;
    if (mainRigidbody)
        mainRigidbody->SetVelocity(mainRigidbody->velocity() +
                                   transform().forward() * mcf_accelerate_sprintForce);
    // Raised with each push and not only when a boost begins, so a listener may get true several
    // times before the one false.
    onAccelerate.Raise(true);
}

void Motorcycle::StopAccelerate() {
    if (!mIsAccelerating) return;
    mIsAccelerating = false;
    onAccelerate.Raise(false);
    for (engine::ParticleSystem* system : mAccelerateParticles)
        system->Stop();
}

// The new duration replaces the time left, even if it is shorter, while the boost keeps its longer
// time. A repeated call returns before a second effect is attached; OnRunningUpdate ends the fever
// and destroys the effect.
void Motorcycle::StartFever(float duration) {
    mFeverLeft = duration;
    StartAccelerate(duration);
    if (isFever) return;
    isFever = true;
    mFeverEffect = GameManager::PlayITOEffect("wudi", mChassis, 0.f);
}

void Motorcycle::StartFever() {
    StartFever(attribute ? attribute->feverDuration : 0.f);
}

void Motorcycle::StartCapacity() {
    if (!template_) return;
    if (template_->capacity == MotorCapacity::fever)
        StartFever(template_->capacityDuration);
    else if (template_->capacity == MotorCapacity::acc)
        StartAccelerate(template_->capacityDuration);
}

// --- Steering ---

float Motorcycle::ClampTargetX() {
    // Casts one ray to each side along the world's x axis on every call, and writes the clamped
    // value back to targetX, so a drag beyond the road's edge is not stored up.
    const float left = CalcBoundaryPoint(-math::Right());
    const float right = CalcBoundaryPoint(math::Right());
    // Value-first: with a missed ray the bounds may cross, and then the nearer one wins.
    targetX = math::Clamp(targetX, left, right);
    // With a sensitivity of 0.15, a target 2 m away gives 0.3, and the factor reaches its limit of
    // 1 at about 6.7 m. It shrinks as the racer closes in, so the approach slows down by itself.
    return math::Clamp((targetX - transform().position().x) * mcf_horizontal_sensitivity, -1.f, 1.f);
}

float Motorcycle::CalcBoundaryPoint(const Vec3& dir) {
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(engine());
    Vec3 origin = transform().TransformPoint({0.f, 0.25f, 0.f});
    auto hit = physics.Raycast(origin, dir, engine::kInfinity, mBoundaryMask);
    // A running racer standing on something above the road (a rival's back) is over the road's edges
    // and its rays pass over them: the bounds would pin its target to the middle, no drag could steer
    // it off and the race could stall for good. It looks from the road under it instead. A racer in
    // the air still misses: the air holds it to the middle.
    if (float road = 0.f; !hit && mainFSM.activeState() == mRunningState && StandsOffTheRoad(road)) {
        origin.y = road + 0.25f;
        hit = physics.Raycast(origin, dir, engine::kInfinity, mBoundaryMask);
    }
    if (!hit) return 0.f;
    // The cosine of the angle between the ray and the wall's normal: 1 for a wall met squarely,
    // near 0 for one the ray grazes. The next line avoids dividing by almost nothing in that case.
    const float c = -glm::dot(dir, hit->normal);
    if (std::fabs(c) < 1e-4f) return hit->point.x;
    // Keeps the target off the wall by a margin that grows with its slant. A wall met squarely at
    // x = 5 gives 5 - 0.675 = 4.325; slanted by 30 degrees, 6 / 0.75 - 6 = 2, so the margin is
    // 1.414 + 0.675, about 2.09. The max guards the root against a cosine rounded slightly above
    // 1.
    return hit->point.x - dir.x * (std::sqrt(std::max(0.f, 6.f / (c * c) - 6.f)) + 0.675f);
}

bool Motorcycle::StandsOffTheRoad(float& roadY) {
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(engine());
    const Vec3 p = transform().position();
    // From above whatever the racer rests on, its own body left out.
    auto below =
        physics.BoxCast(p + math::Up() * kStandLook, kStandHalfSize, -math::Up(), math::Identity(),
                        kStandLook + kStandReach, mStandMask, engine::QueryTriggers::Ignore, mainRigidbody);
    // Nothing within reach means the racer is in the air; a road or ribbon layer means it stands
    // where it should. Either way the caller keeps its first result.
    if (!below || (mWheelContactMask & (engine::LayerMask(1) << below->layer))) return false;
    // Sees only road and ribbon layers, so it passes through whatever carries the racer and finds
    // the surface beneath. roadY is written only when the answer is true.
    auto road = physics.Raycast(p, -math::Up(), engine::kInfinity, mWheelContactMask);
    if (!road) return false;
    roadY = road->point.y;
    return true;
}
