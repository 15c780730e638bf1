// Resources by path and kind: one file per kind, caching and unloading, images, atlases, materials,
// audio clip lengths and background loads over frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/prefab/prefab.h"
#include "engine/resources/audio_clip.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/resources/text_asset.h"
#include "engine/resources/texture.h"
#include "engine/services/files.h"
#include "support/engine_fixture.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

// Writes small content files at run time, loads them through a Resources subsystem and checks what
// comes back. Two helpers build sound files byte by byte, and the fixture gives its tests an
// engine, two temporary content roots and a Resources that searches them in order. A test writes
// its files first, then loads by kind and by a path without extension. The shared pointers it
// holds decide what unloading may drop, and background loads advance only while Frames runs the
// engine. Expected errors are read from a LogCapture, which has to exist before the call that
// logs.
std::string Wav(int frequency, int channels, int bits, int samples) {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // One frame holds a sample for every channel: 2 bytes for 16-bit mono, 4 for 16-bit stereo.
    uint32_t block = uint32_t(channels * bits / 8);
    // `samples` counts per channel, so a clip lasts samples / frequency whatever its channels:
    // 4000 at 8000 Hz is 8000 bytes and half a second.
    uint32_t data = block * uint32_t(samples);
    std::string out = "RIFF" + u32(36 + data) + "WAVE";
    // A plain PCM format body is 16 bytes, and tag 1 means integer PCM. The rate in bytes follows
    // from the block: 8000 Hz of 2-byte blocks gives 16000.
    out += "fmt " + u32(16) + u16(1) + u16(uint16_t(channels)) + u32(uint32_t(frequency)) +
           u32(uint32_t(frequency) * block) + u16(uint16_t(block)) + u16(uint16_t(bits));
    out += "LIST" + u32(4) + "INFO";  // a chunk to skip before the data
    out += "data" + u32(data) + std::string(data, '\0');
    return out;
}

// Two Ogg pages: the identification header, then a last page whose granule position ends the stream.
std::string Ogg(int frequency, int channels, uint64_t granule) {
    auto page = [](uint64_t pos, const std::string& body) {
        std::string p = "OggS";
        p += '\0';
        p += '\x02';
        // The position is written low byte first: 88200 is 0x15888, so the bytes are 88 58 01 and
        // then five zeros.
        for (int i = 0; i < 8; ++i)
            p += char(pos >> (8 * i));
        p += std::string(12, '\0');  // serial, sequence, checksum (not checked)
        // The page has one segment, whose length is the single byte that follows. A body must
        // therefore stay under 255 bytes; those made here are 29 and 20.
        p += char(1);
        p += char(body.size());
        return p + body;
    };
    // Packet type 1 and the codec's name come first, then four version bytes. That puts the
    // channel count at offset 11 and the sample rate at 12, low byte first.
    std::string ident = std::string("\x01vorbis", 7) + std::string(4, '\0') + char(channels);
    for (int i = 0; i < 4; ++i)
        ident += char(uint32_t(frequency) >> (8 * i));
    ident += std::string(13, '\0');
    // The last page's body is filler and no audio, so a length can only come from its granule
    // position over the sample rate: 88200 / 44100 is 2 seconds.
    return page(0, ident) + page(granule, std::string(20, 'a'));
}

// GoogleTest makes a new fixture for each test, so neither files nor cached assets pass from one
// test to the next.
class ResourcesTest : public testsupport::EngineTest {
protected:
    testsupport::TempContent content;
    testsupport::TempContent generated;
    // Set in SetUp from the reference AddSubsystem returns; the fixture never deletes it.
    Resources* res = nullptr;

    void SetUp() override {
        // The order of this list is the search order: a file in `content` hides one at the same
        // path in `generated`.
        res = &engine.AddSubsystem<Resources>(
            engine, std::vector<std::filesystem::path>{content.root(), generated.root()});
    }
};

