#pragma once
// A challenge level won: the level cleared and how many are left. Its one button leads to the next level
// of the run through an interstitial, or after the last level ends the run as completed and goes home
// at once, where the challenge panel collects the run's rewards. Nothing is granted here.
#include <vector>

#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class GameSceneChallengeResultPanel : public RewardedPopupPanel {
public:
    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneChallengeResultPanel";
    // A run has nine levels; the last index ends it.
    static constexpr int kLastLevelIndex = 8;

    // Opened under parent; none, logged, when there is no parent or the layout does not load (the level
    // is then completed as the button would, so that the run still moves on).
    static GameSceneChallengeResultPanel* Create(engine::Node* parent) { return factory(parent); }

private:
    static GameSceneChallengeResultPanel* Build(engine::Node* parent);

public:
    static inline PanelFactory<GameSceneChallengeResultPanel*(engine::Node*)> factory{&Build};

    void OnClickNext();
    void OnClickCompleted();

    std::vector<engine::Node*> popupTransforms() override;

    Bound<engine::Node> ccpart1{this, "part1"};
    Bound<engine::Text> cctitle_Text{this, "title"};
    Bound<engine::Text> ccdesc_Text{this, "desc"};
    Bound<CustomButton> ccconfirm_CustomButton{this, "confirm"};
    Bound<engine::Text> ccconfirmDesc_Text{this, "confirmDesc"};

protected:
    void Awake() override;

private:
    // The one exit: true for the first tap only, with the button switched off.
    bool Leave();
};
