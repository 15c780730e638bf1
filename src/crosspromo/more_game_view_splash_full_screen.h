#pragma once
// The full-screen splash: the ad's media over the whole screen, a close button and a tip line. With
// an "autoCloseDelay" above 0 the tip counts the seconds down on the game's clock ("{0}" in
// "closeTips" stands for the whole seconds left) and the splash closes itself in the first frame
// past it; a frozen game freezes the count. Without one the tip shows "closeTips" as written.
#include <string>

#include "crosspromo/more_game_view_splash.h"

namespace engine {
class Text;
}

class MoreGameViewSplashFullScreen : public MoreGameViewSplash {
public:
    std::string mCloseTipsContent;
    float mCloseRemainingTime = 0;
    int mShownSecond = -1;  // the second the tip shows; -1 before the first
    bool mStartCountdown = false;
    engine::Text* mTipsText = nullptr;

    void Display(MoreGameGroup* group) override;
    void RefreshCountdown();

    // "{0}" replaced by value wherever it stands; nothing else in the text is read.
    static std::string ReplaceSeconds(const std::string& text, int value);

protected:
    void Update() override;
    std::string MissingNode() const override;
    void TearDown() override;
};
