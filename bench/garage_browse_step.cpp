// One browse step of a garage on the packaged scenes and tables, headless: the next item chosen (the
// old model destroyed, the new one instantiated) and the frame after it, in which the old model goes and
// the item panel and tag strip are redrawn. The target is under 2 ms a step.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/ab_test_manager.h"
#include "core/archive.h"
#include "core/resources_manager.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/tables/config_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/core/scene.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/ui_system.h"
#include "garage/motorcycle_scene.h"
#include "garage/weapon_scene.h"
#include "main/app_components.h"
#include "ui/sample_sound2d.h"
#include "ui/sound2d.h"
#include "ui/sound2d_key2audio_proxy.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

template <class Scene>
class Garage {
public:
    Garage() {
        engine::Log::SetMinLevel(engine::LogLevel::Error);
        engine::ResetProcess();
        ConfigManager::SetSystemLanguageProvider([] { return std::string("english"); });
        auto& res = e.AddSubsystem<engine::Resources>(e, engine::Resources::SplitRoots(MC_CONTENT_DIR));
        RegisterGameComponents(res);
        e.AddSubsystem<engine::RenderSystem>(e);
        e.AddSubsystem<engine::UiSystem>(e).input().SetScreenSize(720, 1280);
        // As the game has them headless: one store (in memory) for the player's state and the archive,
        // and the application object's audio player on the null backend.
        engine::KeyValueStore& kv = e.AddSubsystem<engine::KeyValueStore>();
        e.AddSubsystem<engine::AudioSystem>(e);
        engine::Node* app = e.CreateNode("__zpapplication__");
        e.DontDestroyOnLoad(app);
        app->AddComponent<Sound2D>();
        ABTestManager::SetVersionSource([] { return std::string("1.0.0"); });
        GameManager::SetServices({&kv, nullptr, &e, &platform, nullptr, nullptr});
        GameManager::Init();
        // Sound keys go to the sound table as the application routes them.
        SampleSound2D::OnKey2Audio = Sound2DKey2AudioProxy::OnKey2Audio;
        SampleSound2D::OnKey2AudioNoParam = Sound2DKey2AudioProxy::OnKey2AudioNoParam;
        e.scenes().LoadScene(Scene::kSceneName);
        for (int i = 0; i < 3; ++i)
            e.Step(kFrame);
        if (engine::Scene* scene = e.scenes().activeScene())
            for (size_t i = 0; i < scene->rootCount() && !garage; ++i)
                garage = scene->root(i)->template GetComponent<Scene>();
    }
    ~Garage() {
        e.Shutdown();
        engine::ResetProcess();
    }

    engine::Engine e;
    GamePlatform platform;
    Scene* garage = nullptr;
};

template <class Scene>
void BrowseStep(benchmark::State& state) {
    Garage<Scene> g;
    if (!g.garage || g.garage->count() < 2) {
        state.SkipWithError("the garage did not open on the packaged content");
        return;
    }
    int next = 0;
    for (auto _ : state) {
        next = (next + 1) % g.garage->count();
        g.garage->SetSelectIndex(next);
        g.e.Step(kFrame);
    }
}

void BM_MotorcycleGarageBrowseStep(benchmark::State& state) {
    BrowseStep<MotorcycleScene>(state);
}
void BM_WeaponGarageBrowseStep(benchmark::State& state) {
    BrowseStep<WeaponScene>(state);
}
BENCHMARK(BM_MotorcycleGarageBrowseStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeaponGarageBrowseStep)->Unit(benchmark::kMicrosecond);

}  // namespace
