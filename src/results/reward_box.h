#pragma once
// The small popup that shows one amount of coins or gems and grants it on its only button, under the
// source label the caller chose, then closes itself a second later. There is no way out without it.
#include <string>

#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

class RewardBox : public PopupPanel {
public:
    enum class RewardType { coin = 0, gem = 1 };

    RewardType mType = RewardType::coin;
    int mRewardCount = 0;
    std::string mRewardsTag;

    // Opened under the root canvas; none, logged, without one. An empty descKey leaves the description
    // out and gives the frame the height 700.
    static RewardBox* Create(RewardType type, int count, const std::string& titleKey,
                             const std::string& descKey, const std::string& rewardTag) {
        return factory(type, count, titleKey, descKey, rewardTag);
    }

private:
    static RewardBox* Build(RewardType type, int count, const std::string& titleKey,
                            const std::string& descKey, const std::string& rewardTag);

public:
    static inline PanelFactory<RewardBox*(RewardType, int, const std::string&, const std::string&,
                                          const std::string&)>
        factory{&Build};

    // Raised with the grant, inside the same store save: a caller marking a one-time reward as taken
    // does it here, so a kill leaves the balance and the mark both written or neither.
    engine::Event<> onGranted;

    void Init(RewardType type, int count, const std::string& rewardTag);
    void OnClickGet();

    Bound<engine::Node> ccbg{this, "bg"};
    Bound<engine::RectTransform> ccframe_RectTransform{this, "frame"};
    Bound<engine::Text> cctitle_Text{this, "title"};
    Bound<engine::Text> ccdesc_Text{this, "desc"};
    Bound<engine::Image> ccicon_Image{this, "icon"};
    Bound<engine::Text> cccount_Text{this, "count"};
    Bound<CustomButton> ccget_CustomButton{this, "get"};

protected:
    void Awake() override;

private:
    bool granted_ = false;
};
