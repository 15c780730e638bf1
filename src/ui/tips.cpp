#include "ui/tips.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "ui/zp_utils.h"

void Tips::Show(const std::string& text, float posY, int fontSize, float duration) {
    Tips* tips = sLastTips.get();
    if (tips && tips->isBeingDestroyed()) tips = nullptr;
    if (!tips) {
        engine::Canvas* canvas = ZPUtils::RootCanvas();
        if (!canvas) {
            LOG_ERROR("ui") << "Tips: no root canvas to show \"" << text << "\" under";
            return;
        }
        engine::Node* n = ZPUtils::Instantiate("UI/Prefabs/Tips", canvas->node());
        if (!n) return;
        tips = n->AddComponent<Tips>();
        sLastTips = engine::Weak<Tips>(tips);
        if (auto* g = tips->ccTips_CanvasGroup.get()) g->SetAlpha(0.f);
        n->transform().SetLocalPosition(engine::Vec3(128.f, posY, 0.f));
        engine::tween::LocalMoveX(n, 0.f, 0.3f).SetEase(engine::Ease::OutBack).SetUnscaled();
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
        if (auto* rect = tips->ccTips_RectTransform.get())
            rect->SetSizeDelta(engine::Vec2(label->preferredWidth() + 64.f, 64.f));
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
