/*
 * Runs the pickup's two phases as tweens on one node. Awake starts two endless idle loops, and
 * AppendToPlayer swaps them for a short settle to the mount's local origin. mLightBeam links the
 * phases: the first fills it, the second destroys it.
 */
#include "world/rocket.h"

#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "world/player.h"

void Rocket::Awake() {
    warHead = node()->Find("warhead");
    mLightBeam = GameManager::PlayEffect(kEffectName, node());
    engine::tween::LocalRotate(node(), {0.f, 360.f, 0.f}, 3.f, engine::RotateMode::Beyond360)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
    // Rises 0.3 in one second and sinks back in the next.
    engine::tween::LocalMoveY(node(), 0.3f, 1.f)
        .SetRelative()
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

Rocket* Rocket::AppendToPlayer(Player* player) {
    engine::Node* mount = player ? player->rockectMountPoint() : nullptr;
    if (!mount) {
        LOG_ERROR("rocket") << "no rider's \"weaponRocket\" to take the rocket; it stays where it is";
        return this;
    }
    node()->SetParent(mount, true);
    // Must come before the settle tweens: they run on the same node, so a later kill by its id
    // would take them too.
    engine::Tweens::Of(engine()).Kill(engine::TweenId(static_cast<const void*>(node())));
    engine::tween::LocalRotate(node(), {0.f, 0.f, 0.f}, 0.15f).SetEase(engine::Ease::InSine);
    engine::tween::LocalMove(node(), {0.f, 0.f, 0.f}, 0.15f).SetEase(engine::Ease::InSine);
    if (engine::Node* beam = mLightBeam.get()) engine().Destroy(beam);
    mLightBeam.reset();
    return this;
}
