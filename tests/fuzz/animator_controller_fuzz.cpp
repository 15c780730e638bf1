// Animator controller files, read and then played for a few frames with every parameter poked.
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "fuzz_support.h"

// Every parameter the input declares is set four ways, whatever its kind, so most calls can meet a
// parameter of another type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    engine::json::Json doc;
    if (!fuzzing::Parse(fuzzing::Bytes(data, size), doc)) return 0;
    auto controller = engine::AnimatorController::FromJson(doc, "fuzz.controller");
    // One engine serves all inputs of the process, so the node made here has to be destroyed
    // before returning or nodes would pile up.
    static engine::Engine engine;
    engine::Node* node = engine.CreateNode("rider");
    auto* animator = node->AddComponent<engine::Animator>();
    animator->SetController(controller);
    for (const engine::AnimatorParameter& p : controller->parameters()) {
        animator->SetTrigger(p.hash);
        animator->SetBool(p.hash, true);
        animator->SetFloat(p.hash, 1e30f);
        animator->SetInteger(p.hash, -1);
    }
    // Four steps of 0.25 advance the engine by 1.0.
    for (int i = 0; i < 4; ++i)
        engine.Step(0.25);
    engine.DestroyImmediate(node);
    return 0;
}
