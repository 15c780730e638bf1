// Sprite atlas files, over a small texture in a content root.
#include <nlohmann/json.hpp>

#include "engine/resources/sprite_atlas.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    engine::json::Json doc;
    if (!fuzzing::Parse(fuzzing::Bytes(data, size), doc)) return 0;
    // The name matches the Atlas/game.png that FuzzContent writes; change both together.
    auto atlas = engine::SpriteAtlas::FromJson(doc, "Atlas/game", "fuzz.atlas",
                                               fuzzing::FuzzContent::Get().resources());
    // Null means the document was refused. Otherwise each sprite the atlas lists is fetched by its
    // name.
    if (atlas)
        for (const std::string& name : atlas->spriteNames())
            atlas->GetSprite(name);
    return 0;
}