// Several files share a path here and differ only in extension, as game.png and game.atlas do, so
// the kind asked for has to choose between them. Asking for a kind that has no file at that path
// must give null, not the file of another kind.
TEST_F(ResourcesTest, APathAndAKindNameExactlyOneFile) {
    content.Write("Tables/StringTemplate.txt", "a%^%b");
    content.Write("Config/dynamic_load.json", R"({"defaultScene": {"public": []}})");
    content.Write("UI/Prefabs/Panel.prefab", R"({"name": "Panel"})");
    content.Write("Scenes/Home.scene", R"({"roots": []})");
    content.WriteImage("UI/Atlas/game.png", 4, 4, [](int, int) { return 0xFF0000FFu; });
    content.Write("UI/Atlas/game.atlas", R"({"sprites": {"dot": {"rect": [0, 0, 2, 2]}}})");
    content.Write("Materials/Road.mat", R"({"shader": "Road"})");
    content.Write("Sounds/click.wav", Wav(8000, 1, 16, 800));
    content.Write("Anim/Rider.controller", R"({"states": ["Idle"]})");
    generated.Write("Tables/LevelTemplate.txt", "generated");
    content.Write("Tables/Shadowed.txt", "authored");
    generated.Write("Tables/Shadowed.txt", "generated");

    struct Case {
        AssetKind kind;
        const char* path;
        bool found;
    };
    const Case cases[] = {
        {AssetKind::Text, "Tables/StringTemplate", true},
        {AssetKind::Text, "Config/dynamic_load", true},  // JSON is text too
        {AssetKind::Json, "Config/dynamic_load", true},
        {AssetKind::Json, "Tables/StringTemplate", false},
        {AssetKind::Prefab, "UI/Prefabs/Panel", true},
        {AssetKind::Text, "UI/Prefabs/Panel", false},
        {AssetKind::Scene, "Scenes/Home", true},
        {AssetKind::Texture, "UI/Atlas/game", true},
        {AssetKind::Sprite, "UI/Atlas/game", true},
        {AssetKind::SpriteAtlas, "UI/Atlas/game", true},
        {AssetKind::Texture, "Tables/StringTemplate", false},  // a wrong kind is none
        {AssetKind::Material, "Materials/Road", true},
        {AssetKind::AudioClip, "Sounds/click", true},
        {AssetKind::AnimatorController, "Anim/Rider", true},
        {AssetKind::Text, "Tables/LevelTemplate", true},  // from the second root
        {AssetKind::Text, "../outside", false},
        {AssetKind::Text, "/etc/passwd", false},
        {AssetKind::Text, "Nowhere/Missing", false},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a miss logged by an earlier one cannot satisfy the
        // check below.
        LogCapture log;
        auto asset = res->LoadAsset(c.kind, c.path);
        EXPECT_EQ(asset != nullptr, c.found) << AssetKindName(c.kind) << " " << c.path;
        if (asset) {
            EXPECT_EQ(asset->kind(), c.kind);
            // The asset keeps the path as it was asked for, without root or extension.
            EXPECT_EQ(asset->path(), c.path);
        } else {
            EXPECT_TRUE(log.Contains(c.path)) << "a miss names its path: " << c.path;
        }
    }
    EXPECT_EQ(res->Load<TextAsset>("Tables/Shadowed")->text(), "authored") << "the first root wins";
    // LoadText returns an optional string, not an asset; value_or turns a miss into an empty text,
    // which fails the comparison without reading an empty optional.
    EXPECT_EQ(res->LoadText("Tables/LevelTemplate").value_or(""), "generated");
    auto sprite = res->Load<Sprite>("UI/Atlas/game");
    // The atlas at the same path has a 2 x 2 sprite, \"dot\", so the 4 x 4 rect also shows that a
    // Sprite load goes to the picture and not to the atlas.
    EXPECT_EQ(sprite->rect(), (IntRect{0, 0, 4, 4})) << "a sprite by path is its whole texture";
    EXPECT_EQ(sprite->texture(), res->Load<Texture>("UI/Atlas/game")) << "and shares the cached texture";
    EXPECT_EQ(res->Load<JsonAsset>("Config/dynamic_load")->json()["defaultScene"].size(), 1u);
    EXPECT_EQ(res->Load<AnimatorControllerData>("Anim/Rider")->json()["states"][0], "Idle");
}

