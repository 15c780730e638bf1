#pragma once
// The full-screen video ad, rewarded or interstitial. The video plays under a countdown indicator;
// the app's card rises after "cardDelay"; skipping is allowed from "closableDelay"; a rewarded ad
// earns its reward at "rewardDelay" and shows the close button a second later; at "duration" (or on
// a skip or a close tap) the ending page rises with the app's rating and a download button. The
// timers run on the game clock and stand still while anything holds the view paused: the ending, an
// open feedback page and a lost focus each hold it once. A Downloadable_App ad fetches its package
// only when the player taps a download button (or the background), and installs it once whole.
#include <functional>
#include <memory>
#include <string>

#include "crosspromo/more_game_view_genericity.h"
#include "engine/core/object.h"

namespace engine {
class Node;
class Texture;
}  // namespace engine

class MoreGameMaterial;
class MoreGameUrlResObject;
class MoreGameViewVideoDownloadButton;

class MoreGameViewVideo : public MoreGameViewGenericity<MoreGameViewVideo> {
public:
    enum class state { playing = 0, playing_skip = 1, playing_rewardsGetted = 2, ending = 3 };

    static constexpr const char* kTemplate = "Prefabs/MoreGameVideoTemplate";
    static constexpr const char* kSoundOn = "Textures/moreGameSound_On";
    static constexpr const char* kSoundOff = "Textures/moreGameSound_Off";
    static constexpr float kNever = 999999;

    std::function<void(bool)> onCloseWithRewards;
    bool rewardsHasGetted = false;
    int mPauseTimes = 0;
    state mState = state::playing;
    float mRewardTime = kNever;
    float mPlayTime = kNever;
    float mSkipTime = kNever;
    bool mMute = false;
    std::shared_ptr<engine::Texture> mAppIcon;
    std::shared_ptr<engine::Texture> mEndingBackground;
    engine::Weak<MoreGameViewVideoDownloadButton> mDownloadButton;
    engine::Weak<MoreGameUrlResObject> mUrlApk;

    // The view on a new top-level copy of the template, not yet displayed; none (logged) when the
    // template cannot be made or lacks a node the view needs.
    static MoreGameViewVideo* Create();

    bool pause() const { return mPauseTimes > 0; }
    void SetPause(bool paused);

    void Display(MoreGameGroup* group) override;
    // Closes, then calls onCloseWithRewards with whether the reward was earned.
    void Close() override;

    void Switch2Ending();
    void ShowCloseBtn();
    void SetIndicateText(const std::string& text);
    void ShowTips();
    void InitFloatFrame(MoreGameUrlResObject* package);
    void InitEndingPage(MoreGameUrlResObject* package);
    void InitDownloadButton(engine::Node* node, MoreGameUrlResObject* package);

    void OnClickClose();
    void OnClickBackground();
    void OnClickFeedback();
    void OnClickSound();
    void OnClickIndicate();
    void OnClickFeedbackPageCover();
    void OnClickFeedbackItem(engine::Node* item);
    void OnInstallApk(MoreGameUrlResObject* package);

    // The rating as shown: one decimal with a point, whatever the locale.
    static std::string ScoreText(float rating);

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    std::string MissingNode() const override;
    void TearDown() override;

private:
    // The icon and the ending background, decoded on the engine's worker; ShowPictures puts them in
    // their frames when they come back.
    void DecodePictures(const MoreGameMaterial& material);
    void ShowPictures();
    engine::Node* Below(std::string_view parent, std::string_view name) const;
    bool IsInterstitial() const;
    void ShowNode(std::string_view name, bool shown);

    // The pause this view's own focus loss added, if it is still held.
    bool mFocusPaused = false;
};
