#include "world/rocket.h"

#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "data/state/game_manager.h"

void Rocket::Awake() {
    warHead = node()->Find("warhead");
    mLightBeam = GameManager::PlayEffect(kEffectName, node());
    engine::tween::LocalRotate(node(), {0.f, 360.f, 0.f}, 3.f, engine::RotateMode::Beyond360)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
    engine::tween::LocalMoveY(node(), 0.3f, 1.f)
        .SetRelative()
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
}
