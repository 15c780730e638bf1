/*
 * Checks the channel and edition tag given on the command line and writes the good ones to the
 * key-value store. One checker per option returns the text of a problem, or an empty string when
 * the value is usable. Problems gathers those texts without touching the store, while Apply runs
 * the same checkers and stores what passes, so both judge a value alike.
 */
#include "app/bridge_options.h"

#include "app/difference_manager.h"
#include "app/zp_application.h"
#include "app/zp_application_standalone_imp.h"
#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/services/key_value_store.h"

namespace {

constexpr const char* kChannel = "--channel";
constexpr const char* kAppTag = "--app-tag";

// Meant for a command line that has the option: callers test Has first, since an absent option
// would be judged as an empty name.
std::string ChannelProblem(const engine::CommandLine& cli) {
    if (cli.MissingValue(kChannel)) return "--channel needs a value";
    const std::string name = cli.Get(kChannel, "");
    if (ZPApplication::ParseChannel(name)) return {};
    return "--channel '" + name + "' is not a channel name (such as ios_appstore or android_googleplay)";
}

std::string AppTagProblem(const engine::CommandLine& cli) {
    if (cli.MissingValue(kAppTag)) return "--app-tag needs a value";
    const std::string tag = cli.Get(kAppTag, "");
    using Tag = DifferenceManager::eAppTag;
    // ParseAppTag answers unknown both for the tag "unknown" and for text it cannot match, so the
    // name is compared as well: "unknown" is accepted, "xyz" is refused.
    if (DifferenceManager::ParseAppTag(tag) != Tag::unknown ||
        tag == DifferenceManager::AppTagName(Tag::unknown))
        return {};
    return "--app-tag '" + tag + "' is not an edition tag (such as en_gp or plindo)";
}

}  // namespace

std::vector<std::string> BridgeOptions::Problems(const engine::CommandLine& cli) {
    std::vector<std::string> problems;
    if (cli.Has(kChannel))
        if (std::string p = ChannelProblem(cli); !p.empty()) problems.push_back(p);
    if (cli.Has(kAppTag))
        if (std::string p = AppTagProblem(cli); !p.empty()) problems.push_back(p);
    return problems;
}

bool BridgeOptions::Apply(const engine::CommandLine& cli, engine::KeyValueStore& store) {
    bool ok = true;
    bool changed = false;
    // An absent option changes nothing and is no failure. A refused one leaves its stored value
    // alone but does not stop the other from being taken.
    auto take = [&](const char* option, const char* pref, const std::string& problem) {
        if (!cli.Has(option)) return;
        if (!problem.empty()) {
            LOG_ERROR("app") << problem << "; keeping the stored one";
            ok = false;
            return;
        }
        // The text is stored as typed, not as the matched table name.
        store.SetString(pref, cli.Get(option, ""));
        changed = true;
    };
    take(kChannel, ZPApplicationStandaloneImp::kChannelPref, cli.Has(kChannel) ? ChannelProblem(cli) : "");
    take(kAppTag, ZPApplicationStandaloneImp::kAppTagPref, cli.Has(kAppTag) ? AppTagProblem(cli) : "");
    // One save covers both options and is skipped when nothing was stored. A failed save is logged
    // only; the result speaks of refused options.
    if (changed && !store.Save()) LOG_ERROR("app") << "--channel/--app-tag: the store did not save them";
    return ok;
}
