// motocombat: the game's executable. With a display it opens the window; with --headless (or no
// display) it runs the main loop on the stepped clock for --ticks frames and exits. --screenshot FILE
// writes frame --ticks as a PNG, on the offscreen driver when there is no display. SIGINT and SIGTERM
// quit the run as the close button does. A command line it cannot run with (a scene file that does not
// parse, a data folder it cannot make) exits with 2 and nothing run; a data folder another copy of the
// game plays on, with 3.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application_platform.h"
#include "app/bridge_options.h"
#include "app/game_application.h"
#include "app/world_preview_scene.h"
#include "data/state/farsi_shaper.h"
#include "data/tables/config_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/command_line.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/quit_signals.h"
#include "engine/platform/window.h"
#include "engine/prefab/prefab.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/services/data_folder_lock.h"
#include "engine/services/device.h"
#include "engine/services/files.h"
#include "engine/services/key_value_store.h"
#include "engine/services/services.h"
#include "engine/ui/ui_system.h"
#include "engine/video/video_player.h"
#include "main/app_components.h"
#include "main/render_test_scene.h"
#include "results/results_presentation.h"

namespace {

struct Option {
    const char* name;
    const char* value;  // what follows it, or nullptr for a switch
    const char* meaning;
};

// Every option some part of the game reads; the README's command-line section says more.
constexpr Option kOptions[] = {
    {"--headless", nullptr, "no window, null backends, stepped clock"},
    {"--ticks", "N", "run N frames, then exit"},
    {"--screenshot", "FILE", "write frame --ticks as a PNG and exit"},
    {"--scene", "NAME", "the scene to start (default: the boot scene)"},
    {"--level", "KEY", "the level the developer scene WorldPreview builds (default 1011)"},
    {"--seed", "S", "seed of the game's random generator"},
    {"--content", "DIR[:DIR...]", "where the packaged resources are"},
    {"--data-dir", "DIR", "where saved state goes"},
    {"--bundle-id", "ID", "bundle identifier sent to the servers"},
    {"--app-version", "V", "the game's version text"},
    {"--product-name", "NAME", "the game's name as players see it"},
    {"--game-api", "URL", "game API server"},
    {"--game-api-test", "URL", "game API server in the service SDK's debug mode"},
    {"--cloud-api", "URL", "cloud store server"},
    {"--cloud-api-test", "URL", "cloud store server in the service SDK's debug mode"},
    {"--crosspromo-api", "URL", "cross-promotion server"},
    {"--crosspromo-key", "KEY", "the cross-promotion key (never logged)"},
    {"--channel", "NAME", "distribution channel the desktop bridge reports"},
    {"--app-tag", "TAG", "edition tag"},
    {"--help", nullptr, "this list"},
};

void PrintUsage() {
    std::printf("usage: motocombat [options]\n");
    for (const Option& o : kOptions) {
        const std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        std::printf("  %-30s %s\n", left.c_str(), o.meaning);
    }
}

// Words that look like options but are none of ours: a typo would otherwise start a plain run.
std::vector<std::string> UnknownOptions(const engine::CommandLine& cli) {
    std::vector<std::string> unknown;
    for (const std::string& word : cli.args()) {
        if (word.size() < 2 || word[0] != '-' || (word[1] >= '0' && word[1] <= '9')) continue;
        const std::string name = word.substr(0, word.find('='));
        bool known = false;
        for (const Option& o : kOptions)
            known = known || name == o.name;
        if (!known) unknown.push_back(name);
    }
    return unknown;
}
// A command line (or content folder, scene file or data folder) the game cannot run with.
constexpr int kBadCommandLine = 2;
// Another copy of the game plays on the data folder.
constexpr int kDataFolderInUse = 3;
}  // namespace

