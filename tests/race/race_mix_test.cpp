// The game's mix at its loudest. The long race (home page, then about 70 s of a ten-racer race) is
// played headless with a backend that writes down every voice the game starts, re-gains and stops;
// that script is then mixed in software from the packaged clips, decoded by the mixer on SDL's
// "dummy" driver into the device's format, as SDL2_mixer mixes its channels: each voice at the
// backend's channel volume, added into 16 bits that saturate, one device buffer at a time, and the
// backend's limiter after the mix. Nothing plays; no clock but the race's own is read.
#include <gtest/gtest.h>

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/tables/comb_kill_template.h"
#include "data/tables/sound_template.h"
#include "data/tables/weapon_template.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/mix_limiter.h"
#include "engine/audio/mixer_audio_backend.h"
#include "engine/resources/audio_clip.h"
#include "race/game_scene.h"
#include "support/long_race.h"
#include "ui/sample_sound2d.h"
#include "world/motorcycle_host.h"
#include "world/player.h"

namespace racetest {
namespace {

using testsupport::LongRace;

// What the game asked of its sound, on the race's clock.
class ScriptBackend : public engine::AudioBackend {
public:
    struct Voice {
        std::string file;
        double start = 0, position = 0, stop = -1;
        bool loop = false;
        std::vector<std::pair<double, float>> gains;  // from when, which gain
    };
    const char* name() const override { return "script"; }
    int Start(const engine::AudioClip& clip, double position, bool loop, float gain) override {
        voices->push_back({clip.file(), now, position, -1, loop, {{now, gain}}});
        return int(voices->size());
    }
    void SetGain(int voice, float gain) override {
        if (voice > 0 && size_t(voice) <= voices->size())
            (*voices)[size_t(voice) - 1].gains.push_back({now, gain});
    }
    void Stop(int voice) override {
        if (voice > 0 && size_t(voice) <= voices->size() && (*voices)[size_t(voice) - 1].stop < 0)
            (*voices)[size_t(voice) - 1].stop = now;
    }
    // The audio system's once a frame, after the sources moved on.
    void Update() override { now += LongRace::kFrame; }

