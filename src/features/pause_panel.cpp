/*
 * Builds the pause popup from its layout and turns its two buttons into a single choice. Build
 * attaches the component and then subscribes the caller's callbacks; Awake embeds the settings
 * block and binds the buttons. Both button handlers must pass Choose first: continue then closes
 * the panel, while main menu fires its event.
 */
#include "features/pause_panel.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "features/setting_dashboard.h"
#include "ui/custom_button.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

// A failed build returns null and calls neither callback, so a caller must not wait for
// closeCallback to learn of it.
PausePanel* PausePanel::Build(engine::Node* parent, Callback closeCallback, Callback gobackCallback) {
    if (!parent) {
        LOG_ERROR("ui") << "PausePanel: no layer to open on";
        return nullptr;
    }
    engine::Node* n = ZPUtils::Instantiate(kLayout, parent);
    if (!n) {
        LOG_ERROR("ui") << "PausePanel: no layout " << kLayout;
        return nullptr;
    }
    auto* panel = n->AddComponent<PausePanel>();
    if (closeCallback) panel->onClose.Subscribe(std::move(closeCallback));
    if (gobackCallback) panel->onClickMainMenu.Subscribe(std::move(gobackCallback));
    return panel;
}

void PausePanel::Awake() {
    PopupPanel::Awake();
    TextLabels::Fill(node());
    if (engine::Node* holder = ZPUtils::FindSceneNodeByNameInAllChildren(node(), "DashboardNode"))
        SettingDashboard::Create(holder);
    else
        LOG_ERROR("ui") << "PausePanel: no \"DashboardNode\"";
    if (auto* b = ZPUtils::FindComponent<CustomButton>(node(), "continue"))
        b->onClick.Subscribe([this] { OnClickContinue(); }, this);
    if (auto* b = ZPUtils::FindComponent<CustomButton>(node(), "mainMenu"))
        b->onClick.Subscribe([this] { OnClickMainMenu(); }, this);
}

bool PausePanel::Choose() {
    // The flag decides, not the buttons: a tap already on its way when they are switched off still
    // stops here.
    if (chosen_) return false;
    chosen_ = true;
    for (const char* name : {"continue", "mainMenu"})
        if (auto* b = ZPUtils::FindComponent<CustomButton>(node(), name)) b->SetEnabled(false);
    return true;
}

void PausePanel::OnClickContinue() {
    if (!Choose()) return;
    Close();
}

void PausePanel::OnClickMainMenu() {
    if (!Choose()) return;
    onClickMainMenu();
}