TEST_F(ResourcesTest, CachesUntilUnloadedAndUnloadsOnlyWhatNobodyHolds) {
    content.WriteImage("UI/Atlas/game.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    content.Write("UI/Atlas/game.atlas", R"({"sprites": {"dot": {"rect": [0, 0, 1, 1]}}})");
    content.Write("Tables/A.txt", "a");

    auto a = res->Load<TextAsset>("Tables/A");
    EXPECT_EQ(a, res->Load<TextAsset>("Tables/A"));
    // An explicit unload takes the asset out of the cache even though `a` still holds it.
    // UnloadUnusedAssets, further down, spares whatever is held.
    EXPECT_TRUE(res->UnloadAsset(a));
    EXPECT_FALSE(res->IsLoaded(AssetKind::Text, "Tables/A"));
    auto again = res->Load<TextAsset>("Tables/A");
    // `a` is still alive, so the new asset cannot have been given its address: different pointers
    // do prove a second load.
    EXPECT_NE(a, again) << "reloaded from the file after the unload";
    EXPECT_EQ(a->text(), "a") << "an unloaded asset stays valid for its holders";

    {
        // The inner block ends the test's hold on the atlas, which is the only holder of its
        // texture outside the cache.
        auto atlas = res->Load<SpriteAtlas>("UI/Atlas/game");
        ASSERT_TRUE(atlas);
        // `a` is no longer cached and does not count; the text here is `again`.
        EXPECT_EQ(res->loadedCount(), 3u);  // text, atlas, its texture
        EXPECT_EQ(res->UnloadUnusedAssets(), 0u) << "everything is held";
    }
    // The texture becomes unused only once the atlas has gone, so one call has to go on until
    // nothing more can be dropped. A single pass that met the texture before the atlas would
    // return 1.
    EXPECT_EQ(res->UnloadUnusedAssets(), 2u) << "the atlas, then the texture only it held";
    EXPECT_TRUE(res->IsLoaded(AssetKind::Text, "Tables/A"));
    again.reset();
    EXPECT_EQ(res->UnloadUnusedAssets(), 1u);
    EXPECT_EQ(res->loadedCount(), 0u);
}

TEST_F(ResourcesTest, ImagesDecodeToSizeAndPixels) {
    // Colours are packed with red in the high byte and alpha in the low one: 0xFF000080 is full
    // red at alpha 128. The half-transparent red must come back as full red, so colour is not
    // multiplied by alpha.
    auto checker = [](int x, int y) { return (x + y) % 2 ? 0xFF000080u : 0x00FF00FFu; };
    content.WriteImage("Textures/checker.png", 3, 2, checker);
    content.WriteImage("Textures/photo.jpg", 16, 8, [](int, int) { return 0x3366CCFFu; });
    content.Write("Textures/broken.png", "\x89PNG\r\n\x1a\n not really");

    auto png = res->Load<Texture>("Textures/checker");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 3);
    EXPECT_EQ(png->height(), 2);
    // Four bytes a pixel and no padding between rows: 3 x 2 pixels take 24 bytes.
    EXPECT_EQ(png->pixels().size(), 3u * 2u * 4u);
    EXPECT_EQ(png->GetPixel(0, 0), Color(0, 1, 0, 1));
    EXPECT_EQ(png->GetPixel(1, 0), Color(1, 0, 0, 128 / 255.f));
    // Column 3 is one past the last; reading there gives a clear pixel and does not wrap into the
    // next row.
    EXPECT_EQ(png->GetPixel(3, 0), Color::Clear()) << "outside the image";

    auto jpg = res->Load<Texture>("Textures/photo");
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg->width(), 16);
    EXPECT_EQ(jpg->height(), 8);
    // JPEG is lossy, hence the tolerance of 0.03, about 8 steps of 255. The picture is one flat
    // colour, where 0x33 is 0.2 and 0xCC is 0.8.
    Color c = jpg->GetPixel(8, 4);
    EXPECT_NEAR(c.r, 0.2f, 0.03f);
    EXPECT_NEAR(c.b, 0.8f, 0.03f);

    LogCapture log;
    // The signature is right but no header follows it, so the load itself fails. A picture with a
    // whole header and damaged data loads, as the next test shows.
    EXPECT_EQ(res->Load<Texture>("Textures/broken"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken.png"));
}

// A packaged PNG is checked by its header when it loads and decoded when its pixels are first read:
// the UI atlas is 16 MiB of pixels that a headless race never reads.
TEST_F(ResourcesTest, PackagedPicturesDecodeWhenFirstReadAndAgainOnceDropped) {
    auto checker = [](int x, int y) { return (x + y) % 2 ? 0xFF000080u : 0x00FF00FFu; };
    content.WriteImage("Textures/checker.png", 3, 2, checker);
    const std::string file = (content.root() / "Textures/checker.png").string();
    const std::string bytes = *Files::ReadAll(file);
    // Texture::Decode unpacks at once and keeps no encoded bytes, so it serves as the reference
    // for the lazily decoded pixels.
    auto eager = Texture::Decode(bytes, file);
    ASSERT_TRUE(eager);

    auto png = res->Load<Texture>("Textures/checker");
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width(), 3);
    EXPECT_EQ(png->height(), 2);
    // Width and height have been read by now, so they must come from the header without a decode.
    EXPECT_FALSE(png->hasPixelsInMemory()) << "nothing has read it yet";
    EXPECT_EQ(png->pixels(), eager->pixels());
    EXPECT_TRUE(png->hasPixelsInMemory());
    png->DropPixels();
    EXPECT_FALSE(png->hasPixelsInMemory());
    EXPECT_EQ(png->GetPixel(1, 0), Color(1, 0, 0, 128 / 255.f)) << "decoded again from the file's bytes";
    EXPECT_EQ(png->pixels(), eager->pixels());

    // Pixels made in memory have nothing to decode from, so they stay.
    eager->DropPixels();
    EXPECT_TRUE(eager->hasPixelsInMemory());
    EXPECT_EQ(eager->GetPixel(0, 0), Color(0, 1, 0, 1));

    // A whole header over a stream cut short: it loads at its size, and its first read says what broke.
    content.Write("Textures/cut.png", bytes.substr(0, bytes.size() - 20));
    // The closing IEND chunk takes 12 bytes, so a cut of 20 also removes 8 bytes of what stands
    // before it, while the header at the front stays whole.
    auto cut = res->Load<Texture>("Textures/cut");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width(), 3);
    // Captured only from here, after the load, so the error found below must come from reading the
    // pixels.
    LogCapture log;
    EXPECT_EQ(cut->GetPixel(0, 0), Color::Clear());
    // Even after a failed decode the buffer has its full size, so code that indexes by width and
    // height stays within it.
    EXPECT_EQ(cut->pixels().size(), 3u * 2u * 4u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cut.png"));

    // Cut in its middle, a picture larger than the decoder's reads has rows decoded before the cut:
    // they go with the rest.
    auto noise = [](int x, int y) { return (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) | 0xFFu; };
    // Noise hardly compresses, which keeps the file large. Its alpha is 255 throughout, so a row
    // left over from before the cut could not pass for the zeros expected below.
    content.WriteImage("Textures/noise.png", 128, 128, noise);
    const std::string whole = *Files::ReadAll((content.root() / "Textures/noise.png").string());
    content.Write("Textures/half.png", whole.substr(0, whole.size() / 2));
    auto half = res->Load<Texture>("Textures/half");
    ASSERT_TRUE(half);
    EXPECT_EQ(half->pixels(), std::vector<uint8_t>(128u * 128u * 4u, 0));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "half.png"));
}

