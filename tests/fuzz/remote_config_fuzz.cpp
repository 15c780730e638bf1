// The remote configuration document: the answer as the bridge takes it, then read back through the
// strict getters by every key it holds and by keys it may lack.
#include <string>

#include <nlohmann/json.hpp>

#include "app/zp_application_standalone_imp.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    static engine::Engine engine;
    static ZPApplicationStandaloneImp* app = engine.CreateNode()->AddComponent<ZPApplicationStandaloneImp>();
    app->OnRemoteAnswer(std::string(fuzzing::Bytes(data, size)));
    const nlohmann::json* document = app->GetRemoteOriginalJsonData();
    if (document && document->is_object())
        for (const auto& [key, value] : document->items()) {
            app->GetRemoteBool(key, false);
            app->GetRemoteInt(key, 0);
            app->GetRemoteFloat(key, 0.f);
            app->GetRemoteString(key, "");
        }
    for (const char* key : {"ads", "game_run", "challengeCost", ""}) {
        app->GetRemoteInt(key, 1);
        app->GetRemoteFloat(key, 1.f);
    }
    return 0;
}
