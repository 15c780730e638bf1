#include "garage/gem_get_panel.h"

#include "ui/panel_stand_in.h"

GemGetPanel* GemGetPanel::Build(engine::Node* parent, Callback closeCallback, const std::string& titleKey,
                                eAdsTag adsTag) {
    (void)parent, (void)titleKey, (void)adsTag;
    panel_stand_in::Log("GemGetPanel", "closed at once, no gems");
    if (closeCallback) closeCallback();
    return nullptr;
}
