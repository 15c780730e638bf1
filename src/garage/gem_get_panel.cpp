/*
 * Opens a popup that offers gems for a rewarded video and pays them once the ad is reported as
 * earned. Build creates the panel, registers the close callback, sets the title and calls Init,
 * which fixes the tag and the amount that OnClickGet later uses. A popup that cannot open still
 * runs the close callback, so its caller is not left waiting.
 */
#include "garage/gem_get_panel.h"

#include "data/state/game_manager.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

GemGetPanel* GemGetPanel::Build(engine::Node* parent, Callback closeCallback, const std::string& titleKey,
                                eAdsTag adsTag) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("garage") << "GemGetPanel: "
                            << (parent ? "the layout did not load" : "no parent to open under")
                            << "; taken as closed";
        // The garage, for one, has hidden its bottom page by now and shows it again in this
        // callback.
        if (closeCallback) closeCallback();
        return nullptr;
    }
    auto* panel = n->AddComponent<GemGetPanel>();
    if (closeCallback) panel->onClose.Subscribe(std::move(closeCallback));
    if (engine::Text* title = panel->cctitle_Text.get()) title->SetText(GameManager::GetText(titleKey));
    panel->Init(adsTag);
    return panel;
}

void GemGetPanel::Awake() {
    PopupPanel::Awake();
    TextLabels::Fill(node());
    if (CustomButton* close = ccclose_CustomButton.get())
        close->onClick.Subscribe([this] { OnClickClose(); }, this);
    if (CustomButton* get = ccget_CustomButton.get()) get->onClick.Subscribe([this] { OnClickGet(); }, this);
}

void GemGetPanel::Init(eAdsTag adsTag) {
    mAdsTag = adsTag;
    if (CustomButton* get = ccget_CustomButton.get()) get->SetAdsTag(adsTag);
    // Only the airdrop tag has its own amount and default; any other tag uses the getfree pair.
    const bool airdrop = adsTag == eAdsTag::reward_gem_airdrop;
    const int remote = airdrop ? GameManager::airdropRewardCount() : GameManager::getfreeGemRewardCount();
    const int fallback = airdrop ? kAirdropRewardDefault : kGetfreeRewardDefault;
    // Zero would show and pay nothing, a negative amount would take gems: the remote value is a mistake.
    if (remote < 1) {
        LOG_WARN("garage") << "GemGetPanel: remote "
                           << (airdrop ? "airdropRewardCount" : "getfreeGemRewardCount") << " " << remote
                           << " is below 1; " << fallback << " gems per ad instead";
    }
    // A remote 5 is used as it is, while 0 or -3 gives the default. The label and the payment both
    // take this one stored value, so they agree.
    mRewardCount = remote < 1 ? fallback : remote;
    if (engine::Text* count = ccgemCount_Text.get()) count->SetText(GameManager::KM(mRewardCount));
}

void GemGetPanel::OnClickGet() {
    if (adPending_ || closing()) return;
    adPending_ = true;
    engine::Weak<GemGetPanel> self(this);
    // Tag and amount are copied so that the callback can pay without the panel.
    const eAdsTag tag = mAdsTag;
    const int count = mRewardCount;
    GameManager::PlayRewardsVideoAds(tag, [self, tag, count](bool earned) {
        GemGetPanel* panel = self.get();
        // Cleared before the result is tested, so after an unfinished ad the button works again.
        if (panel) panel->adPending_ = false;
        if (!earned) return;
        // The gems are the player's even when the popup closed while the ad ran; the flight needs it.
        if (panel && !panel->node()->isBeingDestroyed()) GameManager::FlyGemFrom(panel->ccgemIcon.get());
        // Paid from the copied amount whether or not the flight was shown. The popup is not closed
        // here.
        GameManager::AddGem(count, AdsTagName(tag));
    });
}

void GemGetPanel::OnClickClose() {
    Close();
}
