#pragma once
// The sound facade as the game runs it, headless: the null audio backend, a stepped clock, packaged WAV
// clips and sound rows of the test's own, the store in a data folder, and the audio player on the
// application object with the sound table as its key hook. A restart is a new engine on the same
// folders, with every static back at the start of a run.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "support/temp_content.h"
#include "support/temp_dir.h"

namespace engine {
class AudioSource;
class KeyValueStore;
class Node;
}  // namespace engine
class Sound2D;

namespace soundtest {

// Clip lengths in seconds; frames in the tests are a quarter second, which keeps the sums exact.
struct Clip {
    const char* path;
    double seconds;
};

class SoundGame {
public:
    SoundGame(const std::filesystem::path& content, const std::filesystem::path& data);
    ~SoundGame();

    engine::Engine engine;
    engine::NullAudioBackend* backend = nullptr;
    engine::KeyValueStore* store = nullptr;
    engine::Node* app = nullptr;
    Sound2D* player = nullptr;

    void Quarters(int n);
    // The live voice of the clip whose file name holds `stem`, or none.
    const engine::NullAudioBackend::Voice* VoiceOf(std::string_view stem) const;
    size_t LiveVoices(std::string_view stem) const;
};

class SoundTest : public ::testing::Test {
protected:
    testsupport::TempContent content;
    testsupport::TempDir data;
    engine::LogCapture log;
    std::unique_ptr<SoundGame> game;

    void SetUp() override;
    void TearDown() override;
    // Quits and starts the game again on the same content and data folder.
    void Restart();
    void Quarters(int n) { game->Quarters(n); }
};

}  // namespace soundtest
