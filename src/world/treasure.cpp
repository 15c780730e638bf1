/*
 * Runs one treasure box from its drop to its end. Awake starts the entrance and the gunsight's
 * sweep, BeAttacked hangs the thrown warhead below mWarheadRoot and settles hit or miss at once,
 * and Update flies that root until the outcome can be shown. The distance test in Update therefore
 * only times the burst of a hit that is already decided. A set warhead marks a throw in flight,
 * and both outcomes clear it. The callback leaves its member before it is called, so it cannot run
 * twice for one throw.
 */
#include "world/treasure.h"

#include <cmath>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "ui/sample_sound2d.h"
#include "ui/zp_utils.h"
#include "world/player.h"

using engine::Vec3;

Treasure* Treasure::Create(Player* player) {
    engine::Node* instance = ZPUtils::Instantiate(kPath);
    if (!instance) {
        LOG_ERROR("treasure") << "'" << kPath << "' is not packaged; no treasure";
        return nullptr;
    }
    auto* treasure = instance->AddComponent<Treasure>();
    treasure->player = player;
    // Without a player there is nothing to follow, and Update leaves the treasure where it is.
    treasure->followTarget = player ? player->node() : nullptr;
    return treasure;
}

void Treasure::Awake() {
    box = node()->Find("box");
    gunSight = node()->Find("gunsight");
    // Three nodes share the flight: the root moves forward, mWarheadRotate spins, and the warhead
    // below it swings sideways. Each motion has a node of its own, so none overwrites another.
    mWarheadRoot = node()->Find("warheadRoot");
    if (!mWarheadRoot) mWarheadRoot = node()->CreateChild("warheadRoot");
    mWarheadRotate = mWarheadRoot->Find("warheadRotate");
    if (!mWarheadRotate) mWarheadRotate = mWarheadRoot->CreateChild("warheadRotate");
    if (!box || !gunSight)
        LOG_ERROR("treasure") << "'" << node()->name()
                              << "' lacks \"box\" or \"gunsight\"; every throw misses";

    if (gunSight) {
        gunSight->transform().SetLocalPosition({-3.5f, 0.f, 0.f});
        // Swings between -3.5 and 3.5, one second each way, without end. With the sine easing the
        // sight is within 1 of the middle for about 0.18 s of each pass.
        mSweep = engine::tween::LocalMoveX(gunSight, 3.5f, 1.f)
                     .SetEase(engine::Ease::InOutSine)
                     .SetLoops(-1, engine::LoopType::Yoyo)
                     .SetUnscaled();
    }
    // Without a box there is no entrance, so the raise of onEnterCompleted below is not reached
    // either.
    if (!box) return;
    box->transform().SetLocalPosition({0.f, 12.f, 0.f});
    engine::tween::LocalMoveY(box, 0.f, 0.6f).SetEase(engine::Ease::OutBack).SetUnscaled();
    engine::tween::PunchScale(box, {0.3f, -0.6f, 0.3f}, 1.f, 10, 1.f)
        .SetEase(engine::Ease::OutSine)
        .SetDelay(0.3f)
        .SetUnscaled();
    engine::tween::LocalRotate(box, {0.f, 360.f, 0.f}, 0.6f, engine::RotateMode::Beyond360)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetUnscaled()
        .OnComplete([this] {
            // The idle turn, one round in 3 s, starts only after the quick one so that the two do
            // not both drive the rotation. It is not set unscaled, so it slows down with game
            // time.
            engine::tween::LocalRotate(box, {0.f, 360.f, 0.f}, 3.f, engine::RotateMode::Beyond360)
                .SetRelative()
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Incremental);
            onEnterCompleted.Raise();
        });
}

bool Treasure::hasHitTheTarget() const {
    return gunSight && box && std::fabs(gunSight->transform().localPosition().x) < 1.f;
}

