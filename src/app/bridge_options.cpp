#include "app/bridge_options.h"

#include "app/difference_manager.h"
#include "app/zp_application.h"
#include "app/zp_application_standalone_imp.h"
#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/services/key_value_store.h"

bool BridgeOptions::Apply(const engine::CommandLine& cli, engine::KeyValueStore& store) {
    bool ok = true;
    bool changed = false;
    if (cli.Has("--channel")) {
        const std::string name = cli.Get("--channel", "");
        if (ZPApplication::ParseChannel(name)) {
            store.SetString(ZPApplicationStandaloneImp::kChannelPref, name);
            changed = true;
        } else {
            LOG_ERROR("app") << "--channel '" << name
                             << "' is not a channel name (such as ios_appstore or android_googleplay); "
                                "keeping the stored one";
            ok = false;
        }
    }
    if (cli.Has("--app-tag")) {
        const std::string tag = cli.Get("--app-tag", "");
        const bool known = DifferenceManager::ParseAppTag(tag) != DifferenceManager::eAppTag::unknown ||
                           tag == DifferenceManager::AppTagName(DifferenceManager::eAppTag::unknown);
        if (known) {
            store.SetString(ZPApplicationStandaloneImp::kAppTagPref, tag);
            changed = true;
        } else {
            LOG_ERROR("app") << "--app-tag '" << tag
                             << "' is not an edition tag (such as en_gp or plindo); keeping the stored one";
            ok = false;
        }
    }
    if (changed && !store.Save()) LOG_ERROR("app") << "--channel/--app-tag: the store did not save them";
    return ok;
}
