// Material files.
#include <nlohmann/json.hpp>

#include "engine/resources/material.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    engine::json::Json doc;
    if (!fuzzing::Parse(fuzzing::Bytes(data, size), doc)) return 0;
    // A material that was read is also copied, so copying runs on whatever values the input gave;
    // null skips it.
    if (auto m = engine::Material::FromJson(doc, "fuzz.mat")) engine::Material copy(*m);
    return 0;
}
