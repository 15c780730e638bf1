#pragma once
// The scene of the home page and the race. For now it only starts like every game scene and offers
// the update prompt; the home page and the race come later.
#include "app/scene_base.h"

class GameScene : public SceneBase {
public:
    Page page() const override { return Page::GameScene; }

protected:
    void Awake() override;
};
