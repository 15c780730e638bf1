#pragma once
// The gem result of a bonus or boss level: pays the level's gems once (or a multiple for a rewarded
// video), then the interstitial, then hands itself to its owner, which closes it.
#include <functional>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}
struct LevelTemplate;

class GameSceneGemResultPanel : public PopupPanel {
public:
    using Callback = std::function<void(GameSceneGemResultPanel*)>;

    static GameSceneGemResultPanel* Create(engine::Node* parent, LevelTemplate* level, int continueTimes,
                                           float gameTime, int gemCount, Callback callback) {
        return factory(parent, level, continueTimes, gameTime, gemCount, std::move(callback));
    }

private:
    static GameSceneGemResultPanel* Build(engine::Node* parent, LevelTemplate* level, int continueTimes,
                                          float gameTime, int gemCount, Callback callback);

public:
    static inline PanelFactory<GameSceneGemResultPanel*(engine::Node*, LevelTemplate*, int, float, int,
                                                        Callback)>
        factory{&Build};
};
