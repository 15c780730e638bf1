/*
 * Runs the countdown of the full-screen splash. Display reads the delay and the tip from the
 * group's format info and writes the first text; Update takes the frame time off and either
 * rewrites the tip or closes the view, and the teardown stops the count.
 */
#include "crosspromo/more_game_view_splash_full_screen.h"

#include <cmath>

#include "crosspromo/more_game_ad_format_info.h"
#include "crosspromo/more_game_group.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/video/video_player.h"

void MoreGameViewSplashFullScreen::Display(MoreGameGroup* group) {
    MoreGameView::Display(group);
    OnTap(FindAll(kFrameNode), [this] { Present(); });
    OnTap(FindAll("Close"), [this] { Close(); });
    const MoreGameAdFormatInfo info =
        group ? group->adFormatInfo.value_or(MoreGameAdFormatInfo{}) : MoreGameAdFormatInfo{};
    mCloseTipsContent = info.closeTips.value_or("");
    mCloseRemainingTime = float(info.autoCloseDelay);
    mTipsText = FindComponent<engine::Text>("Tips");
    // -1 matches no second of a running count, so the first refresh writes its text.
    mShownSecond = -1;
    if (mCloseRemainingTime > 0) {
        mStartCountdown = true;
        RefreshCountdown();
    } else {
        ShowServerText(mTipsText, mCloseTipsContent);
    }
}

void MoreGameViewSplashFullScreen::Update() {
    if (!mStartCountdown) return;
    mCloseRemainingTime -= engine().time().deltaTime();
    if (mCloseRemainingTime < 0) {
        // Cleared before Close, and nothing of the view is touched after it: the teardown has
        // dropped the label.
        mStartCountdown = false;
        Close();
        return;
    }
    RefreshCountdown();
}

void MoreGameViewSplashFullScreen::RefreshCountdown() {
    // Shaping the server's text is not free, and the text changes once a second, not once a frame.
    const int second = int(std::ceil(mCloseRemainingTime));
    // Rounded up, a delay of 3 shows 3 until 2 seconds are left, then 2, then 1; 0 shows only if
    // the time lands exactly on it.
    if (second == mShownSecond) return;
    mShownSecond = second;
    ShowServerText(mTipsText, ReplaceSeconds(mCloseTipsContent, second));
}

std::string MoreGameViewSplashFullScreen::ReplaceSeconds(const std::string& text, int value) {
    // Server text: a literal replacement, never a format string.
    static constexpr std::string_view kHole = "{0}";
    const std::string number = std::to_string(value);
    std::string out;
    // "{0}s, {0}" with 5 gives "5s, 5". The search runs over the source, not the output, and moves
    // past each hole, so digits put in are not read again.
    size_t from = 0;
    for (size_t at = text.find(kHole); at != std::string::npos; at = text.find(kHole, from)) {
        out.append(text, from, at - from).append(number);
        from = at + kHole.size();
    }
    return out.append(text, from, std::string::npos);
}

std::string MoreGameViewSplashFullScreen::MissingNode() const {
    for (std::string missing :
         {MoreGameView::MissingNode(), Require<engine::Button>(kFrameNode, "button"),
          Require<engine::VideoPlayer>(kFrameNode, "video player"),
          Require<engine::Button>("Close", "button"), Require<engine::Text>("Tips", "text")})
        if (!missing.empty()) return missing;
    return {};
}

void MoreGameViewSplashFullScreen::TearDown() {
    mStartCountdown = false;
    mTipsText = nullptr;
    MoreGameViewSplash::TearDown();
}
