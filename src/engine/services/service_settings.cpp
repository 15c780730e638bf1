/*
 * Builds the settings from the command line and the environment, starting with the data folder.
 * The folder comes from the first source that yields a usable path, ending in one under the
 * working directory. Server addresses are trimmed and checked, but a missing or malformed one is
 * only logged, so startup goes on and the requests that need it fail later.
 */
#include "engine/services/service_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/services/web_url.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Server addresses are joined with paths that start with "/".
std::string WithoutTrailingSlash(std::string url) {
    // "host//" becomes "host"; a value of slashes alone ends up empty and so counts as unset.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

// Takes HOME only when it is an absolute path, else asks the user database. An empty result sends
// FindDataDir on to its last fallback.
fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    // getpwuid_r puts the strings of the entry in this buffer, so pw_dir has to be copied into the
    // returned path before the buffer goes.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry also gives 0, with found left null, hence both tests.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir == '/')
        return found->pw_dir;
    return {};
}

}  // namespace

fs::path ServiceSettings::FindDataDir(const CommandLine& cli) {
    std::error_code ec;
    if (auto chosen = cli.Get("--data-dir"); chosen && !chosen->empty()) {
        fs::path p = fs::absolute(*chosen, ec);
        // The normal form is worked out from the text alone: "/a/../b" becomes "/b" without a look
        // at the disk.
        return ec ? fs::path(*chosen) : p.lexically_normal();
    }
    // Reached with the option present only when its value is missing or empty.
    if (cli.Has("--data-dir"))
        LOG_WARN("settings") << "--data-dir needs a folder; using the user's data folder";
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "motocombat";
    fs::path home = HomeFolder();
    if (!home.empty()) return home / ".local" / "share" / "motocombat";
    fs::path here = fs::absolute("motocombat-data", ec);
    LOG_WARN("settings") << "no home folder known: keeping data in " << here.string();
    return here;
}

ServiceSettings ServiceSettings::FromCommandLine(const CommandLine& cli) {
    ServiceSettings s;
    s.dataDir = FindDataDir(cli);
    s.bundleIdentifier = cli.GetOrEnv("--bundle-id", "MC_BUNDLE_ID", kDefaultBundleIdentifier);
    s.appVersion = cli.GetOrEnv("--app-version", "MC_APP_VERSION", kDefaultAppVersion);
    s.productName = cli.GetOrEnv("--product-name", "MC_PRODUCT_NAME", kDefaultProductName);

    struct Address {
        std::string* field;
        const char* option;
        const char* env;
        const char* what;
    };
    // Each row points at a field of s, so the loop below fills the settings in place.
    const Address addresses[] = {
        {&s.gameApi, "--game-api", "MC_GAME_API", "game API"},
        {&s.gameApiTest, "--game-api-test", "MC_GAME_API_TEST", "game API (debug mode)"},
        {&s.cloudApi, "--cloud-api", "MC_CLOUD_API", "cloud store"},
        {&s.cloudApiTest, "--cloud-api-test", "MC_CLOUD_API_TEST", "cloud store (debug mode)"},
        {&s.crossPromoApi, "--crosspromo-api", "MC_CROSSPROMO_API", "cross-promotion server"},
    };
    std::string unset;
    for (const Address& a : addresses) {
        *a.field = WithoutTrailingSlash(cli.GetOrEnv(a.option, a.env, ""));
        // Unset addresses are gathered into one line, such as "game API (--game-api or
        // MC_GAME_API), cloud store (--cloud-api or MC_CLOUD_API)". A malformed one keeps its
        // value and is logged through RedactUrl.
        if (a.field->empty())
            unset += std::string(unset.empty() ? "" : ", ") + a.what + " (" + a.option + " or " + a.env + ")";
        else if (!IsWebUrl(*a.field))
            LOG_WARN("settings") << a.what << ": '" << RedactUrl(*a.field)
                                 << "' is not an http or https address; its requests will fail";
    }
    if (!unset.empty())
        LOG_INFO("settings") << "no address set for the " << unset << "; their requests will fail";
    s.crossPromoKey = cli.GetOrEnv("--crosspromo-key", "MC_CROSSPROMO_KEY", "");
    // Only the absence of the key is logged, never its value.
    if (s.crossPromoKey.empty())
        LOG_INFO("settings") << "no cross-promotion key set (--crosspromo-key or MC_CROSSPROMO_KEY)";
    return s;
}

}  // namespace engine