TEST_F(ResourcesTest, AtlasGivesSpritesByNameAndLeavesOutBadEntries) {
    // The left half is red and the right half blue, so a pixel's colour tells which sprite's area
    // it came from. The atlas names this picture itself, since its own path has no PNG.
    content.WriteImage("UI/Atlas/home.png", 8, 4,
                       [](int x, int) { return x < 4 ? 0xFF0000FFu : 0x0000FFFFu; });
    content.Write("UI/Atlas/game.atlas", R"({"texture": "UI/Atlas/home", "sprites": {
        "home_levelboss": {"rect": [0, 0, 4, 4], "pivot": [0, 1]},
        "home_leveldiamond": {"rect": [4, 0, 4, 4]},
        "too_wide": {"rect": [6, 0, 4, 4]},
        "no_rect": {}}})");
    LogCapture log;
    // The picture is 8 wide and \"too_wide\" would end at 6 + 4 = 10. It and the entry without a
    // rect are each reported, and the two good sprites still load.
    auto atlas = res->Load<SpriteAtlas>("UI/Atlas/game");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "too_wide"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no_rect"));

    auto boss = atlas->GetSprite("home_levelboss");
    ASSERT_TRUE(boss);
    EXPECT_EQ(boss->pivot(), Vec2(0, 1));
    auto diamond = atlas->GetSprite("home_leveldiamond");
    ASSERT_TRUE(diamond);
    // No pivot was given for this sprite, so it gets the centre.
    EXPECT_EQ(diamond->pivot(), Vec2(0.5f));
    // GetPixel takes texture coordinates, so the sprite's own left edge, 4, has to be passed: the
    // first blue column.
    EXPECT_EQ(diamond->texture()->GetPixel(diamond->rect().x, 0), Color(0, 0, 1, 1));

    // Drops the errors of the load, leaving only what the failed lookup logs.
    log.Clear();
    EXPECT_EQ(atlas->GetSprite("missing"), nullptr);
    EXPECT_TRUE(log.Contains("missing"));
}

