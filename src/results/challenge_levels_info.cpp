/*
 * Draws a challenge run's progress as a row of dots with a reward icon. Awake does all the drawing
 * in one pass: it picks the icon from the challenge's prize and the shop's ownership flag, clamps
 * the run's level to a dot, then spreads, colours and animates the dots around it. It does not
 * follow later changes of the level. MarkDeath works on the dot that Awake chose, stopping its
 * endless punch and moving the mark onto it.
 */
#include "results/challenge_levels_info.h"

#include <algorithm>
#include <cstdlib>

#include "data/state/challenge_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_manager.h"
#include "data/tables/activity_challenge_reward_template.h"
#include "data/tables/activity_challenge_template.h"
#include "data/tables/motorcycle_template.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

namespace {
constexpr engine::Color kCleared{0.f, 1.f, 0.f, 1.f};
constexpr engine::Color kCurrent{1.f, 0.92156863f, 0.015686275f, 1.f};
constexpr engine::Color kRewardPulse{0.75f, 0.75f, 0.75f, 1.f};
// Awake gives the current dot this scale, and MarkDeath puts it back after stopping the punch.
constexpr float kCurrentScale = 1.5f;
// Whole units pushed away from the current dot at distance 1; 8 / d further out, in whole numbers.
constexpr int kSpread = 8;
}  // namespace

ChallengeLevelsInfo* ChallengeLevelsInfo::Build(engine::Node* parent) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "ChallengeLevelsInfo: "
                        << (parent ? "the layout did not load" : "no parent to show under") << "; no strip";
        return nullptr;
    }
    return n->AddComponent<ChallengeLevelsInfo>();
}

int ChallengeLevelsInfo::dotCount() const {
    return static_cast<int>(std::min<size_t>(kDotCount, node()->childCount()));
}

engine::Node* ChallengeLevelsInfo::dot(int index) const {
    // A level's dot is found by child order alone, so a node put before the dots in the layout
    // would shift every level by one.
    return index >= 0 && index < dotCount() ? node()->child(static_cast<size_t>(index)) : nullptr;
}

