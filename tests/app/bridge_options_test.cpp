// --channel and --app-tag: stored for the desktop bridge before it starts, bad names refused.
#include <gtest/gtest.h>

#include "app/bridge_options.h"
#include "bridge_fixture.h"
#include "engine/core/command_line.h"
#include "engine/core/log.h"

using apptest::BridgeTest;
using Channel = ZPApplication::Channel;

TEST_F(BridgeTest, ChannelAndTagOptionsAreStoredForTheBridge) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        Channel channel;
        std::string tag;
    } cases[] = {
        {{"motocombat"}, true, Channel::ios_appstore, ""},
        {{"motocombat", "--channel", "android_googleplay", "--app-tag", "en_gp"},
         true,
         Channel::android_googleplay,
         "en_gp"},
        {{"motocombat", "--app-tag", "PLINDO"}, true, Channel::android_googleplay, "PLINDO"},
        // Refused: the stored values (set by the case before) stay.
        {{"motocombat", "--channel", "googleplay"}, false, Channel::android_googleplay, "PLINDO"},
        {{"motocombat", "--channel", "5", "--app-tag", "en-gp"},
         false,
         Channel::android_googleplay,
         "PLINDO"},
        {{"motocombat", "--app-tag", "--headless"}, false, Channel::android_googleplay, "PLINDO"},
        {{"motocombat", "--app-tag", "unknown", "--channel", "none"}, true, Channel::none, "unknown"},
    };
    StartRun();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] + " " + c.args[2] : "no options");
        // The executable refuses to run with a problem; Apply keeps the stored values.
        EXPECT_EQ(BridgeOptions::Problems(engine::CommandLine(c.args)).empty(), c.ok);
        engine::LogCapture log;
        EXPECT_EQ(BridgeOptions::Apply(engine::CommandLine(c.args), store()), c.ok);
        EXPECT_EQ(log.Count(engine::LogLevel::Error) > 0, !c.ok);
        // Saved, so the next start and its bridge see them.
        StartRun();
        StartApp();
        EXPECT_EQ(app->channel(), c.channel);
        EXPECT_EQ(app->appTag(), c.tag);
        ASSERT_TRUE(Outcome());
        EXPECT_EQ(targets().back().substr(targets().back().find('?')), "?tag=" + c.tag);
    }
}
