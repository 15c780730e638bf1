/*
 * Builds a small game around the sound code and gives tests a way to see what the null backend
 * plays. SetUp writes silent clips and a sound table to a temporary folder, then starts a
 * SoundGame on it; the game wires up the engine, the player and the static key hooks. Tests move
 * time with Quarters and look voices up by part of a file name. Because the hooks and the player's
 * state are static, each game is destroyed before the process state is reset.
 */
#include "ui/sound_game.h"

#include "core/archive.h"
#include "data/tables/config_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/resources/resources.h"
#include "engine/services/key_value_store.h"
#include "support/wav_file.h"
#include "ui/sample_sound2d.h"
#include "ui/sound2d.h"
#include "ui/sound2d_key2audio_proxy.h"

namespace soundtest {

namespace {

const Clip kClips[] = {
    {"Sounds/Ui/click", 0.25},  {"Sounds/Sfx/boost_loop", 1.0}, {"Sounds/Sfx/finish_fanfare", 0.5},
    {"Sounds/Music/home", 2.0}, {"Sounds/Music/race", 2.0},
};

// key, clip, delay, volume, loop: the rows' shapes the tests need ("1031" waits before it starts,
// "1050" names a clip that is not packaged).
const char* const kRows[][5] = {
    {"1012", "Sounds/Ui/click", "0", "0.8", "false"},
    {"1027", "Sounds/Sfx/boost_loop", "0", "0.6", "true"},
    {"1031", "Sounds/Sfx/finish_fanfare", "1", "1", "false"},
    {"1050", "Sounds/Sfx/not_packaged", "0", "1", "false"},
    {"2001", "Sounds/Music/home", "0", "1", "true"},
    {"2002", "Sounds/Music/race", "0", "0.8", "true"},
};

}  // namespace

SoundGame::SoundGame(const std::filesystem::path& content, const std::filesystem::path& data) {
    engine.AddSubsystem<engine::Resources>(engine, std::vector<std::filesystem::path>{content});
    auto b = std::make_unique<engine::NullAudioBackend>();
    // Taken before the move, since the audio system owns the backend from then on; the pointer is
    // good only as long as the engine keeps that system.
    backend = b.get();
    engine.AddSubsystem<engine::AudioSystem>(engine, std::move(b));
    store = &engine.AddSubsystem<engine::KeyValueStore>(data / engine::KeyValueStore::kFileName);
    app = engine.CreateNode("__zpapplication__");
    engine.DontDestroyOnLoad(app);
    player = app->AddComponent<Sound2D>();
    SampleSound2D::OnKey2Audio = Sound2DKey2AudioProxy::OnKey2Audio;
    SampleSound2D::OnKey2AudioNoParam = Sound2DKey2AudioProxy::OnKey2AudioNoParam;
}

SoundGame::~SoundGame() {
    engine.Shutdown();
}

void SoundGame::Quarters(int n) {
    for (int i = 0; i < n; ++i)
        engine.Step(0.25);
}

// Goes from the newest start id down to 1 and skips ids without a voice, so with two live clicks,
// ids 1 and 2, it returns 2.
const engine::NullAudioBackend::Voice* SoundGame::VoiceOf(std::string_view stem) const {
    for (int id = backend->startCount(); id > 0; --id)
        if (const auto* v = backend->voice(id); v && v->file.find(stem) != std::string::npos) return v;
    return nullptr;
}

size_t SoundGame::LiveVoices(std::string_view stem) const {
    size_t n = 0;
    for (int id = 1; id <= backend->startCount(); ++id)
        if (const auto* v = backend->voice(id); v && v->file.find(stem) != std::string::npos) ++n;
    return n;
}

void SoundTest::SetUp() {
    engine::ResetProcess();
    for (const Clip& c : kClips)
        content.Write(std::string(c.path) + ".wav", testsupport::SilentWav(1000, 1, int(c.seconds * 1000)));
    std::string table;
    for (const auto& row : kRows) {
        // Separators go between rows and between cells, with none at the end. The first row
        // becomes 1012%^%Sounds/Ui/click%^%0%^%0.8%^%false.
        if (!table.empty()) table += "%-%\n";
        for (int cell = 0; cell < 5; ++cell)
            table += (cell ? "%^%" : "") + std::string(row[cell]);
    }
    content.Write("SoundTemplate.txt", table);
    game = std::make_unique<SoundGame>(content.root(), data.path());
}

void SoundTest::TearDown() {
    game.reset();
    engine::ResetProcess();
}

void SoundTest::Restart() {
    // The old game must go first: assigning the new one directly would construct it while the old
    // engine was still alive on the same store file.
    game.reset();
    engine::ResetProcess();
    game = std::make_unique<SoundGame>(content.root(), data.path());
}

}  // namespace soundtest
