// Files made to hurt the readers: numbers past the double range, nesting deep enough to blow the stack,
// links out of the content root, images posing as another format or asking for gigabytes. Each is
// refused whole with one line naming the file, and the game goes on.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/physics/layer_table.h"
#include "engine/physics/physic_material.h"
#include "engine/prefab/prefab.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/resources/text_asset.h"
#include "engine/resources/texture.h"
#include "support/address_space_limit.h"
#include "support/engine_fixture.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

// Writes bad files into a temporary content root, loads them through the Resources subsystem, and
// checks both the empty result and the logged error. SetUp registers that root, so the paths given
// to Resources are relative to it and carry no extension. The JSON tests run one bad value through
// every entry of a table of asset kinds, while the image tests build headers by hand so that a
// tiny file can state a huge size. Refusals are paired with close but valid inputs that must still
// load, so a reader that refused everything would fail too.
class HostileFiles : public testsupport::EngineTest {
protected:
    // Declared ahead of the content, so it is constructed before it and destroyed after it.
    const testsupport::AddressSpaceLimit limit;
    testsupport::TempContent content;
    // Borrowed from the engine, which holds the subsystem; null until SetUp has run.
    Resources* res = nullptr;

    void SetUp() override {
        res = &engine.AddSubsystem<Resources>(engine, std::vector<std::filesystem::path>{content.root()});
        // The picture beside game.atlas is a good one, so a refusal of the atlas comes from its
        // JSON. Writing it also creates the UI directory, which the link test needs.
        content.WriteImage("UI/Atlas/game.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    }
};

// Every JSON kind, with `value` in a place its reader looks at, on line 2.
struct JsonKind {
    AssetKind kind;
    const char* file;
    std::string (*doc)(const std::string& value);
};
const JsonKind kJsonKinds[] = {
    {AssetKind::Json, "Config/remote.json", [](const std::string& v) { return "{\"a\":\n" + v + "}"; }},
    {AssetKind::Prefab, "UI/Prefabs/Panel.prefab",
     [](const std::string& v) {
         return "{\"name\": \"Panel\", \"components\": [{\"type\": \"Marker\",\n\"count\": " + v + "}]}";
     }},
    {AssetKind::Scene, "Scenes/Home.scene",
     [](const std::string& v) {
         return "{\"roots\": [{\"name\": \"a\", \"transform\":\n{\"scale\": " + v + "}}]}";
     }},
    {AssetKind::SpriteAtlas, "UI/Atlas/game.atlas",
     [](const std::string& v) { return "{\"sprites\": {\"dot\":\n{\"rect\": [0, 0, 2, " + v + "]}}}"; }},
    {AssetKind::Material, "Materials/Road.mat",
     [](const std::string& v) { return "{\"shader\": \"Road\",\n\"floats\": {\"_Bend\": " + v + "}}"; }},
    {AssetKind::AnimatorController, "Animators/Rider.controller",
     [](const std::string& v) { return "{\"states\": [\"Idle\"],\n\"parameters\": " + v + "}"; }},
};

std::string PathOf(const char* file) {
    std::string p = file;
    // Cuts at the last dot: "UI/Atlas/game.atlas" gives "UI/Atlas/game". Without a dot, rfind
    // gives npos and the whole string comes back.
    return p.substr(0, p.rfind('.'));
}

TEST_F(HostileFiles, NumbersPastTheDoubleRangeRefuseTheWholeFileWithItsPosition) {
    // The third number sits inside an array, so the range check has to reach nested values and not
    // just the one the reader asks for.
    for (const char* number : {"1e400", "-1e400", "[1e999999]"}) {
        for (const JsonKind& k : kJsonKinds) {
            content.Write(k.file, k.doc(number));
            // A fresh capture for each file, so an error logged for an earlier one cannot satisfy
            // the checks below.
            LogCapture log;
            EXPECT_EQ(res->LoadAsset(k.kind, PathOf(k.file)), nullptr) << k.file << " " << number;
            // The text stops after "column " because the column differs with the text that each
            // kind puts before the value.
            EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(k.file) + ": line 2, column "))
                << k.file << " " << number;
            EXPECT_FALSE(res->IsLoaded(k.kind, PathOf(k.file))) << "nothing half-loaded";
        }
    }
    // The physics tables read their text the same way.
    LogCapture log;
    EXPECT_FALSE(PhysicMaterial::FromJson("{\"friction\":\n 1e400}", "Physics/Ice").has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Physics/Ice is not a JSON object: line 2, column "));
    // The result is not looked at here; only the logged position is checked.
    LayerTable::FromJson("{\"layers\": {\"8\": \"Bike\"},\n\"x\": -1e400}", "Physics/Layers");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Physics/Layers is not a readable table (line 2, column "));

    // The largest doubles are still numbers.
    content.Write("Config/big.json", "[1.7976931348623157e308, -4.9e-324]");
    // The first value is the largest finite double, and the second rounds to the negative
    // subnormal closest to zero, so neither overflows.
    EXPECT_NE(res->Load<JsonAsset>("Config/big"), nullptr);
}

TEST_F(HostileFiles, DeepNestingIsRefusedBeforeAnyReaderWalksIt) {
    // Deep enough that copying it recursively overflows the stack of a Release build.
    const int depth = 200000;
    // Brackets balance, so the text is well-formed JSON and depth is the only ground for refusing
    // it.
    const std::string deep = std::string(depth, '[') + std::string(depth, ']');
    const std::string deepObjects = [&] {
        std::string s;
        // 50,000 levels of objects around a single 1, so that nesting through keys is covered as
        // well as nesting through arrays.
        for (int i = 0; i < depth / 4; ++i)
            s += "{\"a\":";
        return s + "1" + std::string(depth / 4, '}');
    }();
    for (const std::string& value : {deep, deepObjects}) {
        for (const JsonKind& k : kJsonKinds) {
            content.Write(k.file, k.doc(value));
            LogCapture log;
            EXPECT_EQ(res->LoadAsset(k.kind, PathOf(k.file)), nullptr) << k.file;
            EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(k.file) + ": line 2")) << k.file;
            EXPECT_TRUE(log.Contains(LogLevel::Error, "levels deep")) << k.file;
        }
    }
    // Brackets inside strings are text, and ordinary nesting still reads.
    content.Write("Config/brackets.json",
                  "{\"s\": \"" + std::string(1000, '[') + "\", \"n\": [[[[[[[[[[1]]]]]]]]]]}");
    EXPECT_NE(res->Load<JsonAsset>("Config/brackets"), nullptr);
}

