#pragma once
// A pedestrian on the road: it idles, walks (moved by its walk animation) and turns aside when its way
// is blocked. Once struck it flies as a rag doll, and it is removed by where its pelvis landed rather
// than where it stood.
#include "core/lite_fsm.h"
#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"
#include "engine/core/process_reset.h"
#include "engine/physics/physics_types.h"
#include "world/map_element.h"

namespace engine {
class Animator;
class Collider;
class Node;
}  // namespace engine

class MapElementWalker : public MapElement, public engine::CollisionListener {
public:
    static constexpr const char* kPelvisName = "Bip001 Pelvis";
    static constexpr const char* kSkeletonName = "Bip001";
    // The standing figure the walk animates; the rag doll's bones carry parts of their own, so the figure
    // is hidden when they fly.
    static constexpr const char* kFigureName = "body";
    static constexpr const char* kWarningPath = "Entities/Information/warning";
    static constexpr float cBoxCastDistance = 1.f;
    // Below this share of the racer's speed the touch is a glancing one.
    static constexpr float kStrikeMinShare = 0.15f;

    // A racer ran a walker over: the walker and the collider that entered its trigger.
    static inline engine::ProcessEvent<MapElementWalker*, engine::Collider*> onBeStriked;

    MapElementType type() const override { return MapElementType::Walker; }
    std::string resPathPrefix() const override { return "Entities/MapElement/Walker/"; }
    float refz() const override;
    void Enter() override;
    void Serialize(const Json& entry) override;
    OrderedJson ToJson() const override;

    // The path test: something within a step ahead.
    bool HasObstacleInView() const;
    // Turns the walker into a rag doll thrown with this velocity (higher bones faster).
    void Death(const engine::Vec3& throwVelocity);

    bool isWalking() const;
    void isWalking(bool walking);

    void OnTriggerEnter(engine::Collider* other) override;

    LiteFSM mGameFSM;
    engine::Weak<engine::Collider> mMainCollider;
    engine::Weak<engine::Animator> mMainAnimator;
    engine::Weak<engine::Node> mSelfTrans;
    engine::Weak<engine::Node> mRagdollTrans;
    engine::Weak<engine::Node> mWarning;
    engine::Vec3 mBoxCastSize{0.f};
    int mAnimatorWalkingID = 0;
    bool hasWarning = true;
    float mNextCheckTickTime = 0.f;

protected:
    void Update() override;

private:
    void AddStates();
};
