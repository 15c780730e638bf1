#pragma once
// An information popup under the root canvas with a title, a text, an amount and a feature button
// (which leaves it open); its close button shows after 2 s. It grants nothing.
#include <functional>
#include <string>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

class ContentInfoBox : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/ContentInfoBox";

    static ContentInfoBox* Create(int rewardCount, const std::string& title, const std::string& desc,
                                  const std::string& featureDescription, Callback onClickFeature,
                                  Callback onClose) {
        return factory(rewardCount, title, desc, featureDescription, std::move(onClickFeature),
                       std::move(onClose));
    }

private:
    static ContentInfoBox* Build(int rewardCount, const std::string& title, const std::string& desc,
                                 const std::string& featureDescription, Callback onClickFeature,
                                 Callback onClose);

public:
    static inline PanelFactory<ContentInfoBox*(int, const std::string&, const std::string&,
                                               const std::string&, Callback, Callback)>
        factory{&Build};
};
