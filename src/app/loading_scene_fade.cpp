/*
 * Covers and uncovers the screen during a scene switch by tweening the alpha of one image. Enter
 * and Exit differ only in the alpha they pass to FadeTo, which reports back through the callback
 * even when there is no image.
 */
#include "app/loading_scene_fade.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_tweens.h"

void LoadingSceneFade::Awake() {
    if (!image && !imagePath.empty())
        if (engine::Node* n = engine::FindNodeField(*this, imagePath, "LoadingSceneFade", "image"))
            image = engine::Weak<engine::Image>(n->GetComponent<engine::Image>());
    // Comes last because the base Awake calls Enter, which needs the image already resolved.
    LoadingScene::Awake();
}

void LoadingSceneFade::Enter(Done callback) {
    FadeTo(1.f, std::move(callback));
}

void LoadingSceneFade::Exit(Done callback) {
    FadeTo(0.f, std::move(callback));
}

void LoadingSceneFade::FadeTo(float alpha, Done callback) {
    engine::Image* cover = image.get();
    if (!cover) {
        // Without a cover the switch still runs, only unseen.
        LOG_ERROR("scene") << "LoadingSceneFade on '" << node()->name() << "' has no cover image";
        if (callback) callback();
        return;
    }
    // Enter and Exit drive the same alpha, so a fade still running on the cover is stopped before
    // the next begins.
    engine::Tweens::Of(engine()).Kill(cover);
    engine::tween::Fade(cover, alpha, kFadeSeconds)
        .SetUnscaled()
        .SetId(cover)
        .OnComplete(std::move(callback));
}
