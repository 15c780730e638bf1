/*
 * Runs the settings popup: it embeds the settings block, binds the link and service buttons, and
 * sizes the frame to the rows that show. Awake binds the buttons first and then calls OnRefreshUI,
 * which switches rows on or off by remote and per-build settings and adds up the height. Redeem,
 * the fan page and the hidden version entry close the panel as they lead elsewhere, and they check
 * closing() so that they act once. The legal buttons open a web page or a message box depending on
 * the application's tag.
 */
#include "features/setting_panel.h"

#include <string>

#include "app/difference_manager.h"
#include "app/game_application.h"
#include "core/ab_test_manager.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/services/device.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "features/cheating_box.h"
#include "features/redeem_box.h"
#include "features/setting_dashboard.h"
#include "ui/custom_button.h"
#include "ui/message_box.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

#ifndef MC_TERMS_URL
// Used only when the build defines no address of its own; the same holds for the privacy page
// below.
#define MC_TERMS_URL ""
#endif
#ifndef MC_PRIVACY_URL
#define MC_PRIVACY_URL ""
#endif

namespace {

// One name ties together RegisterMethod, Invoke and CancelInvoke; all three must use it or the
// delayed call is not found.
constexpr const char* kShowCheating = "OnShowCheating";
constexpr float kCheatingDelay = 2.f;
constexpr float kFrameHeight = 700.f;
constexpr float kFrameHeightWithLinks = 800.f;
constexpr float kSupportHeight = 30.f;

// The helpers below skip a node that is not in the layout, without logging, so a layout may leave
// out optional rows.
engine::Node* Find(engine::Node* root, const char* name) {
    return ZPUtils::FindSceneNodeByNameInAllChildren(root, name);
}
void SetActive(engine::Node* root, const char* name, bool on) {
    if (engine::Node* n = Find(root, name)) n->SetActive(on);
}
bool ActiveSelf(engine::Node* root, const char* name) {
    engine::Node* n = Find(root, name);
    // Reads the node's own flag, not its ancestors', so a parent that is still inactive does not
    // hide a row from the height sum.
    return n && n->activeSelf();
}
void SetText(engine::Node* root, const char* name, const std::string& text) {
    if (auto* t = ZPUtils::FindComponent<engine::Text>(root, name)) t->SetText(text);
}
GameApplication* Bridge() {
    return GameApplication::Instance();
}

}  // namespace

const char* SettingPanel::termsUrl() {
    return MC_TERMS_URL;
}
const char* SettingPanel::privacyUrl() {
    return MC_PRIVACY_URL;
}

SettingPanel* SettingPanel::Build(engine::Node* parent, Callback closeCallback) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "SettingPanel: "
                        << (parent ? "no layout " + std::string(kLayout) : "no layer to open on")
                        << "; closed at once";
        // The caller's closing step still runs when no panel can open, so whatever it undoes on
        // close is not left hanging. The callback has then run before Create returns null.
        if (closeCallback) closeCallback();
        return nullptr;
    }
    auto* panel = n->AddComponent<SettingPanel>();
    if (closeCallback) panel->onClose.Subscribe(std::move(closeCallback));
    return panel;
}

void SettingPanel::Awake() {
    PopupPanel::Awake();
    TextLabels::Fill(node());
    if (engine::Node* holder = Find(node(), "DashboardNode"))
        SettingDashboard::Create(holder);
    else
        LOG_ERROR("ui") << "SettingPanel: no \"DashboardNode\"";
    // Binds one member function to a named button. A missing button is logged and gives null, and
    // the others are still bound, so a caller that uses the result must check it.
    auto bind = [this](const char* name, void (SettingPanel::*handler)()) {
        auto* button = ZPUtils::FindComponent<CustomButton>(node(), name);
        if (!button) {
            LOG_ERROR("ui") << "SettingPanel: no button \"" << name << "\"";
            return static_cast<CustomButton*>(nullptr);
        }
        button->onClick.Subscribe([this, handler] { (this->*handler)(); }, this);
        return button;
    };
    bind("close", &SettingPanel::Close);
    SetText(node(), "version", GameManager::GetText("@3005", {ABTestManager::abtValue()}));
    // A disabled button takes no taps: without the remote switch the hidden entry does not exist.
    if (CustomButton* version = bind("version", &SettingPanel::OnClickVersion))
        version->SetEnabled(GameManager::platform().GetRemoteBool("cheating", false));
    SetText(node(), "privacy", GameManager::GetText("@120000"));
    SetText(node(), "user", GameManager::GetText("@120001"));
    bind("privacy", &SettingPanel::OnClickPrivacy);
    bind("healthMsg", &SettingPanel::OnClickHealthMsg);
    bind("user", &SettingPanel::OnClickUser);
    bind("redeem", &SettingPanel::OnClickRedeem);
    bind("facebook", &SettingPanel::OnClickFacebook);
    bind("qqgroup", &SettingPanel::OnClickQQGroup);
    bind("quit", &SettingPanel::OnClickQuit);
    // Registered before any tap can arrive, since OnClickVersion schedules the method by name
    // only.
    RegisterMethod(kShowCheating, [this] { OnShowCheating(); });
    OnRefreshUI();
}

