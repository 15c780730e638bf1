#pragma once
// The race scene with a way to be taken down by a rival, for the tests that look at the revive offer.
#include "race/game_scene.h"
#include "results/game_scene_continue_panel.h"
#include "support/race_scene_fixture.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"

namespace racetest {

class RivalDeathSceneTest : public PanelSceneTest {
protected:
    // The racer taken down by a rival in the running race, and the offer of that kind the death flow
    // opens.
    template <class Offer = GameSceneContinuePanel>
    Offer* Die(GameScene* scene) {
        Motorcycle* rival = nullptr;
        for (Motorcycle* m : scene->map()->players())
            if (m != scene->mHost) rival = m;
        scene->record().mDefeatPlayerCount = 3;
        scene->mHost->HP = 0;
        scene->mHost->onBeAttacked.Raise(scene->mHost, rival, 0);
        for (int i = 0; i < 10 * 60 && !Opened<Offer>(); ++i)
            Frames(1);
        return Opened<Offer>();
    }
    // The race's first touch, on the free part of the screen, and a little riding.
    void Ride(GameScene* scene, double seconds) {
        Tap(CenterOf(scene->FindNode("FullScreenEvent")));
        Unscaled(seconds);
    }
};

}  // namespace racetest