TEST_F(ResourcesTest, MaterialKeepsGoodFieldsAndReportsBadOnes) {
    // The colour is written as RRGGBBAA: red 255, green 128, blue 0, alpha 128. A text in place of
    // a number, a repeated keyword and an unknown key are mixed in with good fields.
    content.Write("Materials/Skybox.mat",
                  R"({"shader": "Skybox", "color": "#FF800080", "mainTexture": "Sky/day",
        "floats": {"_Exposure": 1.5, "_Bad": "x"}, "colors": {"_Tint": [0.5, 0.5, 0.5]},
        "keywords": ["_CURVED", "_CURVED"], "colour": 1})");
    LogCapture log;
    auto m = res->Load<Material>("Materials/Skybox");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader(), "Skybox");
    EXPECT_NEAR(m->color().g, 128 / 255.f, 1e-6f);
    EXPECT_NEAR(m->color().a, 128 / 255.f, 1e-6f);
    EXPECT_EQ(m->mainTexture(), "Sky/day");
    EXPECT_FLOAT_EQ(m->GetFloat("_Exposure"), 1.5f);
    EXPECT_FALSE(m->HasProperty("_Bad"));
    // Three numbers are enough for a colour; alpha is then 1.
    EXPECT_EQ(m->GetColor("_Tint"), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(m->keywords().size(), 1u);
    EXPECT_TRUE(log.Contains("_Bad"));
    EXPECT_TRUE(log.Contains("colour"));

    Material instance(*m);
    instance.SetColor(Color::Black());
    EXPECT_EQ(m->color().r, 1.f) << "a copy is an instance of its own";
}

