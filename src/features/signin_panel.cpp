/*
 * Draws one page of the sign-in calendar and pays the row that is due, plainly or multiplied by a
 * rewarded advert. The collected count from GameManager doubles as the zero-based index of the due
 * row, and both drawing and paying start from it. ResetPage picks one of three states: everything
 * collected, a reward to take now, or a countdown that redraws the page when it reaches zero. Both
 * reward buttons end in GetRewards, which takes the panel's exit, pays, raises the count and
 * closes.
 */
#include "features/signin_panel.h"

#include <cstdint>
#include <string>

#include "data/state/game_manager.h"
#include "data/state/shop_data.h"
#include "data/state/shop_manager.h"
#include "data/tables/motorcycle_template.h"
#include "data/tables/signin_template.h"
#include "data/tables/weapon_template.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/custom_button.h"
#include "ui/panel_nodes.h"
#include "ui/widget_atlas.h"
#include "ui/zp_utils.h"

namespace {

using panel_nodes::Find;
using panel_nodes::FindC;
using panel_nodes::SetText;
using panel_nodes::Show;

// The same name registers, starts and cancels the repeating call, so the three uses must agree.
constexpr const char* kTick = "OnTickBySecond";

// Takes channels of 0 to 255. The float divisor matters: an integer division would turn every
// value below 255 into 0.
engine::Color Rgb(int r, int g, int b) {
    return engine::Color(r / 255.f, g / 255.f, b / 255.f, 1.f);
}
bool PaysCoins(const SigninTemplate& row) {
    return row.coinRewardCount >= 1;
}
// Coins win: a row that lists both coins and gems pays its coins alone. GetRewards tests in the
// same order, so the amount shown by the advert button matches what is paid.
bool PaysGems(const SigninTemplate& row) {
    return !PaysCoins(row) && row.gemRewardCount >= 1;
}
// What the advert multiplies: coins, else gems.
int PaidAmount(const SigninTemplate& row) {
    return PaysCoins(row) ? row.coinRewardCount : PaysGems(row) ? row.gemRewardCount : 0;
}

}  // namespace

// The close callback runs on either path: at once when nothing could be built, otherwise through
// onClose. A caller must therefore accept a null result with its callback already run.
SigninPanel* SigninPanel::Build(engine::Node* parent, Callback closeCallback, BoolCallback changed) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    if (!n) {
        LOG_ERROR("ui") << "SigninPanel: " << (parent ? "the layout did not load" : "no parent to open under")
                        << "; closed at once, nothing signed in";
        if (closeCallback) closeCallback();
        return nullptr;
    }
    auto* panel = n->AddComponent<SigninPanel>();
    if (closeCallback) panel->onClose.Subscribe(std::move(closeCallback), panel);
    panel->onChanged = std::move(changed);
    return panel;
}

// Integer division rounds s down to a page boundary. With n = 10, s = 7 gives 5, while s = 10
// gives 10, which is past the end, so it steps back to 5 and the finished calendar still shows its
// last page. An empty calendar gives 0, then -5, which the last line lifts to 0.
int SigninPanel::PageStart(int s, int n) {
    const int a = (s / kSlots) * kSlots;
    const int d = a < n ? a : a - kSlots;
    return d < 0 ? 0 : d;
}

int SigninPanel::GetfreeMultiple() {
    const int m = GameManager::signinGetfreeMultiple();
    if (m >= 1) return m;
    // The flag limits the warning to one line however often the page is redrawn; the armed
    // callback clears it again. The value itself is read afresh on each call.
    static bool logged = false;
    if (!logged) {
        static engine::ProcessResetOnce once;
        once.Arm([] { logged = false; });
        logged = true;
        LOG_WARN("ui") << "SigninPanel: remote signinGetfreeMultiple " << m << " is below 1; counted as 1";
    }
    return 1;
}

// Gives null for an index outside the calendar. Callers rely on this for slots past the last day
// and for a count that has no row.
SigninTemplate* SigninPanel::Row(int index) const {
    if (index < 0 || index >= static_cast<int>(mSigninTemplates.size())) return nullptr;
    return mSigninTemplates[static_cast<size_t>(index)];
}

// The slots, the calendar rows and the tick's registration must all be in place before ResetPage,
// which draws from the first two and may start the tick.
void SigninPanel::Awake() {
    RewardedPopupPanel::Awake();
    FillLabels();
    engine::Node* root = node();
    OnTap(FindC<CustomButton>(root, "close"), [this] {
        if (TakeExit()) Close();
    });
    OnTap(FindC<CustomButton>(root, "getfree"), [this] { OnClickGetfree(); });
    OnTap(FindC<CustomButton>(root, "get"), [this] { OnClickGet(); });
    SetText(root, "multiple", "x" + std::to_string(GetfreeMultiple()));
    SetText(root, "completed", GameManager::GetText("@5005"));
    mItems.clear();
    for (int i = 1; i <= kSlots; ++i) {
        const std::string name = "item0" + std::to_string(i);
        engine::Node* slot = Find(root, name.c_str());
        // A missing slot is still stored, as null, so that the position in mItems stays equal to
        // the slot's place on the page.
        if (!slot) LOG_ERROR("ui") << "SigninPanel: no slot \"" << name << "\"";
        mItems.push_back(slot);
    }
    mSigninTemplates = SigninTemplate::Lis();
    RegisterMethod(kTick, &SigninPanel::OnTickBySecond);
    ResetPage();
}

