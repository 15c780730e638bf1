// Prefab and scene files: read as both, then every root built into nodes with the engine's components.
#include "engine/core/engine.h"
#include "engine/engine_components.h"
#include "engine/prefab/prefab.h"
#include "engine/prefab/prefab_instantiator.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    static engine::Engine engine;
    // Runs once, on the first input: resources with no content folder, and the components
    // registered before any prefab is built.
    static engine::Resources& resources = []() -> engine::Resources& {
        auto& r = engine.AddSubsystem<engine::Resources>(engine, std::vector<std::filesystem::path>{});
        engine::RegisterEngineComponents(r);
        return r;
    }();
    engine::json::Json doc;
    if (!fuzzing::Parse(fuzzing::Bytes(data, size), doc)) return 0;
    for (bool scene : {false, true}) {
        auto prefab = engine::Prefab::FromJson(doc, "fuzz", scene);
        // Being refused in one form does not end the run; the other form is still tried.
        if (!prefab) continue;
        prefab->nodeCount();
        for (const engine::PrefabNode& root : prefab->roots()) {
            engine::PrefabInstantiator builder(resources, engine);
            engine::Node* node = builder.Build(*prefab, root, nullptr);
            builder.Activate();
            // Each root is destroyed before the next is built, since the engine outlives the input
            // and would keep its nodes.
            if (node) engine.DestroyImmediate(node);
        }
    }
    return 0;
}
