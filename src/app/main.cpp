// motocombat: the game's executable. With --headless (or no display) it runs the main loop on the
// stepped clock for --ticks frames and exits.
#include <cstdlib>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/command_line.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine_components.h"
#include "engine/resources/resources.h"
#include "engine/services/device.h"
#include "engine/services/services.h"
#include "data/tables/config_manager.h"

// Builds the engine, then its resources, then what is registered with or added beside them, and
// steps it at a fixed rate until the frame count is reached or a quit is requested.
int main(int argc, char** argv) {
    engine::CommandLine cli(argc, argv);
    // Only the presence of a variable counts: one that is set but empty still passes for a
    // display.
    const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    const bool headless = cli.Has("--headless") || noDisplay;
    // A negative count means no limit was given. It becomes 600 below, so both defaults run 600
    // steps of 1/60 s, which is 10 s.
    const long long ticks = cli.GetInt("--ticks", headless ? 600 : -1);
    const long long seed = cli.GetInt("--seed", 1);

    engine::Engine engine;
    engine::GlobalRandom().Seed(static_cast<uint64_t>(seed));
    auto& resources = engine.AddSubsystem<engine::Resources>(
        engine, engine::Resources::FindContentRoots(cli, engine::Resources::SplitRoots(MC_CONTENT_DIR)));
    engine::RegisterEngineComponents(resources);
    std::string roots;
    for (const auto& r : resources.contentRoots()) roots += (roots.empty() ? "" : ":") + r.string();
    LOG_INFO("app") << "content from " << (roots.empty() ? std::string("nowhere") : roots);
    engine::AddServices(engine, engine::ServiceSettings::FromCommandLine(cli));
    engine.AddSubsystem<engine::AudioSystem>(engine, engine::AudioSystem::MakeBackend(!headless));
    // The lambda refers to the local engine, so it must not be called after main returns. The
    // device is looked up on each call, with English as the answer when there is none.
    ConfigManager::SetSystemLanguageProvider([&engine] {
        const engine::Device* device = engine::Device::Of(engine);
        return device ? device->systemLanguage() : std::string("english");
    });

    if (!headless) LOG_INFO("app") << "no window backend yet: running headless";
    const long long frames = ticks < 0 ? 600 : ticks;
    constexpr double kStep = 1.0 / 60.0;
    long long ran = 0;
    // The quit request is checked before each step, so ran counts completed steps and may end
    // below frames; --ticks 0 runs none.
    for (; ran < frames && !engine.quitRequested(); ++ran) engine.Step(kStep);
    LOG_INFO("app") << "headless run: " << ran << " frames, " << engine.time().time() << " s of game time, seed "
                    << seed;
    engine.Shutdown();
    return EXIT_SUCCESS;
}
