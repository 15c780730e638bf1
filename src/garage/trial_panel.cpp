#include "garage/trial_panel.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "ui/panel_stand_in.h"

void TrialPanel::Start() {
    node()->engine().Destroy(node());
    if (auto answer = onCallback) answer(true);
}

TrialPanel* MotorTrialPanel::Build(engine::Node* parent) {
    panel_stand_in::Log("MotorTrialPanel", "closed on its first frame, nothing lent");
    engine::Node* node = panel_stand_in::MakeNode("MotorTrialPanel", parent);
    return node ? node->AddComponent<MotorTrialPanel>() : nullptr;
}

TrialPanel* WeaponTrialPanel::Build(engine::Node* parent) {
    panel_stand_in::Log("WeaponTrialPanel", "closed on its first frame, nothing lent");
    engine::Node* node = panel_stand_in::MakeNode("WeaponTrialPanel", parent);
    return node ? node->AddComponent<WeaponTrialPanel>() : nullptr;
}
