#pragma once
// A rival racer (group 1), made on the map's start grid from a row of the level's rivals. It dodges what
// its box casts see ahead, drifts back from the road's edges, paces itself against the player's racer
// (waits when far ahead, sprints behind, idles ahead within the pursuit window), strikes back only after
// enough hits, and shows its place on a badge, an emoji when the scene asks and a revenge mark.
#include <string>

#include "core/lite_fsm.h"
#include "data/tables/ai_template.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"
#include "world/motorcycle.h"

namespace engine {
class Material;
class MeshRenderer;
class Node;
}  // namespace engine
class GameWorldMap;
struct SuitTemplate;

class MotorcycleAI : public Motorcycle {
public:
    static constexpr const char* kBadgeTextKey = "@23005";
    static constexpr const char* kEmojiPath = "Entities/Information/emoji";
    static constexpr const char* kRevengedPath = "Entities/Information/revenged";
    // What the box casts report when they meet nothing.
    static constexpr float kNothingHit = 99999.f;
    // Stopped this far behind the player's racer, a rival goes at once; closer, it lingers this long.
    static constexpr float kStopBehindDistance = 5.f;
    static constexpr float kStopLinger = 5.f;
    static constexpr float kDeathLinger = 8.f;

    // A random vehicle of the row at its level, placed where the model puts it; none (logged) when
    // the row names no vehicle or its model is not packaged.
    static MotorcycleAI* Create(GameWorldMap* map, AITemplate* row);

    void Init(GameWorldMap* map) override;
    void InitAI(AITemplate* row);
    void Play() override;
    void Stop() override;
    void ShowEmoji(bool happy) override;
    void MarkRevenged() override;
    void UnmarkRevenged() override;
    void OnRankChanged() override;
    // The hit of Motorcycle, then the beat-back count; a rival killed by it goes 8 s later.
    void BeAttacked(Motorcycle* aggressor, const engine::Vec3& hitPoint, int combo) override;
    using Motorcycle::BeAttacked;

    // Distances to what the box casts find: ahead along +z, and to either side.
    float forwardHitDistance();
    float leftHitDistance();
    float rightHitDistance();

    // The player's racer, set by the map (none until it registers).
    engine::Weak<Motorcycle> host;
    AITemplate* aiTemplate = nullptr;
    LiteFSM steeringFSM;
    bool canBeatBack() const { return mCanBeatBack; }
    bool canAttack() const { return mCanAttack; }
    int hurtTimes() const { return mHurtTimes; }
    float waitingDistance() const { return mWaitingDistance; }
    float maxPursuitPosition() const { return mMaxPursuitPosition; }
    bool isRevenged() const { return static_cast<bool>(mRevengedMark); }
    engine::MeshRenderer* rankBadge() const { return mRankBadge; }
    engine::Node* emoji() const { return mEmoji.get(); }
    engine::MeshRenderer* bodyRenderer() const { return mBodyRenderer; }

protected:
    void LateUpdate() override;
    void DriveStep(float dt) override;
    void Pacing();
    void OnSteerRunning(LiteFSMState& state);
    void OnSteerTurning(LiteFSMState& state);
    void OnSteerAligning(LiteFSMState& state);
    // The distance along direction to the first thing on the mask, or kNothingHit.
    float BoxCast(const engine::Vec3& direction, engine::LayerMask mask);
    void SetBodyColor(float r, float g, float b, float a);

    engine::LayerMask mForwardMask = 0;
    engine::LayerMask mSidewaysMask = 0;
    engine::Vec3 mBoxHalfSize{0.5f, 10.f, 0.8f};
    bool mCanBeatBack = false;
    int mHurtTimes = 0;
    float mMaxPursuitPosition = 0.f;
    float mCastDistance = 0.f;
    float mPursuitDistance = 0.f;
    float mPursuitWidth = 0.f;
    float mSpeedScale = 1.f;
    float mIdlingScale = 1.f;
    float mSprintScale = 1.f;
    float mWaitingDistance = 0.f;
    engine::MeshRenderer* mRankBadge = nullptr;
    engine::Material* mRankBadgeMaterial = nullptr;
    engine::Weak<engine::Node> mEmoji;
    engine::Material* mEmojiMaterial = nullptr;
    engine::Weak<engine::Node> mRevengedMark;
    engine::MeshRenderer* mBodyRenderer = nullptr;
    bool mTurnLeft = false;
};