void SigninPanel::ResetItems(int s) {
    const int n = static_cast<int>(mSigninTemplates.size());
    const int d = PageStart(s, n);
    // The due row's slot on this page. With s = 7 and a page starting at 5 it is slot 2: slots 0
    // and 1 are stamped as collected, slot 2 turns green, and 3 and 4 stay plain. With s = 10 of
    // 10 it is 5, which matches no slot, so all five are stamped.
    const int c = s - d;
    for (int i = 0; i < kSlots; ++i) {
        engine::Node* slot = i < static_cast<int>(mItems.size()) ? mItems[static_cast<size_t>(i)] : nullptr;
        if (!slot) continue;
        auto* bg = FindC<engine::Image>(slot, "bg");
        auto* icon = FindC<engine::Image>(slot, "icon");
        auto* title = FindC<engine::Text>(slot, "title");
        auto* count = FindC<engine::Text>(slot, "count");
        engine::Node* getted = Find(slot, "getted");
        const int r = d + i;
        const SigninTemplate* row = Row(r);
        engine::Color countColour = Rgb(67, 77, 118);
        if (bg) bg->SetColor(Rgb(234, 234, 242));
        // The due slot is highlighted whether or not it can be collected yet, so during the
        // countdown it marks the next reward.
        if (i == c && row) {
            countColour = engine::Color::White();
            if (bg) bg->SetColor(Rgb(120, 233, 101));
            if (getted) getted->SetActive(false);
        } else if (getted) {
            // A slot without a row is never stamped, even if its index lies below the count.
            getted->SetActive(row && r < s);
        }
        if (count) {
            count->SetText("");
            count->SetColor(countColour);
        }
        if (title) {
            title->SetColor(countColour);
            // A calendar not in whole pages leaves the page's last slots without a day.
            title->SetText(row ? GameManager::GetText("@5002", {int64_t{r} + 1}) : std::string());
        }
        if (icon) {
            icon->node()->SetActive(row != nullptr);
            if (row) icon->SetSprite(WidgetAtlas::GetSprite(row->icon));
        }
        // Stays empty for a weapon or vehicle row and for a slot without a day. The icon's lower
        // offset then drops from 40 to 0, while its left offset is kept.
        std::string amount;
        if (row && row->coinRewardCount > 0)
            amount = "x " + GameManager::KM(row->coinRewardCount);
        else if (row && row->gemRewardCount > 0)
            amount = "x " + GameManager::KM(row->gemRewardCount);
        if (count) count->SetText(amount);
        if (icon)
            if (auto* rt = icon->node()->GetComponent<engine::RectTransform>())
                rt->SetOffsetMin(engine::Vec2(rt->offsetMin().x, amount.empty() ? 0.f : 40.f));
    }
}

// Safe to call again at any time: it stops the running tick and hides the parts of every state
// before showing those of the current one.
void SigninPanel::ResetPage() {
    CancelInvoke(kTick);
    const int s = GameManager::signinTimes();
    const int n = static_cast<int>(mSigninTemplates.size());
    ResetItems(s);
    engine::Node* root = node();
    for (const char* name : {"get", "getfree", "remainingTime", "completed"})
        Show(root, name, false);
    // An empty calendar also ends here, since 0 >= 0, so the code below has at least one row to
    // offer.
    if (s >= n) {
        Show(root, "completed", true);
        return;
    }
    if (GameManager::canSignin()) {
        const SigninTemplate* row = Row(s);
        Show(root, "get", true);
        auto* get = FindC<engine::RectTransform>(root, "get");
        if (row && PaidAmount(*row) > 0) {
            Show(root, "getfree", true);
            // The plain button shrinks and moves left to make room for the advert button; without
            // an advert it is wide and centred. Both branches set position and size, so neither
            // depends on an earlier drawing.
            if (get) {
                get->SetAnchoredPosition(engine::Vec2(-165.f, 90.f));
                get->SetSizeDelta(engine::Vec2(200.f, 120.f));
            }
            // The advert pays the multiple of what the row pays: coins, else gems, never their sum.
            SetText(root, "getfreeCount", GameManager::KM(int64_t{GetfreeMultiple()} * PaidAmount(*row)));
            if (auto* coin = FindC<engine::Image>(root, "getfreeCoin"))
                coin->SetSprite(WidgetAtlas::GetSprite(PaysCoins(*row) ? "sign_coin1" : "game_diamond"));
        } else if (get) {
            get->SetAnchoredPosition(engine::Vec2(0.f, 90.f));
            get->SetSizeDelta(engine::Vec2(300.f, 120.f));
        }
        return;
    }
    Show(root, "remainingTime", true);
    // Registered before its first step runs, so that a redraw in that step cancels it.
    InvokeRepeating(kTick, 0.f, 1.f);
}

