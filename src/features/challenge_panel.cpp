#include "features/challenge_panel.h"

#include "ui/panel_stand_in.h"

ChallengePanel* ChallengePanel::Build(engine::Node* parent, Callback closeCallback, Callback motorChanged) {
    (void)parent, (void)motorChanged;
    panel_stand_in::Log("ChallengePanel", "closed at once, no run started");
    if (closeCallback) closeCallback();
    return nullptr;
}
