#include "features/content_info_box.h"

#include "ui/panel_stand_in.h"

ContentInfoBox* ContentInfoBox::Build(int rewardCount, const std::string& title, const std::string& desc,
                                      const std::string& featureDescription, Callback onClickFeature,
                                      Callback onClose) {
    (void)rewardCount, (void)title, (void)desc, (void)featureDescription, (void)onClickFeature;
    panel_stand_in::Log("ContentInfoBox", "closed at once");
    if (onClose) onClose();
    return nullptr;
}
