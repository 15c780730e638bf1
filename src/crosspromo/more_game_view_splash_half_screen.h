#pragma once
// The half-screen splash: the ad's media with its title and jump tip above the game's own icon and
// name, and a button to go on to the game.
#include "crosspromo/more_game_view_splash.h"

class MoreGameViewSplashHalfScreen : public MoreGameViewSplash {
public:
    void Display(MoreGameGroup* group) override;

protected:
    std::string MissingNode() const override;
};
