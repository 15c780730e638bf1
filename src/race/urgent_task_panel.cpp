/*
 * Shows one mission during a race and settles it at the end. Build puts the layout under the root
 * canvas, and Init creates the mission, fills the widgets and queues the banner's two slides, the
 * second of which ends by growing the thumbnail and destroying the banner. Excute hands race
 * events to the mission and redraws when one counted, and TakeRewards pays and reports from the
 * same mission object. Both do nothing before Init has made the mission. ComingBanner reads the
 * banner's live position, so its answer changes from frame to frame.
 */
#include "race/urgent_task_panel.h"

#include <string>

#include <nlohmann/json.hpp>

#include "data/state/game_manager.h"
#include "data/tables/urgent_task_template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "ui/text_labels.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

UrgentTaskPanel* UrgentTaskPanel::Build(UrgentTaskTemplate* row) {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas) {
        LOG_ERROR("race") << "UrgentTaskPanel: no root canvas; the race has no urgent mission";
        return nullptr;
    }
    engine::Node* node = ZPUtils::Instantiate(kLayout, canvas->node());
    if (!node) {
        LOG_ERROR("race") << "UrgentTaskPanel: no layout '" << kLayout << "'; the race has no urgent mission";
        return nullptr;
    }
    // Under the scene's layers, as the rest of the race's HUD: a popup opened during the race (pause,
    // revive) lies over it.
    node->SetAsFirstSibling();
    auto* panel = node->AddComponent<UrgentTaskPanel>();
    panel->Init(row);
    return panel;
}

void UrgentTaskPanel::Init(UrgentTaskTemplate* row) {
    // A missing row is logged but does not stop the setup: the mission object is still made, and
    // later code tests the row before reading from it.
    if (!row) LOG_ERROR("race") << "UrgentTaskPanel: no mission row; the mission counts nothing";
    // The opposite signs make the two lines run in opposite directions.
    FlowEffect(ccline1_RawImage.get(), 2.f);
    FlowEffect(ccline2_RawImage.get(), -3.f);
    mUrgentTask = std::make_unique<UrgentTask>(row);
    TextLabels::Fill(node());
    if (engine::Text* desc = ccdesc_Text.get()) desc->SetText(mUrgentTask->description());
    if (engine::Image* icon = ccicon_Image.get(); icon && row)
        icon->SetSprite(WidgetAtlas::GetSprite(row->icon));
    if (engine::Text* progress = ccprogress_Text.get()) progress->SetText(mUrgentTask->progress());
    // The stamp is hidden by alpha alone, so the fade in Excute is enough to bring it out.
    if (engine::RawImage* stamp = ccgetted_RawImage.get()) stamp->SetColor(engine::Color(1.f, 1.f, 1.f, 0.f));
    engine::RectTransform* thumbnail = ccthumbnail_RectTransform.get();
    // The thumbnail stays at scale zero while the banner is up; the end of the banner's second
    // slide grows it.
    if (thumbnail) thumbnail->node()->transform().SetLocalScale(engine::Vec3(0.f));

    engine::RectTransform* entry = ccentry_RectTransform.get();
    if (!entry) {
        LOG_ERROR("race") << "UrgentTaskPanel: the layout has no \"entry\"; the thumbnail shows at once";
        // With no banner there is no slide whose end could show the thumbnail, so it gets its full
        // size here.
        if (thumbnail) thumbnail->node()->transform().SetLocalScale(engine::Vec3(1.f));
        return;
    }
    engine::Vec2 at = entry->anchoredPosition();
    // The start is set by hand before the first tween is made: a banner laid out at x 0 begins at
    // -1200 and slides to 0.
    at.x -= kBannerTravel;
    entry->SetAnchoredPosition(at);
    engine::tween::AnchoredMoveX(entry, 0.f, kSlide).SetEase(engine::Ease::OutSine);
    // The tween may outlive the panel, so its callback holds a weak handle and does nothing once
    // the panel is gone.
    engine::Weak<UrgentTaskPanel> self(this);
    // Both tweens are made now, so the delay counts from the start of the first slide and not from
    // its end: in from 0 to 0.3 s, standing until 2 s, gone at 2.3 s. The delay must stay longer
    // than kSlide, or both would drive x at once.
    engine::tween::AnchoredMoveX(entry, kBannerTravel, kSlide)
        .SetEase(engine::Ease::InSine)
        .SetDelay(kBannerStay)
        .OnComplete([self] {
            UrgentTaskPanel* panel = self.get();
            if (!panel) return;
            if (engine::RectTransform* thumb = panel->ccthumbnail_RectTransform.get())
                engine::tween::Scale(thumb->node(), 1.f, kSlide).SetEase(engine::Ease::OutBack);
            if (engine::RectTransform* banner = panel->ccentry_RectTransform.get())
                panel->engine().Destroy(banner->node());
        });
}