void Treasure::Update() {
    if (engine::Node* rider = followTarget.get()) {
        const Vec3 p = rider->transform().position();
        // Stays in the middle of the road, 1 above and 15 ahead of the rider. The warhead's root
        // is a child and is carried along, so kWarheadSpeed is its speed relative to the treasure.
        transform().SetPosition({0.f, p.y + 1.f, p.z + 15.f});
    }
    engine::Node* flying = warhead.get();
    if (!flying) return;
    const float dt = engine().time().deltaTime();
    engine::Transform& root = mWarheadRoot->transform();
    // A hit is steered at the box anew each frame, while a miss keeps the direction of the throw.
    if (mHit && box) root.LookAt(box->transform().position());
    root.SetLocalPosition(root.localPosition() +
                          root.localRotation() * Vec3(0.f, 0.f, 1.f) * (dt * kWarheadSpeed));
    mFlight += dt;
    if (mHit && box) {
        if (glm::distance(box->transform().position(), flying->transform().position()) < kHitDistance) {
            SampleSound2D::PlayEffect("1003");
            if (engine::Node* burst = GameManager::PlayITOEffect("baozha", node(), 5.f))
                burst->transform().SetLocalPosition(box->transform().localPosition());
            // Needs the box as its starting point, so it runs before the box is destroyed.
            GameManager::PlayFlyEffect("Effect/Diamonds/Diamonds", box,
                                       player ? player->spinePoint : nullptr);
            engine().Destroy(box);
            // box is a plain pointer. Cleared, it makes Leave and hasHitTheTarget stop short of
            // the destroyed node.
            box = nullptr;
            HideRenderers(flying);
            warhead.reset();
            followTarget.reset();
            Finish(true);
        }
        // A hit flies until it arrives; the limits below are for misses only.
        return;
    }
    // A warhead thrown without a forward component along the road would never pass kMissZ.
    if (root.localPosition().z > kMissZ || mFlight >= kMissFlightSeconds) {
        const Vec3 at = flying->transform().position();
        std::function<void(bool)> callback = std::move(onAttackCompleted);
        onAttackCompleted = nullptr;
        // warhead is still set here, so a new throw from inside the callback is refused. After a
        // hit it has been cleared by the time Finish runs.
        if (callback) callback(false);
        SampleSound2D::PlayEffect("1003");
        if (engine::Node* burst = GameManager::PlayITOEffect("baozha", node(), 5.f))
            burst->transform().SetPosition(at);
        HideRenderers(flying);
        warhead.reset();
        Leave();
    }
}

void Treasure::Finish(bool hit) {
    std::function<void(bool)> callback = std::move(onAttackCompleted);
    // A moved-from std::function may still hold something, so it is emptied explicitly. That
    // happens before the call, so a callback set during the call is kept.
    onAttackCompleted = nullptr;
    if (callback) callback(hit);
}

void Treasure::BeAttacked(engine::Node* thrown, std::function<void(bool)> callback) {
    // A refused throw answers its own callback and leaves the flying warhead and its callback
    // untouched.
    if (!thrown || warhead) {
        LOG_ERROR("treasure") << (thrown ? "a second throw while one flies" : "a throw without a warhead")
                              << "; it misses";
        if (callback) callback(false);
        return;
    }
    warhead = thrown;
    onAttackCompleted = std::move(callback);
    mFlight = 0.f;
    // The root takes the warhead's pose before it becomes its ancestor, so its forward axis is the
    // direction of the throw.
    mWarheadRoot->transform().SetPositionAndRotation(thrown->transform().position(),
                                                     thrown->transform().rotation());
    thrown->SetParent(mWarheadRotate, true);
    engine::Random& random = engine::GlobalRandom();
    // Four turns of 0.5 to 1 s each, so the spin lasts between 2 and 4 s.
    engine::tween::LocalRotate(mWarheadRotate, {0.f, 0.f, 360.f}, 0.5f + random.Range(0.f, 0.5f),
                               engine::RotateMode::Beyond360)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(4, engine::LoopType::Incremental)
        .SetUnscaled();
    engine::tween::LocalMoveX(thrown, 1.5f + random.Range(0.f, 0.5f), 1.f)
        .SetEase(engine::Ease::OutSine)
        .SetLoops(2, engine::LoopType::Yoyo)
        .SetUnscaled();
    GameManager::PlayITOEffect("trail", thrown, 0.f);
    SampleSound2D::PlayEffect("1001");
    // The sweep stops where it is, and that decides the throw.
    mSweep.Kill();
    mHit = hasHitTheTarget();
    if (mHit) {
        // Plays at the moment of the throw, not when the warhead reaches the box.
        GameManager::PlayEffect("Explode", node());
        GamePlatform::Installed().TapticImpact(GamePlatform::TapticImpactType::Medium);
    }
}

void Treasure::Leave() {
    followTarget.reset();
    if (!box) return;
    // Ends the tweens registered under the box, the endless turn among them, which would otherwise
    // work against the rotation started next.
    engine::Tweens::Of(engine()).Kill(engine::TweenId(static_cast<const void*>(box)));
    engine::tween::LocalRotate(box, {0.f, 360.f, 0.f}, 0.6f, engine::RotateMode::Beyond360)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetUnscaled();
    engine::tween::LocalMoveY(box, 8.f, 0.6f).SetRelative().SetEase(engine::Ease::InBack).SetUnscaled();
}

// Only switches the renderers off; the node itself stays alive and is not destroyed here.
void Treasure::HideRenderers(engine::Node* node) {
    std::vector<engine::Renderer*> renderers;
    node->GetComponentsInChildren<engine::Renderer>(renderers, true);
    for (engine::Renderer* r : renderers)
        r->SetEnabled(false);
}
