#pragma once
// Where the game keeps its data, who it says it is, and which servers it talks to. Every value has a
// default and can be changed on the command line or through the environment, so a developer or a
// test can point the servers at 127.0.0.1.
//
//   --data-dir DIR          saved state (else $XDG_DATA_HOME/motocombat, else ~/.local/share/motocombat)
//   --bundle-id ID          MC_BUNDLE_ID          bundle identifier sent to the servers
//   --app-version V         MC_APP_VERSION        the game's version text
//   --product-name NAME     MC_PRODUCT_NAME       the game's name as players see it
//   --game-api URL          MC_GAME_API           game API: remote configuration and the service SDK
//   --game-api-test URL     MC_GAME_API_TEST      the same, when the SDK runs in debug mode
//   --cloud-api URL         MC_CLOUD_API          the service SDK's cloud object store
//   --cloud-api-test URL    MC_CLOUD_API_TEST     the same, in debug mode
//   --crosspromo-api URL    MC_CROSSPROMO_API     cross-promotion server
//   --crosspromo-key KEY    MC_CROSSPROMO_KEY     the key the game shows the cross-promotion server
#include <filesystem>
#include <string>

#include "engine/core/engine.h"

namespace engine {

class CommandLine;

class ServiceSettings : public Subsystem {
public:
    // No server address is built into the game: an empty one makes its requests fail with a log line
    // naming the option that sets it.
    static constexpr const char* kDefaultBundleIdentifier = "org.motocombat.game";
    static constexpr const char* kDefaultAppVersion = "1.0.0";
    static constexpr const char* kDefaultProductName = "Moto Combat";

    std::filesystem::path dataDir;
    std::string bundleIdentifier = kDefaultBundleIdentifier;
    std::string appVersion = kDefaultAppVersion;
    std::string productName = kDefaultProductName;
    std::string gameApi;
    std::string gameApiTest;
    std::string cloudApi;
    std::string cloudApiTest;
    std::string crossPromoApi;
    // A secret: never built in and never written to the log.
    std::string crossPromoKey;

    // Reads the options above; one log line names the server addresses left unset.
    static ServiceSettings FromCommandLine(const CommandLine& cli);
    // --data-dir, else the XDG data folder of the user. Always absolute.
    static std::filesystem::path FindDataDir(const CommandLine& cli);

    static ServiceSettings* Of(Engine& engine) { return engine.GetSubsystem<ServiceSettings>(); }
};

}  // namespace engine