int main(int argc, char** argv) {
    engine::CommandLine cli(argc, argv);
    if (cli.Has("--help") || cli.Has("-h")) {
        PrintUsage();
        return 0;
    }
    std::vector<std::string> errors;
    for (const std::string& name : UnknownOptions(cli))
        errors.push_back("unknown option " + name + " (--help lists them)");
    auto number = [&](const char* name, long long fallback, long long min) {
        std::string error;
        std::optional<long long> n = cli.GetInt(name, fallback, error, min);
        if (!n) errors.push_back(error);
        return n.value_or(fallback);
    };
    for (const char* name : {"--screenshot", "--scene", "--content", "--level"})
        if (cli.MissingValue(name)) errors.push_back(std::string(name) + " needs a value");
    for (const std::string& problem : BridgeOptions::Problems(cli))
        errors.push_back(problem);
    const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    const std::string screenshot = cli.Get("--screenshot", "");
    const bool headless = cli.Has("--headless") || (noDisplay && screenshot.empty());
    // Below 0 the loop would run until the game quits, which a headless run never does.
    long long ticks = number("--ticks", headless ? 600 : -1, 0);
    const long long seed = number("--seed", 1, LLONG_MIN);
    const std::vector<std::filesystem::path> contentRoots =
        engine::Resources::FindContentRoots(cli, engine::Resources::SplitRoots(MC_CONTENT_DIR));
    if (contentRoots.empty()) errors.push_back("no content folder given (--content or MC_CONTENT_DIR)");
    for (const auto& root : contentRoots) {
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) {
            errors.push_back("content folder " + root.string() + " does not exist");
            continue;
        }
        // A run on a folder with nothing to load would only show a blank screen and end well.
        const auto folders = engine::Files::ListFolders(root);
        const auto files = engine::Files::ListFiles(root);
        if (!folders || !files)
            errors.push_back("content folder " + root.string() + " cannot be read");
        else if (folders->empty() && files->empty())
            errors.push_back("content folder " + root.string() + " is empty");
    }
    if (!errors.empty()) {
        for (const std::string& error : errors)
            LOG_ERROR("app") << error;
        LOG_ERROR("app") << "nothing was run (see the README's command-line section)";
        return kBadCommandLine;
    }
    // From here on a signal is a quit request: one during start-up ends the run at its first frame.
    engine::QuitSignals signals;
    if (!screenshot.empty() && ticks < 1) {
        LOG_WARN("app") << "--screenshot needs --ticks of 1 or more; taking frame 1";
        ticks = 1;
    }

    // Made before the engine and gone after it, so the renderer frees its GPU objects while the
    // context still exists; the lock is let go only after the store's last save.
    std::optional<engine::DataFolderLock> folderLock;
    std::unique_ptr<engine::Window> window;
    engine::Engine engine;
    engine::GlobalRandom().Seed(static_cast<uint64_t>(seed));
    engine.time().SetTargetFrameRate(60);
    auto& resources = engine.AddSubsystem<engine::Resources>(engine, contentRoots);
    RegisterGameComponents(resources);
    // The game reaches the application object through this platform (ads, analytics, remote values,
    // haptics) and shows effects, flying rewards and the rating question through this presentation.
    static ApplicationPlatform platform;
    GamePlatform::Install(&platform);
    static ResultsPresentation presentation;
    GamePresentation::Install(&presentation);
    RenderTestScene::Register(resources.components());
    std::string roots;
    for (const auto& r : resources.contentRoots())
        roots += (roots.empty() ? "" : ":") + r.string();
    LOG_INFO("app") << "content from " << (roots.empty() ? std::string("nowhere") : roots);
    const std::string scene = cli.Get("--scene", GameApplication::kBootScene);
    if (!resources.HasScene(scene)) {
        LOG_ERROR("app") << "no scene '" << scene << "' (Scenes/" << scene << ".scene)";
        LOG_ERROR("app") << "nothing was run (see the README's command-line section)";
        return kBadCommandLine;
    }
    // A scene file that does not parse would build nothing, and the run would end as if all went well.
    if (!resources.Load<engine::SceneAsset>("Scenes/" + scene)) {
        LOG_ERROR("app") << "the scene file of '" << scene << "' cannot be read (the line above says why)";
        LOG_ERROR("app") << "nothing was run (see the README's command-line section)";
        return kBadCommandLine;
    }
    const engine::ServiceSettings settings = engine::ServiceSettings::FromCommandLine(cli);
    if (!engine::Files::CreateFolder(settings.dataDir)) {
        LOG_ERROR("app") << "cannot use the data folder " << settings.dataDir.string() << " (--data-dir)";
        LOG_ERROR("app") << "nothing was run (see the README's command-line section)";
        return kBadCommandLine;
    }
    folderLock.emplace(settings.dataDir);
    if (!folderLock->owned()) {
        LOG_ERROR("app") << "the data folder " << settings.dataDir.string()
                         << " is in use: " << folderLock->why()
                         << (folderLock->holder() ? " (process " + std::to_string(folderLock->holder()) + ")"
                                                  : std::string())
                         << "; two copies on one folder would overwrite each other's progress, so this one "
                            "stops";
        return kDataFolderInUse;
    }
    engine::AddServices(engine, settings);
    // --channel and --app-tag reach the bridge through its stored preferences.
    BridgeOptions::Apply(cli, *engine::KeyValueStore::Of(engine));
    engine.AddSubsystem<engine::AudioSystem>(engine, engine::AudioSystem::MakeBackend(!headless));
    ConfigManager::SetSystemLanguageProvider([&engine] {
        const engine::Device* device = engine::Device::Of(engine);
        return device ? device->systemLanguage() : std::string("english");
    });
    // The shaper the Farsi edition switches on at start-up; off, it leaves every text alone.
    FarsiShaper::Install();

    // A window when there is a display (or a hidden offscreen one for a screenshot without one); the
    // null renderer otherwise, which the game cannot tell apart.
    std::unique_ptr<engine::RenderBackend> backend;
    if (!headless) {
        engine::WindowSettings ws;
        ws.offscreen = noDisplay;
        std::string error;
        window = engine::Window::Open(ws, error);
        if (window) {
            backend = engine::MakeGlBackend(error, [&resources](const std::string& path) {
                return resources.Load<engine::Texture>(path);
            });
            if (!backend) window.reset();
        }
        if (!window) {
            LOG_ERROR("app") << "no window (" << error << "); running headless";
            if (!screenshot.empty()) return EXIT_FAILURE;
        }
    }
    engine.AddSubsystem<engine::RenderSystem>(engine, std::move(backend));
    engine.AddSubsystem<engine::UiSystem>(engine);
    if (window) {
        engine::Vec2 size = window->drawableSize();
        engine::Input::Of(engine)->SetScreenSize(int(size.x), int(size.y));
    } else {
        engine::Input::Of(engine)->SetScreenSize(540, 960);
    }

    // The application object comes before any scene or table: its creation installs the language
    // rule that the first table read fixes, and starts the remote request the start-up waits for.
    GameApplication::firstScene = scene;
    WorldPreviewScene::levelKey = cli.Get("--level", WorldPreviewScene::kDefaultLevel);
    GameApplication::Create(engine);
    engine.scenes().LoadScene(scene);

    engine::LoopOptions loop;
    loop.ticks = ticks;
    loop.steppedClock = headless || !screenshot.empty();
    // A stepped frame is no real time: videos wait for their decoder, so frame N is the same every run.
    engine::VideoPlayer::defaultWaitForDecoder = loop.steppedClock;
    loop.screenshot = screenshot;
    LOG_INFO("app") << "running "
                    << (ticks < 0 ? std::string("until the game quits") : std::to_string(ticks) + " frames");
    engine::MainLoop runner(engine, window.get());
    int code = runner.Run(loop);
    if (!window)
        LOG_INFO("app") << "headless run: " << runner.framesRun() << " frames, " << engine.time().time()
                        << " s of game time, seed " << seed;
    engine.Shutdown();
    return code == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
