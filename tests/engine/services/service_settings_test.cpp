// Settings: command line over environment over default, and where the data folder is.
#include <gtest/gtest.h>

#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/services/service_settings.h"
#include "support/temp_dir.h"

using engine::CommandLine;
using engine::ServiceSettings;
using testsupport::ScopedEnv;

namespace {

// Checks how a command line and the environment are turned into service addresses, a key and a
// data folder. Each test fixes the variables it depends on with ScopedEnv before making the call
// that reads them, and nullptr stands for a variable that is not set. Log capture covers the other
// half of the behaviour: a missing or odd setting is reported by the names of its option and
// variable, while the key's value stays out of the log.
TEST(ServiceSettings, CommandLineBeatsEnvironmentBeatsDefault) {
    ScopedEnv api("MC_GAME_API", "http://127.0.0.1:9000/");
    ScopedEnv promo("MC_CROSSPROMO_API", "http://127.0.0.1:9001");
    ScopedEnv version("MC_APP_VERSION", nullptr);
    engine::LogCapture log;
    // Covers both ways of writing an option: the value as the next argument, and joined to the
    // name with an equals sign.
    ServiceSettings s = ServiceSettings::FromCommandLine(
        CommandLine({"--crosspromo-api", "http://127.0.0.1:9002", "--bundle-id=com.example.test"}));
    EXPECT_EQ(s.gameApi, "http://127.0.0.1:9000") << "from the environment, trailing slash dropped";
    EXPECT_EQ(s.crossPromoApi, "http://127.0.0.1:9002") << "the command line wins";
    EXPECT_EQ(s.bundleIdentifier, "com.example.test");
    EXPECT_EQ(s.appVersion, ServiceSettings::kDefaultAppVersion);
    EXPECT_TRUE(s.cloudApi.empty()) << "no address is built in";
    EXPECT_TRUE(log.Contains("--cloud-api or MC_CLOUD_API"));
    EXPECT_FALSE(log.Contains("--game-api or MC_GAME_API)"));
}

TEST(ServiceSettings, CrossPromotionKeyFromOptionElseEnvironmentAndNeverLogged) {
    // The two keys differ so that each result shows which source it came from.
    const std::string fromEnv = "EnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnvEnv0000";
    const std::string fromOption = "OptOptOptOptOptOptOptOptOptOptOptOpt1111";
    ScopedEnv key("MC_CROSSPROMO_KEY", fromEnv.c_str());
    engine::LogCapture log;
    EXPECT_EQ(ServiceSettings::FromCommandLine(CommandLine()).crossPromoKey, fromEnv);
    EXPECT_EQ(ServiceSettings::FromCommandLine(CommandLine({"--crosspromo-key", fromOption})).crossPromoKey,
              fromOption);
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.message.find(fromEnv), std::string::npos) << record.message;
        EXPECT_EQ(record.message.find(fromOption), std::string::npos) << record.message;
    }
    // Replaces the value set by key for the rest of the test. Locals are destroyed in reverse
    // order, so this one goes before key does.
    ScopedEnv none("MC_CROSSPROMO_KEY", nullptr);
    // Without clearing, a line from the earlier calls could satisfy the check below.
    log.Clear();
    EXPECT_TRUE(ServiceSettings::FromCommandLine(CommandLine()).crossPromoKey.empty()) << "none is built in";
    EXPECT_TRUE(log.Contains("--crosspromo-key or MC_CROSSPROMO_KEY"));
}

TEST(ServiceSettings, AnAddressThatIsNotHttpIsReported) {
    engine::LogCapture log;
    ServiceSettings s = ServiceSettings::FromCommandLine(CommandLine({"--game-api", "ftp://127.0.0.1"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not an http or https address"));
}

TEST(ServiceSettings, DataFolderFromOptionElseXdgElseHome) {
    testsupport::TempDir dir;
    const std::string chosen = (dir / "chosen").string();
    // A folder given by option is taken as it stands, while one found through the environment gets
    // a motocombat subfolder. A relative XDG_DATA_HOME is passed over in favour of HOME, as is an
    // unset or empty one. In the last row the option has no value, so it counts as not given.
    struct Case {
        std::vector<std::string> args;
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    } cases[] = {
        {{"--data-dir", chosen}, "/xdg", "/home/p", chosen},
        {{}, "/xdg", "/home/p", "/xdg/motocombat"},
        {{}, "relative/xdg", "/home/p", "/home/p/.local/share/motocombat"},
        {{}, nullptr, "/home/p", "/home/p/.local/share/motocombat"},
        {{"--data-dir"}, "", "/home/p", "/home/p/.local/share/motocombat"},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        engine::LogCapture log;
        EXPECT_EQ(ServiceSettings::FindDataDir(CommandLine(c.args)), c.expected)
            << (c.args.empty() ? "" : c.args[0]) << " xdg=" << (c.xdg ? c.xdg : "-");
    }
}

TEST(ServiceSettings, RelativeDataFolderBecomesAbsolute) {
    // The base folder depends on where the test runs, so just the last component is compared.
    auto dir = ServiceSettings::FindDataDir(CommandLine({"--data-dir", "saves"}));
    EXPECT_TRUE(dir.is_absolute());
    EXPECT_EQ(dir.filename(), "saves");
}

}  // namespace
