#pragma once
// The gem result of a bonus or boss level: pays the race's gems once (plain, or times the remote
// multiple for a rewarded video), reports the won race, and after 1 s of game time and an interstitial
// hands itself to its owner, which goes on to the next level.
#include <functional>
#include <utility>
#include <vector>

#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Node;
class Text;
}  // namespace engine
struct LevelTemplate;

class GameSceneGemResultPanel : public RewardedPopupPanel {
public:
    using Callback = std::function<void(GameSceneGemResultPanel*)>;

    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneGemResultPanel";
    static constexpr float kNoThanksDelay = 2.f;
    // The wait before the interstitial, in game seconds.
    static constexpr float kResultDelay = 1.f;

    // Called once, after the rewards and the interstitial; with none when the panel went meanwhile.
    Callback onResultCompleted;
    LevelTemplate* mLevel = nullptr;
    int mMultiple = 1;
    float mGameTime = 0.f;
    // The gems handed to the panel, before any multiple.
    int mGemCount = 0;
    int mContinueTimes = 0;

    // Opened under parent. Without a parent or its layout (logged) the gems are still paid once,
    // plainly, and the race goes on to callback.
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

    void Init(LevelTemplate* level, int continueTimes, float gameTime, int gemCount);
    // Pays multiple × the gems, once; later calls do nothing.
    void GetRewards(int multiple);
    void OnClickGetfree();
    void OnClickNoThanks();
    void OnResultCompleted();

    std::vector<engine::Node*> popupTransforms() override;

    Bound<engine::Node> ccpart1{this, "part1"};
    Bound<engine::Text> cctitle_Text{this, "title"};
    Bound<engine::Text> ccmultiple_Text{this, "multiple"};
    Bound<engine::Text> ccgemCount_Text{this, "gemCount"};
    Bound<engine::Text> ccgetfreeCount_Text{this, "getfreeCount"};
    Bound<CustomButton> ccgetfree_CustomButton{this, "getfree"};
    Bound<engine::Text> ccnothanks_Text{this, "nothanks"};
    Bound<CustomButton> ccnothanks_CustomButton{this, "nothanks"};
    Bound<engine::Node> ccnothanksBg{this, "nothanksBg"};
    Bound<engine::Node> ccgemIcon{this, "gemIcon"};

protected:
    void Awake() override;
};