TEST_F(ResourcesTest, AudioClipsKnowTheirLength) {
    // The stereo file holds 88200 bytes for 22050 samples a channel. A length that forgot the
    // channels would give 1 second where 0.5 is right.
    content.Write("Sounds/mono.wav", Wav(8000, 1, 16, 4000));
    content.Write("Sounds/stereo.wav", Wav(44100, 2, 16, 22050));
    content.Write("Sounds/music.ogg", Ogg(44100, 2, 88200));
    content.Write("Sounds/noise.wav", "not a sound at all");
    content.Write("Sounds/short.ogg", "OggS");

    struct Case {
        const char* path;
        float length;
        int channels;
    };
    for (Case c :
         {Case{"Sounds/mono", 0.5f, 1}, Case{"Sounds/stereo", 0.5f, 2}, Case{"Sounds/music", 2.f, 2}}) {
        auto clip = res->Load<AudioClip>(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_FLOAT_EQ(clip->length(), c.length) << c.path;
        EXPECT_EQ(clip->channels(), c.channels) << c.path;
        EXPECT_NE(clip->file().find(c.path), std::string::npos) << clip->file();
    }
    LogCapture log;
    EXPECT_EQ(res->Load<AudioClip>("Sounds/noise"), nullptr);
    EXPECT_EQ(res->Load<AudioClip>("Sounds/short"), nullptr);
    // Exactly one error for each bad file, so a failure is not reported again further up.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(ResourcesTest, BrokenJsonIsNoneWithItsLine) {
    content.Write("Config/broken.json", "{\n  \"a\": 1,\n  \"b\": \n}");
    LogCapture log;
    EXPECT_EQ(res->Load<JsonAsset>("Config/broken"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken.json: line 4"));
    EXPECT_TRUE(res->LoadText("Config/broken").has_value()) << "still readable as text";
}

TEST_F(ResourcesTest, BackgroundLoadsAdvanceOverFramesWithProgress) {
    content.Write("Tables/Big.txt", std::string(1000, 'x'));
    content.Write("Tables/Small.txt", "s");
    // Three frames carry at most 900 bytes, so the 1000 of the big text need a fourth.
    res->SetAsyncBytesPerFrame(300);

    auto big = res->LoadAsync<TextAsset>("Tables/Big");
    auto missing = res->LoadAsync<Texture>("Textures/none");
    int completions = 0;
    // Subscribing after the call is still in time, because a request never completes inside
    // LoadAsync.
    big->completed.Subscribe([&] { ++completions; });
    EXPECT_FALSE(big->isDone()) << "never completes inside the call";

    std::vector<float> progress;
    // The limit of 10 ends the loop if the load never finishes; the assertion after it then fails
    // instead of the test hanging.
    for (int i = 0; i < 10 && !big->isDone(); ++i) {
        Frames(1);
        progress.push_back(big->progress());
    }
    ASSERT_TRUE(big->succeeded());
    EXPECT_EQ(completions, 1);
    EXPECT_GE(progress.size(), 4u) << "1000 bytes at 300 a frame take several frames";
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_EQ(big->As<TextAsset>()->text().size(), 1000u);
    EXPECT_EQ(big->asset(), res->Load<TextAsset>("Tables/Big")) << "the loaded asset joins the cache";

    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->succeeded());
    EXPECT_NE(missing->error().find("Textures/none"), std::string::npos);

    // Kinds that lean on another asset load too.
    content.WriteImage("UI/Atlas/game.png", 2, 2, [](int, int) { return 0xFFFFFFFFu; });
    content.Write("UI/Atlas/game.atlas", R"({"sprites": {"dot": {"rect": [0, 0, 1, 1]}}})");
    auto atlas = res->LoadAsync<SpriteAtlas>("UI/Atlas/game");
    auto sprite = res->LoadAsync<Sprite>("UI/Atlas/game");
    // The 300-byte budget is still in force, and both requests must finish within these three
    // frames.
    Frames(3);
    ASSERT_TRUE(atlas->succeeded());
    ASSERT_TRUE(sprite->succeeded());
    EXPECT_TRUE(atlas->As<SpriteAtlas>()->HasSprite("dot"));
    // The same texture object: both loads take it from the shared cache, so the picture is not
    // held twice.
    EXPECT_EQ(sprite->As<Sprite>()->texture(), atlas->As<SpriteAtlas>()->texture());

    // Already cached: still completes on a later frame.
    auto cached = res->LoadAsync<TextAsset>("Tables/Big");
    EXPECT_FALSE(cached->isDone());
    Frames(1);
    EXPECT_EQ(cached->asset(), big->asset());
    // Failed requests count as finished too and must not stay in the queue.
    EXPECT_EQ(res->pendingRequestCount(), 0u);
}

TEST_F(ResourcesTest, ACoroutineWaitsForABackgroundLoad) {
    content.Write("UI/Prefabs/Panel.prefab", R"({"name": "Panel", "children": [{"name": "close"}]})");
    // `got` takes a share in the prefab, so it can be checked after the coroutine and its request
    // have ended.
    struct Loader : Component {
        std::shared_ptr<Prefab> got;
        Coroutine Run() {
            auto request = Resources::Of(engine())->LoadAsync<Prefab>("UI/Prefabs/Panel");
            // Suspends until the request is done, so the result is read only after that. The
            // frames run below are what move it on.
            co_await request;
            got = request->As<Prefab>();
        }
    };
    auto* loader = engine.CreateNode("loader")->AddComponent<Loader>();
    loader->StartCoroutine(loader->Run());
    Frames(3);
    ASSERT_TRUE(loader->got);
    EXPECT_EQ(loader->got->nodeCount(), 2u);
}

TEST(ResourcesRoots, ContentOptionBeatsEnvironmentAndFallback) {
    CommandLine cli(std::vector<std::string>{"game", "--content", "/a:/b"});
    // The option's value is split at the colon, in order. Two roots and no third mean the fallback
    // was not appended.
    auto roots = Resources::FindContentRoots(cli, {"/fallback"});
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[1], "/b");
}

}  // namespace
