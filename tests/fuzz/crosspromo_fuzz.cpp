// Cross-promotion ad records and the cache text they are kept in: the bytes read as one record, then
// as the cache the next start restores and writes back. No web client: no record reaches the network.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_record.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "engine/services/service_settings.h"
#include "fuzz_support.h"

namespace {

struct CrossPromoRun {
    engine::Engine engine;
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mc-fuzz-moregame-" + std::to_string(::getpid()));
    CrossPromoRun() {
        engine::ServiceSettings settings;
        settings.dataDir = folder;
        engine.AddSubsystem<engine::ServiceSettings>(settings);
        engine.AddSubsystem<engine::KeyValueStore>();
    }
    ~CrossPromoRun() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    static CrossPromoRun run;
    const std::string text(fuzzing::Bytes(data, size));
    MoreGameJson doc;
    std::string error;
    if (engine::json::Parse(text, doc, error)) {
        MoreGameRecord::Read(doc, run.folder, error);
        MoreGameJsonText(doc);
    }
    MoreGameManager* manager = MoreGameManager::Instance();
    if (!manager) return 0;
    engine::KeyValueStore::Of(run.engine)->SetString(manager->mBufferLocalPrefsKey, text);
    manager->LoadBuffer();
    manager->UpdateBuffer();
    engine::Node* node = manager->node();
    MoreGameManager::ResetForTests();
    run.engine.DestroyImmediate(node);
    return 0;
}
