#pragma once
// The revive offer after a death in a challenge level: the level, the run's strip with the death marked,
// and a revive for a rewarded video while the run has revives left (three per run). Without revives
// only ending the challenge is offered. Ending it stops the run, plays an interstitial and goes home,
// where the levels cleared wait in the challenge panel. No countdown: the panel waits for the player.
#include <functional>
#include <string>
#include <utility>

#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class GameSceneChallengeContinuePanel : public RewardedPopupPanel {
public:
    using Callback = std::function<void()>;
    // Gets "ads" or "nothanks".
    using TrackCallback = std::function<void(const std::string&)>;

    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneChallengeContinuePanel";

    // The race scene's revive, after a successful revive ad.
    Callback onContinue;
    // The race scene's end-of-play report.
    TrackCallback onTrack;

    // Opened under parent; none, logged, when there is no parent or the layout does not load (the
    // challenge is then ended as "nothanks" would end it).
    static GameSceneChallengeContinuePanel* Create(engine::Node* parent, Callback continueCallback,
                                                   TrackCallback trackCallback) {
        return factory(parent, std::move(continueCallback), std::move(trackCallback));
    }

private:
    static GameSceneChallengeContinuePanel* Build(engine::Node* parent, Callback continueCallback,
                                                  TrackCallback trackCallback);

public:
    static inline PanelFactory<GameSceneChallengeContinuePanel*(engine::Node*, Callback, TrackCallback)>
        factory{&Build};

    void OnClickContinue();
    void OnClickEndChallenge();
    void OnClickNothanks();

    Bound<engine::Text> cclevel_Text{this, "level"};
    Bound<engine::Node> ccLevelsInfoNode{this, "LevelsInfoNode"};
    Bound<engine::Node> cccontinueNode{this, "continueNode"};
    Bound<CustomButton> cccontinue_CustomButton{this, "continue"};
    Bound<engine::Text> ccchallengeTimes_Text{this, "challengeTimes"};
    Bound<engine::Node> ccnothanksBg{this, "nothanksBg"};
    Bound<engine::Text> ccnothanks_Text{this, "nothanks"};
    Bound<CustomButton> ccnothanks_CustomButton{this, "nothanks"};
    Bound<CustomButton> ccendChallenge_CustomButton{this, "endChallenge"};

protected:
    void Awake() override;

private:
    void SwitchButtonsOff();
};
