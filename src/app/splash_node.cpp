/*
 * Plays the start-up screens as a chain of delayed steps and runs the callback given to Show at
 * the end. Show sets up badge and logos, ShowNotices swaps in the health or patent notices where
 * the edition has them, and RequestATT goes on to the tracking request, the privacy agreement or
 * straight to Complete. The tweens and delays carry this component as their id, so OnDestroy can
 * stop them together.
 */
#include "app/splash_node.h"

#include <optional>
#include <utility>

#include "app/difference_manager.h"
#include "app/game_application.h"
#include "app/message_agree.h"
#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/weak_call.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "ui/message_box.h"
#include "ui/text_labels.h"
#include "ui/widget_atlas.h"

namespace {

// Accepts null so that callers can pass a bound node straight from get().
void SetActive(engine::Node* node, bool active) {
    if (node) node->SetActive(active);
}

}  // namespace

SplashNode::SplashNode() {
    // Invoke in RequestATT finds the method by this string, so the two names must stay the same.
    RegisterMethod("OnTriggerATTRequest", &SplashNode::OnTriggerATTRequest);
}

void SplashNode::Awake() {
    TextLabels::Fill(node());
}

void SplashNode::OnDestroy() {
    engine::Tweens::Of(engine()).Kill(this);
}

void SplashNode::Show(std::function<void()> callback) {
    onCompleted = std::move(callback);

    const std::optional<std::string> badge = DifferenceManager::rightAge();
    if (engine::Node* rightAge = ccrightAge_Image.node()) {
        rightAge->SetActive(badge && !badge->empty());
        if (badge && !badge->empty()) {
            badgeAge_ = BadgeAge(*badge);
            // A missing sprite leaves the badge blank; nothing depends on it.
            if (auto sprite = WidgetAtlas::GetSprite(*badge)) ccrightAge_Image->SetSprite(std::move(sprite));
            if (CustomButton* button = ccrightAge_CustomButton.get())
                button->onClick.Subscribe([this] { OnClickRightAge(); }, this);
        }
    }

    SetActive(ccyandelLogo.get(), DifferenceManager::showMiddleeastLogo());
    SetActive(ccplindoLogo.get(), DifferenceManager::showPlindoLogo());
    SetActive(ccbristaneLogo.get(), DifferenceManager::showBristaneLogo());
    SetActive(ccquillaroLogo.get(), DifferenceManager::showQuillaroLogo());
    SetActive(cccalvenorLogo.get(), DifferenceManager::showCalvenorLogo());
    SetActive(ccdorrimaxLogo.get(), DifferenceManager::showDorrimaxLogo());

    if (engine::Node* logos = cclogoNode.get()) engine::tween::Scale(logos, 1.06f, 4.f).SetId(this);
    // Waits one fade length before it starts, so the logos are fully visible after two.
    if (engine::CanvasGroup* group = cclogoNode_CanvasGroup.get())
        engine::tween::Fade(group, 1.f, kFadeSeconds).SetDelay(kFadeSeconds).SetId(this);
    engine::tween::DelayedCall(engine(), kLogoSeconds, engine::WeakCall(this, &SplashNode::ShowNotices))
        .SetId(this);
}

void SplashNode::ShowNotices() {
    const bool health = DifferenceManager::showHealthTips();
    const bool patents = DifferenceManager::showPatents();
    SetActive(cchealthTips.get(), health);
    SetActive(ccpatents.get(), patents);
    // With no notice to show, the logos stay up and the next step runs at once.
    if (!health && !patents) {
        RequestATT();
        return;
    }
    if (engine::CanvasGroup* group = cclogoNode_CanvasGroup.get())
        engine::tween::Fade(group, 0.f, kFadeSeconds).SetId(this);
    // The delay equals the length of the logo fade, so the notices begin to appear just as the
    // logos are gone.
    if (engine::CanvasGroup* group = cctipsNode_CanvasGroup.get())
        engine::tween::Fade(group, 1.f, kFadeSeconds).SetDelay(kFadeSeconds).SetId(this);
    engine::tween::DelayedCall(engine(), kNoticeSeconds, engine::WeakCall(this, &SplashNode::RequestATT))
        .SetId(this);
}