TEST_F(HostileFiles, AMaterialWithAHugeKeywordListReadsInTimeLinearInIt) {
    // 100,000 keywords, each looked for in the list before: that was the square of the list.
    std::string keywords;
    for (int i = 0; i < 100000; ++i)
        keywords += "\"_K" + std::to_string(i) + "\",";
    // Every generated keyword ends in a comma, so the list needs one more entry to close it. The
    // repeated "_K7" does that and is also the duplicate: 100,001 entries, 100,000 distinct.
    content.Write("Materials/Many.mat", "{\"keywords\": [" + keywords + "\"_K7\"]}");
    auto m = res->Load<Material>("Materials/Many");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->keywords().size(), 100000u) << "each once";
    // The first occurrence keeps its place, so index 7 still holds "_K7" and the copy at the end
    // adds nothing.
    EXPECT_EQ(m->keywords()[7], "_K7");
    EXPECT_TRUE(m->IsKeywordEnabled("_K99999"));
}

TEST_F(HostileFiles, LinksInsideARootDoNotLeadOutOfIt) {
    // A second temporary directory that is never given to Resources as a root.
    testsupport::TempContent outside;
    outside.Write("secret.txt", "outside");
    outside.Write("Tables/Other.txt", "outside too");
    content.Write("Tables/Real.txt", "inside");
    namespace fs = std::filesystem;
    fs::create_directories(content.root() / "Tables");
    fs::create_symlink(outside.root() / "secret.txt", content.root() / "Tables/Secret.txt");
    // Here the directory is the link and Other.txt inside it is an ordinary file, so checking only
    // the last part of a path would miss it.
    fs::create_symlink(outside.root() / "Tables", content.root() / "Linked");
    fs::create_symlink(content.root() / "Tables/Real.txt", content.root() / "Tables/Alias.txt");
    // A relative target resolves from the directory holding the link, so "../Tables" seen from UI
    // is the root's own Tables. The ".." alone must not cause a refusal.
    fs::create_symlink("../Tables", content.root() / "UI/Up");

    for (const char* path : {"Tables/Secret", "Linked/Other"}) {
        LogCapture log;
        EXPECT_FALSE(res->LoadText(path).has_value()) << path;
        EXPECT_EQ(res->Load<TextAsset>(path), nullptr) << path;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "outside its content root")) << path;
    }
    // Background loads resolve the same way.
    auto request = res->LoadAsync<TextAsset>("Tables/Secret");
    // Gives the background load a few frames to finish. A refused request still completes, with a
    // null asset, so a caller waiting on isDone is not left hanging.
    Frames(4);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->asset(), nullptr);

    // Links that stay inside are fine.
    EXPECT_EQ(res->LoadText("Tables/Alias").value_or(""), "inside");
    EXPECT_EQ(res->LoadText("UI/Up/Real").value_or(""), "inside");
}

