// glTF models, binary (.glb) when the bytes start like one, else the JSON form. The folder named for
// external buffers and images does not exist, so only what the bytes carry is read.
#include <cstring>

#include "engine/resources/model.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    auto model =
        engine::Model::FromBytes(fuzzing::Bytes(data, size), binary ? "/nonexistent-fuzz-root/fuzz.glb"
                                                                    : "/nonexistent-fuzz-root/fuzz.gltf");
    if (model)
        for (const auto& clip : model->clips())
            for (const auto& curve : clip.curves) {
                engine::ClipPose pose;
                engine::AnimationClip::Apply(curve, clip.length * 0.5f, pose);
            }
    return 0;
}
