#pragma once
// The loading scene's cover: a full-screen image faded in and out over 0.3 s of unscaled time, so a
// switch finishes while the game is frozen.
#include <string>

#include "app/loading_scene.h"
#include "engine/core/object.h"

namespace engine {
class Image;
}

class LoadingSceneFade : public LoadingScene {
public:
    static constexpr float kFadeSeconds = 0.3f;

    // The cover, named in the layout by a path from this node.
    std::string imagePath;
    engine::Weak<engine::Image> image;

    void Enter(Done callback) override;
    void Exit(Done callback) override;

protected:
    void Awake() override;

private:
    void FadeTo(float alpha, Done callback);
};