void SplashNode::RequestATT() {
    GameApplication* app = GameApplication::Instance();
    if (app && app->NeedRequestAppTrackingTransparencyAuthorization(GameManager::attAppStoreReview())) {
        if (GameManager::attInduce()) {
            SetActive(ccATT.get(), true);
            if (engine::CanvasGroup* group = ccATT_CanvasGroup.get())
                engine::tween::Fade(group, 1.f, kFadeSeconds).SetId(this);
        }
        if (WidgetEvent* relay = ccATT_WidgetEvent.get())
            relay->onClick.Subscribe([this](WidgetEvent::Data&) { OnTriggerATTRequest(); }, this);
        // The request starts on a tap or after this wait, whichever comes first;
        // mHasTriggerATTRequest makes the later one do nothing.
        Invoke("OnTriggerATTRequest", kATTWaitSeconds);
        return;
    }
    if (!DifferenceManager::showPrivacyAgree()) {
        Complete();
        return;
    }
    // Create runs Complete immediately when the agreement is already stored or the dialog's layout
    // is missing, so the sequence does not stall on either.
    MessageAgree::Create(GameManager::GetText(DifferenceManager::privacyStringKey()), ccCanvas.get(),
                         engine::WeakCall(this, &SplashNode::Complete));
}

void SplashNode::OnTriggerATTRequest() {
    // Set before the request goes out, so a tap while the answer is pending cannot ask twice.
    if (mHasTriggerATTRequest) return;
    mHasTriggerATTRequest = true;
    GameApplication* app = GameApplication::Instance();
    // Without an application object nobody could answer the request, so the sequence moves on.
    if (!app) {
        Complete();
        return;
    }
    app->RequestAppTrackingTransparencyAuthorization(engine::WeakCall(this, &SplashNode::Complete));
}

void SplashNode::Complete() {
    // Several routes lead here; the flag lets onCompleted run for the first one only.
    if (completed_) return;
    completed_ = true;
    if (onCompleted) onCompleted();
}

void SplashNode::OnClickRightAge() {
    // A badge name without digits yields 0, and the notice then names 16.
    MessageBox::Create(AgeNotice(badgeAge_ > 0 ? badgeAge_ : 16), 0.6f);
}

// Reads the last run of digits in the name and returns 0 when there is none. For "icon_12+" the
// first loop steps back over the plus sign to end 7, the second stops at begin 5, and the digits
// add up as 1 * 10 + 2 = 12.
int SplashNode::BadgeAge(std::string_view badge) {
    size_t end = badge.size();
    while (end > 0 && (badge[end - 1] < '0' || badge[end - 1] > '9'))
        --end;
    size_t begin = end;
    // At most three digits are taken, which keeps the age below 1000 and the int from overflowing;
    // "2016" is read as 016, so 16.
    while (begin > 0 && badge[begin - 1] >= '0' && badge[begin - 1] <= '9' && end - begin < 3)
        --begin;
    int age = 0;
    for (size_t i = begin; i < end; ++i)
        age = age * 10 + (badge[i] - '0');
    return age;
}

// Builds the age notice as one text with a CRLF after the heading and after each item but the
// last. Only the first item follows the age passed in; the play hours for minors in the third are
// fixed text.
std::string SplashNode::AgeNotice(int age) {
    const std::string crlf = "\r\n";
    // Count first, then character: 58 spaces that indent the heading.
    std::string text(58, ' ');
    text += "适龄提示" + crlf;
    text += "1、 本游戏是一款休闲对战游戏，适用于年满" + std::to_string(age) +
            "周岁及以上的用户，建议未成年人在家长监护下使用游戏产品。" + crlf;
    text +=
        "2、 本游戏基于架空的故事背景和世界观，游戏中角色均为虚构，不会与现实生活混淆。游戏玩法基于控制自身"
        "角色与游戏内其他人物对抗比拼，鼓励玩家通过手眼协调合作达成目标，游戏中没有基于文字和语音的陌生人"
        "社交系统。" +
        crlf;
    text += "3、 本游戏中有用户实名认证系统，认证为未成年人的用户将接受以下管理：" + crlf;
    text +=
        "未实名账号不可登录体验游戏。已实名的未成年人用户仅在周五、周六、周日和法定节假日每日20时至21时使用1"
        "小时，其他时间均不得使用。游戏中不提供充值服务" +
        crlf;
    text += "4、 本游戏以休闲对战为主，有助于培养提升玩家的协调能力。";
    return text;
}
