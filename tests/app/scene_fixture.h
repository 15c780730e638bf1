#pragma once
// The packaged scenes on the UI kit's headless engine, with the application frame's components, the
// null renderer (for the shader globals) and two small scenes of the test's own: "Garage", whose
// controller is a garage page, and "Plain", with no controller at all.
#include <string>

#include "app/game_application.h"
#include "app/loading_scene.h"
#include "app/scene_base.h"
#include "engine/core/node.h"
#include "engine/render/render_system.h"
#include "main/app_components.h"
#include "support/game_kit_fixture.h"

namespace scenetest {

class GarageController : public SceneBase {
public:
    static inline int created = 0;
    Page page() const override { return Page::MotorcycleScene; }

protected:
    void Awake() override {
        SceneBase::Awake();
        ++created;
    }
};

class SceneTest : public uikittest::GameKitTest {
protected:
    engine::RenderSystem* render = nullptr;

    void SetUp() override {
        GameKitTest::SetUp();
        GarageController::created = 0;
        RegisterAppComponents(res->components());
        render = &engine.AddSubsystem<engine::RenderSystem>(engine);
        // As main does before any scene: the race scene asks the application object for its edition.
        GameApplication::Create(engine);
        engine.scenes().RegisterScene("Garage", [](engine::Scene& scene) {
            scene.CreateNode("Garage")->AddComponent<GarageController>();
            return true;
        });
        engine.scenes().RegisterScene("Plain", [](engine::Scene& scene) {
            scene.CreateNode("Plain");
            return true;
        });
    }

    std::string ActiveScene() {
        engine::Scene* s = engine.scenes().activeScene();
        return s ? s->name() : std::string();
    }
    // Frames until the switch has ended; false when it never does within a few seconds.
    bool FinishSwitch() {
        for (int i = 0; i < 600 && LoadingScene::Loading; ++i)
            Frames(1);
        Frames(1);
        return !LoadingScene::Loading;
    }
    float Curve(const char* axis) {
        return render->globals().GetFloat(std::string("_Global_WorldCurved_") + axis, 99.f);
    }
};

}  // namespace scenetest
