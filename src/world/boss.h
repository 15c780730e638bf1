#pragma once
// The boss of a boss level: it drives ahead of its target, drifts between the road halves, drops rocket
// pick-ups, attacks on timers (delayed calls "PreAttack" and "ExcuteAttack", per kind), and flies the
// rockets thrown at it home; each one that arrives takes a hit point, and its attribute row follows the
// hit points it has left. At 0 it breaks into loose pieces and the component goes.
#include <string>

#include "data/tables/boss_attribute_template.h"
#include "data/tables/boss_template.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/mathx.h"
#include "engine/core/object.h"

namespace engine {
class Node;
}
class Motorcycle;

class Boss : public engine::Component {
public:
    static constexpr const char* kRocketPath = "Entities/Boss/rocket";
    // Speed the boss closes in at while it is nearer its target than keepDistance.
    static constexpr float kChaseSpeed = 80.f;
    static constexpr float kWarheadSpeed = 20.f;
    // Pick-ups are dropped once their z is this close ahead of the boss.
    static constexpr float kRocketDropAhead = 50.f;
    static constexpr float kRocketLifetime = 10.f;
    // The drift flips sides only once the boss is this close to its lane.
    static constexpr float kDriftSettled = 0.3f;

    // The row's model (no parent) with the component of its kind, initialised; none (logged) when the
    // model is not packaged or the row names no kind.
    static Boss* Create(BossTemplate* row);

    virtual void Init();
    virtual void OnAttributeChanged(BossAttributeTemplate* now, BossAttributeTemplate* old);
    // Takes over a thrown rocket's warhead and flies it home.
    virtual void BeAttacked(engine::Node* warhead, Motorcycle* aggressor);
    virtual void Play();

    engine::Event<> onDeath;
    // The player's racer, set by the race scene: followed and attacked.
    engine::Weak<engine::Node> target;
    // Where thrown rockets fly.
    engine::Node* attackTarget = nullptr;
    // The row; `template` is a C++ keyword, hence the underscore.
    BossTemplate* template_ = nullptr;
    BossAttributeTemplate* attribute = nullptr;
    int HP = 0;
    engine::Vec3 velocity{0.f};

    float followX() const { return mFollowX; }
    float nextRocketZ() const { return mNextRocketZ; }
    engine::Node* warhead() const { return mWarhead.get(); }
    engine::Node* triggerEffect() const { return mTriggerEffect.get(); }
    // The attribute row for these hit points: the first at full health.
    static int AttributeIndex(int maxHP, int HP, int rowCount);

protected:
    void Awake() override;
    void Update() override;
    double GameTime() const;
    float DeltaTime() const;
    // Uniform whole number in [min, max] of the attribute's combo range.
    int RandomCombo() const;
    void ChooseAttribute();
    void OnRandomFollow();
    void DropRocket();
    void FlyWarhead(float dt);
    // Bursts where it is and takes nothing: the warhead's thrower is gone, or its boss is.
    void BurstHarmlessly(engine::Node* warhead);
    // Destroys it, its first child 2 s later.
    void DropWarhead(engine::Node* warhead);
    void Die();

    float mFollowBlend = 0.f;
    float mFollowX = 0.f;
    float mNextRocketZ = 0.f;
    engine::Node* mWarheadRoot = nullptr;
    engine::Node* mWarheadRotateNode = nullptr;
    engine::Weak<engine::Node> mWarhead;
    engine::Weak<Motorcycle> mAggressor;
    bool mHasAggressor = false;
    engine::Weak<engine::Node> mTriggerEffect;
    // The component goes only at the end of the frame it dies in, and delayed calls due in that frame
    // still run: every attack step checks this first, or a dead boss throws one last grenade.
    bool mDead = false;
    bool mLateRocketLogged = false;
};
