#pragma once
// A developer scene that builds one level's race world the way the race will, for a look at it: the
// track with its shadow map, the rivals, the player's racer with the throttle held and the camera
// after it, the curve, the tyre marks where the theme has them, fog and skybox. Only `--scene
// WorldPreview` reaches it; `--level KEY` picks the level.
#include <string>

#include "app/scene_base.h"
#include "engine/core/event.h"
#include "engine/core/random.h"
#include "engine/core/subscriptions.h"

class GameWorldMap;
class MotorcycleHost;
class StampMapRenderer;
struct ThemeTemplate;

class WorldPreviewScene : public SceneBase {
public:
    static constexpr const char* kDefaultLevel = "1011";
    // Set from `--level` before the scene loads.
    static inline std::string levelKey = kDefaultLevel;

    Page page() const override { return Page::GameScene; }

    GameWorldMap* map() const { return mMap; }
    MotorcycleHost* host() const { return mHost; }

protected:
    void Awake() override;
    void Start() override;

private:
    void ApplyTheme(const ThemeTemplate* theme);

    engine::Random mRandom{11};
    GameWorldMap* mMap = nullptr;
    MotorcycleHost* mHost = nullptr;
    StampMapRenderer* mStamps = nullptr;
    engine::Subscriptions mSubscriptions;
};
