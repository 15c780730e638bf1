#include "ui/tips.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "ui/zp_utils.h"

namespace {
// The width of the toast's parent canvas, less a margin each side.
float MaxWidth(engine::Node* toast) {
    engine::Node* parent = toast->parent();
    auto* rect = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
    float width = rect ? rect->rect().width : 0.f;
    return width > 96.f ? width - 32.f : 1e9f;
}

void ArmPlacerReset() {
    static engine::ProcessResetOnce once;
    once.Arm([] { Tips::SetPlacer(nullptr, nullptr); });
}
}  // namespace

void Tips::SetPlacer(engine::Component* owner, Placer placer) {
    ArmPlacerReset();
    sPlacerOwner = engine::Weak<engine::Component>(owner);
    sPlacer = owner ? std::move(placer) : nullptr;
}

void Tips::Fit(float room) {
    engine::Text* label = ccText_Text.get();
    auto* rect = ccTips_RectTransform.get();
    if (!label || !rect) return;
    // One line of the text's width; a text wider than the room wraps inside it instead of running off
    // both edges.
    const float width = label->preferredWidth() + 64.f;
    label->horizontalOverflow =
        width > room ? engine::HorizontalWrapMode::Wrap : engine::HorizontalWrapMode::Overflow;
    if (width <= room) {
        rect->SetSizeDelta(engine::Vec2(width, 64.f));
    } else {
        rect->SetSizeDelta(engine::Vec2(room, 64.f));
        if (auto* ui = engine::UiSystem::Of(engine())) ui->UpdateLayout();
        rect->SetSizeDelta(engine::Vec2(room, std::max(64.f, label->preferredHeight() + 24.f)));
    }
}

float Tips::Place(float posY) {
    if (!sPlacerOwner || sPlacerOwner->isBeingDestroyed() || !sPlacer) return posY;
    auto* rect = ccTips_RectTransform.get();
    if (!rect) return posY;
    engine::UiSystem* ui = engine::UiSystem::Of(engine());
    const float room = MaxWidth(node());
    if (mNarrowed) {
        mNarrowed = false;
        Fit(room);
        if (ui) ui->UpdateLayout();
    }
    if (std::optional<float> y = sPlacer(*rect)) return *y;
    // No row is free across the whole width (buttons down both sides of the page): the widest toast,
    // in more lines, that fits between them, but no narrower than a third of the canvas.
    const float full = rect->rect().width;
    for (float width = full - kNarrowStep; width >= room / 3.f; width -= kNarrowStep) {
        Fit(width);
        if (ui) ui->UpdateLayout();
        if (std::optional<float> y = sPlacer(*rect)) {
            mNarrowed = true;
            return *y;
        }
    }
    Fit(room);
    if (ui) ui->UpdateLayout();
    return posY;
}

void Tips::MoveToPlace() {
    if (auto* ui = engine::UiSystem::Of(engine())) ui->UpdateLayout();
    engine::Vec3 at = node()->transform().localPosition();
    at.y = Place(at.y);
    node()->transform().SetLocalPosition(at);
}

void Tips::PlaceAgain() {
    Tips* tips = sLastTips.get();
    if (!tips || tips->isBeingDestroyed() || !sPlacer) return;
    tips->MoveToPlace();
}

void Tips::Show(const std::string& text, float posY, int fontSize, float duration) {
    Tips* tips = sLastTips.get();
    if (tips && tips->isBeingDestroyed()) tips = nullptr;
    const bool fresh = !tips;
    if (fresh) {
        engine::Canvas* canvas = ZPUtils::RootCanvas();
        if (!canvas) {
            LOG_ERROR("ui") << "Tips: no root canvas to show \"" << text << "\" under";
            return;
        }
        engine::Node* n = ZPUtils::Instantiate("UI/Prefabs/Tips", canvas->node());
        if (!n) return;
        tips = n->AddComponent<Tips>();
        static engine::ProcessResetOnce once;
        once.Arm([] { sLastTips.reset(); });
        sLastTips = engine::Weak<Tips>(tips);
        if (auto* g = tips->ccTips_CanvasGroup.get()) g->SetAlpha(0.f);
    }
    engine::CanvasGroup* group = tips->ccTips_CanvasGroup.get();
    engine::Engine& e = tips->engine();
    if (group) {
        engine::Tweens::Of(e).Kill(group);
        engine::tween::Fade(group, 1.f, 0.15f).SetUnscaled().SetId(group);
    }
    if (engine::Text* label = tips->ccText_Text.get()) {
        label->SetFontSize(fontSize);
        label->SetText(text);
    }
    tips->Fit(MaxWidth(tips->node()));
    tips->mNarrowed = false;
    // Placed after the size is set and laid out, or the layout pass would put the rect's own anchored
    // position back over the new place.
    engine::Node* n = tips->node();
    if (fresh) {
        if (auto* ui = engine::UiSystem::Of(e)) ui->UpdateLayout();
        n->transform().SetLocalPosition(engine::Vec3(128.f, tips->Place(posY), 0.f));
        engine::tween::LocalMoveX(n, 0.f, 0.3f).SetEase(engine::Ease::OutBack).SetUnscaled();
    } else if (sPlacer) {
        // The scene's HUD may have changed since: the new text goes where it is clear now.
        tips->MoveToPlace();
    }
    if (group) {
        engine::Weak<Tips> weak(tips);
        engine::tween::Fade(group, 0.f, 0.3f)
            .SetDelay(duration)
            .SetUnscaled()
            .SetId(group)
            .OnComplete([weak] {
                if (Tips* t = weak.get()) t->engine().Destroy(t->node());
            });
    }
}

void Tips::OnDestroy() {
    if (sLastTips.Is(this)) sLastTips.reset();
}
