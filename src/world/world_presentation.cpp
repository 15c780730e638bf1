#include "world/world_presentation.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "ui/sample_sound2d.h"
#include "ui/token_box.h"
#include "ui/zp_utils.h"
#include "world/particle_system_target.h"

namespace {

void MoveY(engine::Node* node, float dy) {
    // A panel made this frame is not laid out yet: its button would move from 0 and lose its place.
    if (auto* ui = engine::UiSystem::Of(node->engine())) ui->UpdateLayout();
    engine::Vec3 p = node->transform().localPosition();
    p.y += dy;
    node->transform().SetLocalPosition(p);
}

}  // namespace

engine::Node* WorldPresentation::Instantiate(std::string_view path, engine::Node* parent) {
    return ZPUtils::Instantiate(path, parent);
}

engine::Node* WorldPresentation::PlayFlyEffect(std::string_view path, engine::Node* begin,
                                               engine::Node* end) {
    SampleSound2D::PlayEffect("1010");
    engine::Node* n = ZPUtils::Instantiate(path);
    if (!n) return nullptr;
    // Under the root canvas (world pose kept) the particles draw with the UI, between its icons; at the
    // top of the scene the world's cameras would draw them at canvas coordinates.
    if (engine::Canvas* canvas = ZPUtils::RootCanvas()) n->SetParent(canvas->node(), true);
    if (begin) n->transform().SetPosition(ParticleSystemTarget::CanvasPointOf(begin, ZPUtils::RootCanvas()));
    if (auto* target = n->GetComponent<ParticleSystemTarget>())
        target->Target = engine::Weak<engine::Node>(end);
    else
        LOG_ERROR("effects") << "\"" << path << "\" has no ParticleSystemTarget; its particles fly nowhere";
    // Unscaled: reward panels fly currency while the race is frozen.
    engine::tween::DelayedCall(n->engine(), 2.f,
                               [weak = engine::Weak<engine::Node>(n)] {
                                   if (engine::Node* alive = weak.get()) alive->engine().Destroy(alive);
                               })
        .SetUnscaled()
        .SetLink(n);
    return n;
}

void WorldPresentation::FlyCurrency(Currency currency, engine::Node* begin) {
    TokenBox* bar = TokenBox::instance.get();
    if (!bar) return;
    switch (currency) {
        case Currency::coin:
            PlayFlyEffect("Effect/gold/gold", begin, bar->cccoinIconTransform());
            break;
        case Currency::gem:
            PlayFlyEffect("Effect/gold/gem", begin, bar->ccgemIconTransform());
            break;
        case Currency::flag:
            PlayFlyEffect("Effect/gold/flag", begin, bar->ccflagIconTransform());
            break;
    }
}

float WorldPresentation::RootCanvasScale() {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas) {
        LOG_WARN("ads") << "no root canvas: the native card sits at scale 1";
        return 1.f;
    }
    return canvas->scaleFactor();
}

void WorldPresentation::MakeRoomForNativeCard(engine::Node* window, bool buttonsBelow) {
    if (!window) return;
    MoveY(window, 200.f);
    if (buttonsBelow)
        for (const char* name : {"confirm", "getfree", "nothanks"})
            if (engine::Node* button = window->Find(name)) MoveY(button, -600.f);
}
