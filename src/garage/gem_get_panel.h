#pragma once
// The gem gift: its get button plays a rewarded video and grants the gift's gems on success.
#include <functional>
#include <string>

#include "data/state/ads_tag.h"
#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class GemGetPanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/GemGetPanel";

    static GemGetPanel* Create(engine::Node* parent, Callback closeCallback, const std::string& titleKey,
                               eAdsTag adsTag) {
        return factory(parent, std::move(closeCallback), titleKey, adsTag);
    }

private:
    static GemGetPanel* Build(engine::Node* parent, Callback closeCallback, const std::string& titleKey,
                              eAdsTag adsTag);

public:
    static inline PanelFactory<GemGetPanel*(engine::Node*, Callback, const std::string&, eAdsTag)> factory{
        &Build};
};