    std::shared_ptr<std::vector<Voice>> voices = std::make_shared<std::vector<Voice>>();
    double now = 0;
};

struct Mixed {
    size_t samples = 0, saturated = 0, fullScale = 0;
    double seconds = 0, heldDown = 0;  // seconds the limiter played under -1 dB
    int peak = 0, sumPeak = 0;         // of the output, of the sum before it saturates
};

// Mixes the script as the mixer does, each chunk in the device's format.
Mixed Mix(const std::vector<ScriptBackend::Voice>& script, const std::map<std::string, Mix_Chunk*>& chunks,
          double until, int frequency, int channels) {
    constexpr size_t kBuffer = 1024;  // frames, as the backend opens the device
    const size_t ch = size_t(channels);
    engine::MixLimiter limiter(frequency, channels);
    std::vector<int16_t> block(kBuffer * ch);
    Mixed out;
    const auto frames = size_t(until * frequency);
    for (size_t first = 0; first < frames; first += kBuffer) {
        std::fill(block.begin(), block.end(), int16_t(0));
        const double t = double(first) / frequency;
        for (const ScriptBackend::Voice& v : script) {
            if (v.start > t || (v.stop >= 0 && v.stop <= t)) continue;
            const Mix_Chunk* chunk = chunks.at(v.file);
            const size_t length = chunk->alen / (2 * ch);
            float gain = 0;
            for (const auto& [when, g] : v.gains)
                if (when <= t) gain = g;
            const int volume = engine::MixerAudioBackend::ChannelVolume(gain);
            const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
            const auto from =
                size_t(std::floor(v.position * frequency)) + first - size_t(v.start * frequency);
            for (size_t f = 0; f < kBuffer; ++f) {
                size_t at = from + f;
                if (v.loop) at %= length;
                if (at >= length) break;
                for (size_t c = 0; c < ch; ++c) {
                    const int sum = block[f * ch + c] + pcm[at * ch + c] * volume / MIX_MAX_VOLUME;
                    out.saturated += sum > 32767 || sum < -32768;
                    out.sumPeak = std::max(out.sumPeak, std::abs(sum));
                    block[f * ch + c] = int16_t(std::clamp(sum, -32768, 32767));
                }
            }
        }
        limiter.Process(block.data(), block.size());
        for (int16_t s : block) {
            out.fullScale += s >= 32767 || s <= -32767;
            out.peak = std::max(out.peak, std::abs(int(s)));
        }
        out.samples += block.size();
        if (limiter.gain() < 0.891f) out.heldDown += double(kBuffer) / frequency;
    }
    out.seconds = double(frames) / frequency;
    return out;
}

double Db(double share) {
    return 20 * std::log10(std::max(share, 1e-9));
}

// The loudest the mix may play: -1 dBFS, as a share of full scale.
constexpr double kMinusOneDbfs = 0.891;

TEST(RaceMix, TheLongRaceAndItsLoudestClipsPlayUnderFullScaleAsAuthored) {
    std::shared_ptr<std::vector<ScriptBackend::Voice>> script;
    double until = 0;
    {
        auto backend = std::make_unique<ScriptBackend>();
        ScriptBackend* recorder = backend.get();
        script = recorder->voices;
        LongRace race(std::move(backend));
        ASSERT_TRUE(race.Start()) << race.error;
        // The race's own loudest moment is a run of gems on boost; a kill there is louder still: the
        // player's weapon, the rival's hurt and wipeout and the banner of a sixth kill in a row, in one
        // frame, as the combat code plays them.
        bool killed = false;
        while (race.Frame()) {
            size_t gems = 0;
            for (const auto& v : *script)
                gems += v.file.find("gem_pickup") != std::string::npos;
            if (killed || gems < 3) continue;
            killed = true;
            const Player* rider = race.scene->LiveHost() ? race.scene->LiveHost()->player : nullptr;
            ASSERT_TRUE(rider && rider->weapon && rider->weapon->sound);
            const std::vector<CombKillTemplate*> banners = CombKillTemplate::Lis();
            ASSERT_FALSE(banners.empty());
            for (const std::string& key : {rider->weapon->sound->key, std::string("1007"),
                                           std::string("1008"), banners.back()->soundKey})
                SampleSound2D::PlayEffect(key);
        }
        ASSERT_TRUE(race.finished) << race.error;
        ASSERT_TRUE(killed) << "no run of gems";
        until = recorder->now;
    }
    engine::MixerAudioBackend mixer("dummy");
    if (!mixer.isOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open here";
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_TRUE(Mix_QuerySpec(&frequency, &format, &channels));
    ASSERT_EQ(format, AUDIO_S16SYS);
    std::map<std::string, Mix_Chunk*> chunks;
    for (const auto& v : *script)
        if (!chunks.count(v.file)) {
            chunks[v.file] = Mix_LoadWAV(v.file.c_str());
            ASSERT_NE(chunks[v.file], nullptr) << v.file << ": " << Mix_GetError();
        }
    size_t effects = 0;
    for (const auto& v : *script)
        effects += v.file.find("/Music/") == std::string::npos;
    ASSERT_GT(effects, 20u) << "the race plays its effects";

    if (std::getenv("MC_MIX_TRACE"))
        for (const auto& v : *script)
            std::printf("%7.2f %7.2f %s %.2f\n", v.start, v.stop, v.file.c_str(), v.gains.back().second);
    const Mixed race = Mix(*script, chunks, until, frequency, channels);
    std::printf(
        "%.1f s mixed, %zu voices: %zu samples at full scale, %zu saturated in the sum "
        "(its peak %.2f dB over unity), peak %.2f dBFS, %.2f s held down by 1 dB or more\n",
        race.seconds, script->size(), race.fullScale, race.saturated,
        Db(race.sumPeak / 32768. / engine::MixLimiter::kHeadroom), Db(race.peak / 32768.), race.heldDown);
    EXPECT_EQ(race.fullScale, 0u) << "the race reaches full scale";
    EXPECT_LE(race.peak, int(kMinusOneDbfs * 32768) + 1) << "the race plays over -1 dBFS";
    EXPECT_EQ(race.saturated, 0u) << "the sum saturates: the headroom does not hold";
    // The limiter only catches the moments where sounds meet: the music is not pushed down for long.
    EXPECT_LT(race.heldDown, race.seconds / 10) << "the mix is held down for much of the race";

    // Each clip the race played, alone at its loudest gain, comes out at its own level.
    for (const auto& [file, chunk] : chunks) {
        SCOPED_TRACE(file);
        float gain = 0;
        for (const auto& v : *script)
            if (v.file == file)
                for (const auto& [when, g] : v.gains)
                    gain = std::max(gain, g);
        std::vector<ScriptBackend::Voice> alone{{file, 0, 0, -1, false, {{0, gain}}}};
        const double length = double(chunk->alen) / (2 * channels) / frequency;
        const Mixed clip = Mix(alone, chunks, std::min(length, 20.) + 0.1, frequency, channels);
        int peak = 0;
        const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
        for (size_t i = 0; i < std::min<size_t>(chunk->alen / 2, size_t(20 * frequency * channels)); ++i)
            peak = std::max(peak, std::abs(int(pcm[i])));
        EXPECT_NEAR(Db(clip.peak / 32768.), std::min(Db(peak * gain / 32768.), Db(kMinusOneDbfs)), 0.3)
            << "at gain " << gain;
    }
    for (auto& [file, chunk] : chunks)
        Mix_FreeChunk(chunk);
}

}  // namespace
}  // namespace racetest
