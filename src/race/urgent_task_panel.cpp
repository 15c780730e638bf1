#include "race/urgent_task_panel.h"

#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "ui/panel_stand_in.h"
#include "ui/zp_utils.h"

UrgentTaskPanel* UrgentTaskPanel::Build(UrgentTaskTemplate* row) {
    panel_stand_in::Log("UrgentTaskPanel", "an empty panel that counts and pays nothing");
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    engine::Node* node = panel_stand_in::MakeNode("UrgentTaskPanel", canvas ? canvas->node() : nullptr);
    if (!node) return nullptr;
    auto* panel = node->AddComponent<UrgentTaskPanel>();
    panel->Init(row);
    return panel;
}