void SigninPanel::OnTickBySecond() {
    const int t = GameManager::signinRemainingTimes();
    char text[32];
    // Minutes are the total minutes less those in full hours: t = 3725 gives 1, 62 - 60 = 2 and 5,
    // shown as 01:02:05.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t / 3600, t / 60 - t / 3600 * 60, t % 60);
    SetText(node(), "remainingTimeCount", text);
    // The redraw cancels this tick and reads the sign-in state again, which brings up the button
    // once the day can be collected.
    if (t == 0) ResetPage();
}

void SigninPanel::OnClickGet() {
    GetRewards(1);
}

void SigninPanel::OnClickGetfree() {
    // While the advert plays no button takes a tap; a failure leaves the page as it was.
    RequestRewardedAd(eAdsTag::reward_signin_getfree, [this](bool success) {
        if (success) GetRewards(GetfreeMultiple());
    });
}

// The multiple applies to coins and gems; a weapon or vehicle is given once whatever it is.
void SigninPanel::GetRewards(int multiple) {
    // Taken before anything is paid, so a second call that is refused the exit leaves without
    // paying.
    if (!TakeExit()) return;
    const int rowIndex = GameManager::signinTimes();
    const SigninTemplate* row = Row(rowIndex);
    if (!row) {
        LOG_ERROR("ui") << "SigninPanel: no calendar row " << rowIndex << " to pay";
        Close();
        return;
    }
    const std::string label = multiple > 1 ? "signin_ad" : "signin";
    // The day's reward and the day count in one save: a kill between them would pay the day twice.
    PlayerStore::SaveScope oneSave;
    // An empty name means that the row paid nothing, and the tracking below is skipped.
    std::string rewardName;
    int rewardCount = 0;
    if (row->coinRewardCount >= 1) {
        GameManager::FlyCoinFrom(node());
        // Widened to 64 bits before the multiplication, so a large reward times the multiple
        // cannot overflow an int.
        GameManager::AddCoin(int64_t{multiple} * row->coinRewardCount, label);
        rewardName = "coin";
        // The tracked count is the row's own, not the multiplied one; the multiple is sent beside
        // it as a separate value.
        rewardCount = row->coinRewardCount;
    } else if (row->gemRewardCount >= 1) {
        GameManager::FlyGemFrom(node());
        GameManager::AddGem(int64_t{multiple} * row->gemRewardCount, label);
        rewardName = "diamond";
        rewardCount = row->gemRewardCount;
    } else if (row->weaponReward || row->motorReward) {
        ShopManager* shop = ShopManager::Instance();
        // A row with both a weapon and a vehicle gives the weapon.
        const bool weapon = row->weaponReward != nullptr;
        if (weapon) {
            // Without a shop manager the iterator is a default one that must not be compared, so
            // the test below checks shop first.
            auto it =
                shop ? shop->weaponDic.find(row->weaponReward->key) : decltype(shop->weaponDic)::iterator{};
            if (shop && it != shop->weaponDic.end()) {
                it->second->Get("signin");
                shop->SetSelectedWeapon(it->second);
            } else {
                LOG_ERROR("ui") << "SigninPanel: the player has no weapon " << row->weaponReward->key;
            }
        } else {
            auto it = shop ? shop->motorcycleDic.find(row->motorReward->key)
                           : decltype(shop->motorcycleDic)::iterator{};
            if (shop && it != shop->motorcycleDic.end()) {
                it->second->Get("signin");
                shop->SetSelectedMotorcycle(it->second);
            } else {
                LOG_ERROR("ui") << "SigninPanel: the player has no motorcycle " << row->motorReward->key;
            }
        }
        // Raised after the selection, so a listener that reads the shop finds the new item
        // selected.
        if (onChanged) onChanged(weapon);
        rewardName = weapon ? "weapon" : "motor";
        rewardCount = 1;
    } else {
        // The content check refuses such rows; one that slips through pays nothing rather than a guess.
        LOG_ERROR("ui") << "SigninPanel: calendar row " << row->key << " pays nothing";
    }
    if (!rewardName.empty())
        GameManager::TrackActivity(GameManager::eTrackActivityType::signin, rewardName, rewardCount,
                                   std::to_string(multiple));
    // Built from the index read at the start, so the count moves on by exactly the row handled
    // here. It must stay inside the save scope above.
    GameManager::SetSigninTimes(rowIndex + 1);
    Close();
}
