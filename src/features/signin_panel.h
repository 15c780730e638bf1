#pragma once
// The daily sign-in: one calendar row per local day, on pages of five. Coins and gems may be taken
// multiplied by a rewarded advert; a weapon or vehicle is obtained and selected and changed gets true
// (weapon) or false (vehicle). The sign-in count lives in GameManager; the panel keeps nothing.
#include <functional>
#include <vector>

#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Node;
}
struct SigninTemplate;

class SigninPanel : public RewardedPopupPanel {
public:
    using Callback = std::function<void()>;
    using BoolCallback = std::function<void(bool)>;
    static constexpr const char* kLayout = "UI/Prefabs/SigninPanel";
    static constexpr int kSlots = 5;

    static SigninPanel* Create(engine::Node* parent, Callback closeCallback, BoolCallback changed) {
        return factory(parent, std::move(closeCallback), std::move(changed));
    }

private:
    static SigninPanel* Build(engine::Node* parent, Callback closeCallback, BoolCallback changed);

public:
    static inline PanelFactory<SigninPanel*(engine::Node*, Callback, BoolCallback)> factory{&Build};

    std::function<void(bool)> onChanged;
    std::vector<engine::Node*> mItems;
    std::vector<SigninTemplate*> mSigninTemplates;

    void OnClickGet();
    void OnClickGetfree();
    // Pays the row due and closes; once per panel.
    void GetRewards(int multiple);
    void ResetPage();
    void ResetItems(int signinTimes);
    void OnTickBySecond();

    // The page's first row for s rows collected of n: the page holding row s, the last page once all
    // are collected, never before the first row.
    static int PageStart(int s, int n);
    // The advert's multiplier; a remote value below 1 counts as 1.
    static int GetfreeMultiple();

protected:
    void Awake() override;
    // The home page's own native card stays: this popup never shows one.
    void OnDestroy() override { PopupPanel::OnDestroy(); }

private:
    SigninTemplate* Row(int index) const;
};