std::optional<RaceHud::Landing> UrgentTaskPanel::ComingBanner() const {
    const engine::RectTransform* entry = ccentry_RectTransform.get();
    // The banner is destroyed after its slide out, and a node waiting for destruction already
    // counts as gone.
    if (!entry || entry->node()->isBeingDestroyed()) return std::nullopt;
    // It comes in from the left to x 0 and leaves to the right.
    const float toGo = -entry->anchoredPosition().x;
    // At x -400 there are 400 units to go. At 0 it stands, and at 300 the value is -300, so it is
    // leaving; both give none.
    if (toGo <= 0.f) return std::nullopt;
    const engine::Node* parent = entry->node()->parent();
    const engine::Vec3 way(toGo, 0.f, 0.f);
    // The offset is in the parent's local units while a Landing wants world units. It is
    // transformed as a vector, so the parent's scale and rotation apply but its position does not.
    return RaceHud::Landing{entry->node(), parent ? parent->transform().TransformVector(way) : way};
}

void UrgentTaskPanel::FlowEffect(engine::RawImage* line, float speed) {
    if (!line) return;
    engine::Weak<engine::RawImage> weak(line);
    // Each loop starts where the last one ended: with speed 2, u goes from 0 to 2, then from 2 to
    // 4. Together with the linear ease this gives an even scroll with no jump back. Getter and
    // setter hold the image weakly, so a step after its death touches nothing.
    engine::tween::To(
        line->node(), [weak] { return weak ? weak->uvRect.x : 0.f; },
        [weak](const float& x) {
            if (engine::RawImage* image = weak.get()) image->uvRect.x = x;
        },
        line->uvRect.x + speed, 1.f)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental)
        .SetTarget(line);
}

void UrgentTaskPanel::Excute(UrgentTaskType type) {
    // False from the mission means the event changed nothing, so the text is neither rewritten nor
    // punched.
    if (!mUrgentTask || !mUrgentTask->Excute(type)) return;
    engine::Tweens& tweens = engine::Tweens::Of(engine());
    if (engine::Text* progress = ccprogress_Text.get()) {
        // A punch still running is finished first; otherwise the new one would start from a tilted
        // angle and settle there.
        tweens.Complete(progress->node());
        engine::tween::PunchRotation(progress->node(), engine::Vec3(0.f, 0.f, 16.f), 1.f, 10, 1.f);
        progress->SetText(mUrgentTask->progress());
    }
    if (mUrgentTask->state != UrgentTask::State::completed) return;
    if (engine::Text* progress = ccprogress_Text.get()) progress->node()->SetActive(false);
    // Only the height changes; the width is passed through as it stands.
    if (engine::RectTransform* thumb = ccthumbnail_RectTransform.get())
        engine::tween::SizeDelta(thumb, engine::Vec2(thumb->sizeDelta().x, kCompletedHeight), kSlide)
            .SetEase(engine::Ease::OutBack);
    if (engine::RawImage* stamp = ccgetted_RawImage.get()) {
        // The stamp waits for kSlide, the time the thumbnail takes to grow, then fades in quickly
        // while it bounces up to full size. Its scale is set to zero now, not after the delay.
        engine::tween::Fade(stamp, 1.f, 0.15f).SetDelay(kSlide);
        stamp->node()->transform().SetLocalScale(engine::Vec3(0.f));
        engine::tween::Scale(stamp->node(), 1.f, 0.6f).SetEase(engine::Ease::OutBounce).SetDelay(kSlide);
    }
}

void UrgentTaskPanel::TakeRewards() {
    if (!mUrgentTask) return;
    GameManager::TrackParams params = GameManager::TrackParams::object();
    engine::RectTransform* thumb = ccthumbnail_RectTransform.get();
    const UrgentTaskTemplate* row = mUrgentTask->template_;
    if (mUrgentTask->state == UrgentTask::State::completed) {
        // The gems take off from the thumbnail, so this has to come before it is switched off
        // below. Without a thumbnail they start at the panel itself.
        GameManager::FlyGemFrom(thumb ? thumb->node() : node());
        GameManager::AddGem(row ? row->gemRewardCount : 0, kGemSource);
        params["result"] = "success";
        params["percentage"] = 1;
    } else {
        params["result"] = "fail";
        const int target = row ? row->value : 0;
        // The share is a fraction, not a percent: 3 of 4 gives 0.75, on the same scale as the 1 of
        // a success. The casts avoid whole-number division, and a missing row or a target of 0
        // reports 0.
        params["percentage"] =
            target > 0 ? static_cast<double>(mUrgentTask->instanceValue) / static_cast<double>(target) : 0.0;
    }
    if (thumb) thumb->node()->SetActive(false);
    params["percentage_desc"] = mUrgentTask->progress();
    GameManager::Track(kEvent, std::move(params));
}
