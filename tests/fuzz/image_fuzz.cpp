// Image files: the first byte picks the name the bytes come under (.png, .jpg or .jpeg), so the format
// check sees matching and mismatching names, and the reader: named, packaged (checked now, decoded at
// the first read) or from outside (told apart by its first bytes).
#include "engine/resources/picture_decode.h"
#include "engine/resources/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    if (size < 1) return 0;
    static const char* const names[] = {"fuzz.png", "fuzz.jpg", "fuzz.jpeg"};
    const std::string_view bytes = fuzzing::Bytes(data + 1, size - 1);
    const char* name = names[data[0] % 3];
    std::shared_ptr<engine::Texture> texture;
    switch (data[0] / 3 % 3) {
        case 0:
            texture = engine::Texture::Decode(bytes, name);
            break;
        case 1:
            texture = engine::Texture::DecodeOnRead(bytes, name);
            break;
        default:
            texture = engine::DecodePicture(bytes, name);
            break;
    }
    if (texture) texture->GetPixelBilinear(0.5f, 0.5f);
    return 0;
}
