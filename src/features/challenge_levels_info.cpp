/*
 * Logs that no strip is shown and hands the caller a null pointer.
 */
#include "features/challenge_levels_info.h"

#include "ui/panel_stand_in.h"

ChallengeLevelsInfo* ChallengeLevelsInfo::Build(engine::Node* parent) {
    (void)parent;
    panel_stand_in::Log("ChallengeLevelsInfo", "no strip shown");
    return nullptr;
}
