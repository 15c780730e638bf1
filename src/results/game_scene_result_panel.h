#pragma once
// The coin result of a normal campaign level: pays the coins of the place and the rivals beaten once
// (or a multiple of them for a rewarded video), then the interstitial, then hands itself to its owner,
// which closes it.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class GameSceneResultPanel : public PopupPanel {
public:
    using Callback = std::function<void(GameSceneResultPanel*)>;

    static GameSceneResultPanel* Create(engine::Node* parent, float gameTime, int continueTimes, int gemCount,
                                        int rank, int defeatPlayerCount, Callback callback) {
        return factory(parent, gameTime, continueTimes, gemCount, rank, defeatPlayerCount,
                       std::move(callback));
    }

private:
    static GameSceneResultPanel* Build(engine::Node* parent, float gameTime, int continueTimes, int gemCount,
                                       int rank, int defeatPlayerCount, Callback callback);

public:
    static inline PanelFactory<GameSceneResultPanel*(engine::Node*, float, int, int, int, int, Callback)>
        factory{&Build};
};