void SettingPanel::OnRefreshUI() {
    engine::Node* root = node();
    SetActive(root, "redeem", RedeemBox::canRedeem());
    SetActive(root, "facebook", GameManager::facebookFansEnable());
    SetActive(root, "qqgroup", GameManager::qqGiftpackEnable());
    SetActive(root, "quit", DifferenceManager::showQuitButton());
    const bool userPrivacy = DifferenceManager::showUserPrivacy();
    const bool healthMsg = DifferenceManager::showHealthMsg();
    // The "agreement" row holds for either kind of link, so it shows when at least one of them
    // does.
    SetActive(root, "agreement", userPrivacy || healthMsg);
    SetActive(root, "user", userPrivacy);
    SetActive(root, "privacy", userPrivacy);
    SetActive(root, "healthMsg", healthMsg);

    // The height is summed from the nodes' state after the switching above, not from the flags: a
    // row absent from the layout adds nothing. With the links and the support line but no other
    // row it is 800 + 30 = 830.
    float h = ActiveSelf(root, "agreement") ? kFrameHeightWithLinks : kFrameHeight;
    if (ActiveSelf(root, "redeem")) h += kRowHeight;
    if (ActiveSelf(root, "quit")) h += kRowHeight;
    if (ActiveSelf(root, "facebook")) {
        SetActive(root, "facebookRewardIcon", !GameManager::facebookFansRewardGetted());
        h += kRowHeight;
    }
    if (ActiveSelf(root, "qqgroup")) {
        SetText(root, "qqgroupContent",
                GameManager::GetText("@3020", {GameManager::qqGiftpackQQGroupNumber()}));
        h += kRowHeight;
    }
    if (DifferenceManager::showSupportEmail()) {
        SetText(root, "support", GameManager::GetText("@3019"));
        h += kSupportHeight;
    } else {
        SetActive(root, "support", false);
    }
    // Only the height changes; the width stays as the layout set it.
    if (auto* frame = ZPUtils::FindComponent<engine::RectTransform>(root, "frame"))
        frame->SetSizeDelta(engine::Vec2(frame->sizeDelta().x, h));
}

void SettingPanel::OnClickVersion() {
    CancelInvoke(kShowCheating);
    // The old value is compared, so the ninth tap schedules the box. Each tap first cancels a
    // pending call, so a tenth within the 2 s drops it, and as the count is never reset, no later
    // tap on this panel schedules it again.
    if (mClickVersionTimes++ == 8) Invoke(kShowCheating, kCheatingDelay);
}

void SettingPanel::OnShowCheating() {
    // The call comes 2 s after the tap, and the panel may have begun to close in between.
    if (closing()) return;
    Close();
    CheatingBox::Create();
}

// Compares the application's tag with the en_gp one, ignoring ASCII case. Without an application
// instance the answer is false, and the two legal buttons fall back to message boxes.
bool SettingPanel::OpensWebPages() {
    const GameApplication* bridge = Bridge();
    if (!bridge) return false;
    return RedeemBox::LowerCase(bridge->appTag()) ==
           RedeemBox::LowerCase(DifferenceManager::AppTagName(DifferenceManager::eAppTag::en_gp));
}

void SettingPanel::OpenPage(const std::string& url, const char* what) {
    engine::Device* device = engine::Device::Of(engine());
    // Device::OpenUrl opens http and https only, never through a shell.
    if (!device || !device->OpenUrl(url))
        LOG_WARN("ui") << "SettingPanel: the " << what << " page did not open";
}

void SettingPanel::OnClickUser() {
    if (OpensWebPages())
        OpenPage(termsUrl(), "terms-of-service");
    else
        MessageBox::Create(GameManager::GetText(DifferenceManager::userStringKey()), 1.f);
}

void SettingPanel::OnClickPrivacy() {
    if (OpensWebPages())
        OpenPage(privacyUrl(), "privacy-policy");
    else
        MessageBox::Create(GameManager::GetText(DifferenceManager::privacyStringKey()), 1.f);
}

void SettingPanel::OnClickHealthMsg() {
    MessageBox::Create(GameManager::GetText("@3029"), 1.f);
}

void SettingPanel::OnClickRedeem() {
    // A second tap in the frame of the first finds the panel closing and opens no second box.
    if (closing()) return;
    // Closing first makes closing() true for the next tap. The redeem box opens under the root
    // canvas, not under this panel, so it does not go away with it.
    Close();
    RedeemBox::Create();
    GameManager::TrackClickButton(GameManager::eTrackClickButtonType::redeemcode);
}

void SettingPanel::OnClickFacebook() {
    if (closing()) return;
    engine::Device* device = engine::Device::Of(engine());
    // The address is remote text: only an http or https page counts as opened, and only an opened
    // page may lead to the fan-page reward when the game comes back to the front.
    if (!device || !device->OpenUrl(GameManager::facebookFansUrl())) {
        LOG_WARN("ui") << "SettingPanel: the fan page did not open; no reward waits for it";
        return;
    }
    // Set only past the failure return above, so a page that did not open leaves the flag
    // untouched and the panel open for another try.
    GameManager::justClickFacebookFansUrl = true;
    SetActive(node(), "facebookRewardIcon", false);
    Close();
}

// Leaves the panel open, unlike the redeem and fan-page buttons, so the number can be copied
// again.
void SettingPanel::OnClickQQGroup() {
    if (GameApplication* bridge = Bridge())
        bridge->WriteText2Pasteboard(GameManager::qqGiftpackQQGroupNumber());
    GameManager::SetQqGiftpackQQGroupNumberHasCopied(true);
}

void SettingPanel::OnClickQuit() {
    if (GameApplication* bridge = Bridge()) bridge->QuitApp();
}