std::string Be32(uint32_t v) {
    // Most significant byte first, the order PNG uses: 13 becomes 00 00 00 0D.
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A PNG that stops after its header (35 bytes with a broken checksum), stating any size.
std::string PngHeader(uint32_t width, uint32_t height) {
    // The chunk length 13 is two four-byte sizes plus the five bytes after them, which say 8-bit
    // RGBA without interlacing. Those five include zeros, so the string needs its explicit length
    // or it would end at the first one.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(width) + Be32(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + Be32(0) + "\x00\x00";
}

// A JPEG that stops after its frame header.
std::string JpegHeader(uint16_t width, uint16_t height) {
    // JPEG stores height before width, each as two bytes, high byte first. The frame length 0x11
    // is 17: two for itself, one for precision, four for the sizes, one for the component count
    // and nine for three components.
    return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08", 7) + char(height >> 8) + char(height) +
           char(width >> 8) + char(width) + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
}

std::string Bmp(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // Fixed room of 64 KiB for headers and pixels at four bytes each. A 4 x 4 picture has 64 bytes
    // of pixels; 128 x 128 would fill the buffer before any header.
    std::string out(1 << 16, '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
    // The 0 leaves the stream open, since its position is read next to learn how many bytes were
    // written.
    SDL_SaveBMP_RW(s, rw, 0);
    out.resize(static_cast<size_t>(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

TEST_F(HostileFiles, ImagesDecodeOnlyAsTheFormatTheirNameSays) {
    content.WriteImage("Textures/real.png", 3, 2, [](int, int) { return 0xFF0000FFu; });
    content.WriteImage("Textures/real.jpeg", 3, 2, [](int, int) { return 0xFF0000FFu; });
    const std::string png = content.root() / "Textures/real.png";
    const std::string jpeg = content.root() / "Textures/real.jpeg";
    auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    content.Write("Textures/png_as.jpg", bytes(png));
    content.Write("Textures/jpeg_as.png", bytes(jpeg));
    content.Write("Textures/bitmap.png", Bmp(4, 4));
    // 3.6 billion pixels, or 14.4 GB at four bytes each, stated by a file that holds only a
    // header.
    content.Write("Textures/huge.png", PngHeader(60000, 60000));
    // One row of the largest signed 32-bit width, so a limit on height alone would let it through.
    content.Write("Textures/wide.png", PngHeader(0x7FFFFFFF, 1));
    content.Write("Textures/empty.png", PngHeader(0, 16));
    content.Write("Textures/hugejpeg.jpg", JpegHeader(65535, 65535));
    content.Write("Textures/emptyjpeg.jpg", JpegHeader(0, 8));

    ASSERT_NE(res->Load<Texture>("Textures/real"), nullptr);
    struct Case {
        const char* file;
        const char* message;
    };
    for (Case c :
         {Case{"Textures/png_as.jpg", "not a JPEG image"}, Case{"Textures/jpeg_as.png", "not a PNG image"},
          Case{"Textures/bitmap.png", "not a PNG image"},
          Case{"Textures/huge.png", "60000x60000 is larger than"},
          Case{"Textures/wide.png", "2147483647x1 is larger than"}, Case{"Textures/empty.png", "no pixels"},
          Case{"Textures/hugejpeg.jpg", "65535x65535 is larger than"},
          Case{"Textures/emptyjpeg.jpg", "no pixels"}}) {
        const std::string file = c.file;
        LogCapture log;
        EXPECT_EQ(res->Load<Texture>(file.substr(0, file.rfind('.'))), nullptr) << file;
        EXPECT_TRUE(log.Contains(LogLevel::Error, file)) << file;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << file;
    }
    // Straight from bytes, a name without an image extension is refused as well.
    LogCapture log;
    // The bytes are a good PNG in both calls, so the name alone decides, and its extension is
    // matched without regard to case.
    EXPECT_EQ(Texture::Decode(bytes(png), "Textures/real.bmp"), nullptr);
    EXPECT_NE(Texture::Decode(bytes(png), "Textures/REAL.PNG"), nullptr);
}

}  // namespace
