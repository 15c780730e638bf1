#pragma once
// The popup that gives a fixed number of gems for each rewarded ad watched: wherever gems are short
// (the garages, the recommended item offer) and as the home page's air-drop gift. It stays open after
// a reward, so the player can watch again, until its close button.
//
// The home page's gift box opens it as
//   GemGetPanel::Create(<race scene's "PopupLayer">, <show the home layer again>, "@30009",
//                       eAdsTag::reward_gem_airdrop);
// and a garage short of gems with "@10001" and eAdsTag::reward_gem_getfree.
#include <functional>
#include <string>

#include "data/state/ads_tag.h"
#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class GemGetPanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/GemGetPanel";
    // The amounts when the remote values are missing or unusable.
    static constexpr int kAirdropRewardDefault = 60;
    static constexpr int kGetfreeRewardDefault = 50;

    // Without a parent or the layout nothing opens and closeCallback runs at once (logged), so a caller
    // waiting for the close goes on; the popup otherwise, which callers need not keep.
    static GemGetPanel* Create(engine::Node* parent, Callback closeCallback, const std::string& titleKey,
                               eAdsTag adsTag) {
        return factory(parent, std::move(closeCallback), titleKey, adsTag);
    }
    // The placement and the amount per ad, read once here.
    void Init(eAdsTag adsTag);
    void OnClickGet();
    void OnClickClose();

    eAdsTag mAdsTag = eAdsTag::none;
    int mRewardCount = 0;
    bool adPending() const { return adPending_; }

    Bound<engine::Text> cctitle_Text{this, "title"};
    Bound<engine::Node> ccgemIcon{this, "gemIcon"};
    Bound<engine::Text> ccgemCount_Text{this, "gemCount"};
    Bound<CustomButton> ccget_CustomButton{this, "get"};
    Bound<CustomButton> ccclose_CustomButton{this, "close"};

protected:
    void Awake() override;

private:
    static GemGetPanel* Build(engine::Node* parent, Callback closeCallback, const std::string& titleKey,
                              eAdsTag adsTag);

public:
    static inline PanelFactory<GemGetPanel*(engine::Node*, Callback, const std::string&, eAdsTag)> factory{
        &Build};

private:
    bool adPending_ = false;
};
