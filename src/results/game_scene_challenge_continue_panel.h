#pragma once
// The revive offer after a death in a challenge level: a revive for a rewarded video while the run has
// revives left; giving up or ending the challenge stops the run and reloads the scene in normal mode.
#include <functional>
#include <string>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class GameSceneChallengeContinuePanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    // Gets "ads" or "nothanks".
    using TrackCallback = std::function<void(const std::string&)>;

    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneChallengeContinuePanel";

    // None when no panel stays open.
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
};
