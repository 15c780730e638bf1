// Image files: the first byte picks the name the bytes come under (.png, .jpg or .jpeg), so the format
// check sees matching and mismatching names.
#include "engine/resources/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    if (size < 1) return 0;
    static const char* const names[] = {"fuzz.png", "fuzz.jpg", "fuzz.jpeg"};
    auto texture = engine::Texture::Decode(fuzzing::Bytes(data + 1, size - 1), names[data[0] % 3]);
    if (texture) texture->GetPixelBilinear(0.5f, 0.5f);
    return 0;
}
