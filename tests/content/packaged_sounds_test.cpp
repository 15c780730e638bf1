// The packaged sounds against the script that makes them (tools/sounds/sounds.json): each decodes, lasts
// as long as the script says (to the sample, and as the engine reads it from the header), never touches
// full scale, not even between its samples once resampled, and a looping one runs from its last sample into
// its first without a jump.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/content_fixture.h"
#include "engine/resources/audio_clip.h"

using namespace contenttest;

namespace {

struct Pcm {
    int rate = 0;
    std::vector<float> samples;  // first channel, -1..1
};

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<Pcm> DecodeWav(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "WAVE")) return std::nullopt;
    Pcm out;
    int channels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size;
        std::memcpy(&size, b.data() + at + 4, 4);
        const std::string id = b.substr(at, 4);
        if (at + 8 + size > b.size()) return std::nullopt;
        if (id == "fmt " && size >= 16) {
            uint16_t ch, bt;
            uint32_t rate;
            std::memcpy(&ch, b.data() + at + 10, 2);
            std::memcpy(&rate, b.data() + at + 12, 4);
            std::memcpy(&bt, b.data() + at + 22, 2);
            channels = ch, bits = bt, out.rate = static_cast<int>(rate);
        } else if (id == "data" && channels > 0 && bits == 16) {
            for (size_t i = 0; i + 2 * channels <= size; i += 2 * channels) {
                int16_t s;
                std::memcpy(&s, b.data() + at + 8 + i, 2);
                out.samples.push_back(s / 32768.f);
            }
        }
        at += 8 + size + (size & 1);
    }
    if (out.rate <= 0 || out.samples.empty()) return std::nullopt;
    return out;
}

std::optional<Pcm> DecodeOgg(const std::filesystem::path& p) {
    OggVorbis_File vf;
    if (ov_fopen(p.c_str(), &vf) != 0) return std::nullopt;
    Pcm out;
    out.rate = static_cast<int>(ov_info(&vf, -1)->rate);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&vf);
            return std::nullopt;
        }
        if (n == 0) break;
        out.samples.insert(out.samples.end(), pcm[0], pcm[0] + n);
    }
    ov_clear(&vf);
    return out;
}

nlohmann::json Script() {
    return nlohmann::json::parse(ReadAll(std::filesystem::path(MC_SOURCE_DIR) / "tools/sounds/sounds.json"));
}

// The true peak in dBTP as the ffmpeg tool's loudness meter measures it, the wave resampled to 192 kHz;
// none when the tool fails or prints no summary.
std::optional<double> MeasuredTruePeak(const std::filesystem::path& file) {
    const std::string command = std::string("'") + MC_FFMPEG + "' -nostdin -nostats -hide_banner -i '" +
                                file.string() + "' -filter_complex ebur128=peak=true -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    // The summary at the end reads "True peak:" then "Peak: -1.0 dBFS"; an empty one comes first.
    const size_t heading = out.rfind("True peak:");
    const size_t at = heading == std::string::npos ? heading : out.find("Peak:", heading + 10);
    if (at == std::string::npos) return std::nullopt;
    const char* from = out.c_str() + at + 5;
    char* end = nullptr;
    const double value = std::strtod(from, &end);
    if (end == from) return std::nullopt;
    return value;
}

using PackagedSounds = PackagedContent;

// The mixer resamples every clip to the device's rate, and a wave between its samples can rise well above
// them: the effects are normalised to a true-peak ceiling, measured here by another meter than the one
// that normalised them, within its one decimal. Vorbis moves the music's peaks, which must still not clip.
TEST_F(PackagedSounds, TruePeaksStayUnderTheCeilingOnceResampled) {
    if (std::string_view(MC_FFMPEG).empty()) GTEST_SKIP() << "no ffmpeg tool to measure with";
    constexpr double kCeiling = -1.0;  // dBTP, synth.py's PEAK
    const nlohmann::json sounds = Script()["sounds"];
    ASSERT_FALSE(sounds.empty());
    for (const auto& [path, sound] : sounds.items()) {
        SCOPED_TRACE(path);
        const bool ogg = sound.value("format", "wav") == "ogg";
        auto file = resources->Resolve(path, {ogg ? ".ogg" : ".wav"});
        ASSERT_TRUE(file) << "not packaged";
        const std::optional<double> peak = MeasuredTruePeak(*file);
        ASSERT_TRUE(peak) << "the meter gave no true peak";
        if (ogg) {
            EXPECT_LT(*peak, 0.0) << "the music reaches full scale";
            continue;
        }
        EXPECT_LE(*peak, kCeiling + 0.2) << "over the ceiling";
        EXPECT_GE(*peak, kCeiling - 0.3) << "normalised below the ceiling";
    }
}

TEST_F(PackagedSounds, DecodeLastTheirScriptedLengthDoNotClipAndLoopSeamlessly) {
    const nlohmann::json sounds = Script()["sounds"];
    ASSERT_FALSE(sounds.empty());
    for (const auto& [path, sound] : sounds.items()) {
        SCOPED_TRACE(path);
        const bool ogg = sound.value("format", "wav") == "ogg";
        auto file = resources->Resolve(path, {ogg ? ".ogg" : ".wav"});
        ASSERT_TRUE(file) << "not packaged";
        std::optional<Pcm> pcm = ogg ? DecodeOgg(*file) : DecodeWav(ReadAll(*file));
        ASSERT_TRUE(pcm) << "does not decode";
        const double seconds = sound["seconds"].get<double>();
        EXPECT_EQ(pcm->samples.size(), static_cast<size_t>(std::llround(seconds * pcm->rate)));
        auto clip = resources->Load<engine::AudioClip>(path);
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->length(), seconds, 1.0 / pcm->rate)
            << "the engine reads the length from the header";

        float peak = 0.f;
        std::vector<float> steps;
        for (size_t i = 0; i < pcm->samples.size(); ++i) {
            peak = std::max(peak, std::fabs(pcm->samples[i]));
            if (i > 0) steps.push_back(std::fabs(pcm->samples[i] - pcm->samples[i - 1]));
        }
        EXPECT_LT(peak, 0.99f) << "clips";
        EXPECT_GT(peak, 0.3f) << "barely audible";
        if (!sound.value("loop", false)) continue;
        // From the last sample into the first must be a step the sound takes anyway, not a click.
        std::sort(steps.begin(), steps.end());
        const float ordinary = steps[steps.size() * 99 / 100];
        const float seam = std::fabs(pcm->samples.front() - pcm->samples.back());
        EXPECT_LE(seam, ordinary) << "the loop clicks: " << seam << " against ordinary steps up to "
                                  << ordinary;
    }
}

}  // namespace