void ChallengeLevelsInfo::Awake() {
    // The mark is emptied, whatever text the layout gave it, until MarkDeath writes to it.
    if (engine::Text* mark = ccdeathMark_Text.get()) mark->SetText("");

    ChallengeManager* challenge = ChallengeManager::instance();
    ActivityChallengeTemplate* activity = challenge ? challenge->currentChallengeTemplate() : nullptr;
    // Index 8 is the ninth reward, the one for the strip's last level; a shorter list gives no
    // prize.
    ActivityChallengeRewardTemplate* prize =
        activity && activity->rewardsList.size() > 8 ? activity->rewardsList[8] : nullptr;
    ShopManager* shop = ShopManager::Instance();
    ShopDataMotorcycle* prizeItem = nullptr;
    // The prize is found by its key in the shop's data. If any link on the way is missing,
    // prizeItem stays null.
    if (prize && prize->motor && shop) {
        auto it = shop->motorcycleDic.find(prize->motor->key);
        if (it != shop->motorcycleDic.end()) prizeItem = it->second;
    }
    if (engine::Image* icon = ccchallengeRewardIcon_Image.get()) {
        if (!prizeItem)
            LOG_ERROR("ui") << "ChallengeLevelsInfo: the challenge names no prize vehicle; a gem shown";
        // No prize is treated like an owned one: the gem is shown, and prizeItem is not read when
        // it is null.
        const bool owned = !prizeItem || prizeItem->getted;
        icon->SetSprite(WidgetAtlas::GetSprite(owned ? std::string("challengebar_diamond")
                                                     : prizeItem->template_->thumbnail));
    }

    const int dots = dotCount();
    // Leaving here also protects the clamp below, whose upper bound would be -1 with no dots.
    if (dots == 0) {
        LOG_ERROR("ui") << "ChallengeLevelsInfo: the layout has no dots";
        return;
    }
    const int level = challenge ? challenge->levelIndex() : 0;
    // A theme longer than the strip would point past the last dot.
    mCurrentDot = std::clamp(level, 0, dots - 1);
    if (mCurrentDot != level)
        LOG_WARN("ui") << "ChallengeLevelsInfo: level index " << level << " drawn on dot " << mCurrentDot;

    for (int j = 0; j < dots; ++j) {
        engine::Node* d = dot(j);
        // The current dot keeps its place; skipping it also keeps the distance below from being
        // zero.
        if (j != mCurrentDot) {
            // Whole-number division: distances 1, 2, 3 and 4 give shifts of 8, 4, 2 and 2, and 5
            // to 8 give 1. In a strip of nine no dot is further away than 8, so each one moves by
            // at least 1.
            const int shift = kSpread / std::abs(j - mCurrentDot);
            const float dx = static_cast<float>(j < mCurrentDot ? -shift : shift);
            // The anchored position: a fresh layout's local positions are only set by the first layout pass.
            if (auto* rect = d->GetComponent<engine::RectTransform>()) {
                rect->SetAnchoredPosition(rect->anchoredPosition() + engine::Vec2(dx, 0.f));
            } else {
                // A dot without a rect has no anchored position, so its local one is moved
                // instead.
                engine::Vec3 p = d->transform().localPosition();
                p.x += dx;
                d->transform().SetLocalPosition(p);
            }
        }
        auto* image = d->GetComponent<engine::Image>();
        // Dots after the current one match neither branch and keep the layout's colour and size.
        if (j < mCurrentDot) {
            if (image) image->SetColor(kCleared);
        } else if (j == mCurrentDot) {
            if (image) image->SetColor(kCurrent);
            // The scale is set before the punch is made, so the punch swings about 1.5 and not
            // about the layout's size.
            d->transform().SetLocalScale(engine::Vec3(kCurrentScale));
            // On the game clock, unlike the reward's pulse below.
            engine::tween::PunchScale(d, engine::Vec3(0.15f), 1.f, 10, 1.f).SetLoops(-1);
        }
    }
    // Yoyo runs the colour to the grey and back, 0.3 s each way, without end. On unscaled time it
    // goes on while the game's time is slowed or stopped.
    if (mCurrentDot == kDotCount - 1)
        if (engine::Image* icon = ccchallengeRewardIcon_Image.get())
            engine::tween::ColorTo(icon, kRewardPulse, 0.3f)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetUnscaled();
}

void ChallengeLevelsInfo::MarkDeath() {
    // mCurrentDot is a valid index after Awake, so this is null only when the layout has no dots.
    engine::Node* d = dot(mCurrentDot);
    if (!d) {
        LOG_ERROR("ui") << "ChallengeLevelsInfo: no dot to mark the death on";
        return;
    }
    // Killed where they stand: completing an endless punch would snap the dot to some other size.
    engine::Tweens::Of(engine()).Kill(d);
    // The kill can leave the dot at any point of its swing, so the resting scale is written back.
    d->transform().SetLocalScale(engine::Vec3(kCurrentScale));
    engine::Text* mark = ccdeathMark_Text.get();
    if (!mark) {
        LOG_ERROR("ui") << "ChallengeLevelsInfo: no \"deathMark\"";
        return;
    }
    mark->SetText("X");
    // Without keeping the world placement, the mark takes the dot's space as its own. The local
    // values below are then relative to the dot, and at scale 1 the mark is drawn 1.5 times as
    // large, like the dot.
    mark->node()->SetParent(d, false);
    mark->node()->transform().SetLocalScale(engine::Vec3(1.f));
    mark->node()->transform().SetLocalPosition(engine::Vec3(0.f));
    // Both anchors go to the middle of the dot, so that an anchored position of zero means its
    // centre whatever anchors the layout gave the mark.
    if (auto* rect = mark->node()->GetComponent<engine::RectTransform>()) {
        rect->SetAnchorMin(engine::Vec2(0.5f));
        rect->SetAnchorMax(engine::Vec2(0.5f));
        rect->SetAnchoredPosition(engine::Vec2(0.f));
    }
}
