#pragma once
// Bullet time and boss rockets of the race scene: a rocket ramp's air time (the rider takes the rocket,
// a treasure drops in ahead, the world slows and one touch throws the warhead at it) and the rockets a
// boss drops for the player to throw back. The scene makes it and puts it on its own node, so both live
// and go together; what it shares with the race (the racer, the boss, the HUD, the run's record) it
// reaches on the scene.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/subscriptions.h"

namespace engine {
class Collider;
class Node;
struct PointerEventData;
}  // namespace engine

class GameScene;
class GameSceneGunsight;
class MapElementJumpingPlatform;
class MotorcycleHost;
class Rocket;
class Treasure;

class GameSceneBulletTime : public engine::Component {
public:
    explicit GameSceneBulletTime(GameScene* scene) : mScene(scene) {}

    void OnHangTimeEnter(MapElementJumpingPlatform* platform);
    void OnHangTimeExit();
    void OnScreenTouchInHangTime(engine::PointerEventData& data);
    void OnAttackTreasureCompleted(bool hit);
    void ExitBulletTime();
    // A death in bullet time leaves it with the death's own time ramps and no pause button.
    void AbortBulletTime();
    // Tilts the main camera down (on) or back level, over 0.6 s of unscaled time.
    void SetCameraBulletTime(bool on);
    void SetVignettingEnabled(bool on, float duration);
    // A boss rocket picked up: thrown at the boss 1 s of scaled time later, put away 0.6 s after that.
    void OnGetRocket(engine::Collider* rocket);
    void OnShootBoss();
    void OnShootBossOver();

    bool isBulletTiming() const { return mIsBulletTiming; }
    // Whether the hang-time touch handler is on "FullScreenEvent".
    bool hangTimeTouchRegistered() const;
    // The aim marker, made at the first bullet time.
    GameSceneGunsight* gunsight() const { return mGunsight; }
    Rocket* lastRocket() const { return mLastRocket.get(); }
    Treasure* lastTreasure() const { return mLastTreasure.get(); }
    engine::Node* lastBossRocket() const { return mLastBossRocket.get(); }

private:
    // The treasure in place: the aim marker, the vignette, the slow world and the touch that throws.
    void OnTreasureEnterCompleted(Treasure* treasure);
    void RemoveHangTimeTouch();
    // Whether the racer that took the boss rocket is still the one racing.
    MotorcycleHost* BossRocketHost() const;
    engine::Node* FindNode(std::string_view name) const;

    GameScene* mScene;
    GameSceneGunsight* mGunsight = nullptr;
    engine::Weak<Rocket> mLastRocket;
    engine::Weak<Treasure> mLastTreasure;
    bool mIsBulletTiming = false;
    engine::Weak<engine::Node> mLastBossRocket;
    // The hang-time touch handler; it goes with the component.
    engine::Subscriptions mSubscriptions;
    engine::Weak<MotorcycleHost> mBossRocketHost;
};
