#pragma once
// A sound file by resource path: where it is and how long it plays. The audio layer opens the file
// itself; the length is read from the WAV or Ogg Vorbis headers so headless runs know it too.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/asset.h"

namespace engine {

class AudioClip : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::AudioClip;
    AudioClip(std::string file, int frequency, int channels, long long samples);
    // Sound decoded in memory (a video's track): interleaved 16-bit samples. `file` only names it, for
    // log lines and the backend's cache, so it must be unique to these samples.
    AudioClip(std::string file, int frequency, int channels, std::shared_ptr<const std::vector<int16_t>> pcm);
    AssetKind kind() const override { return AssetKind::AudioClip; }

    const std::string& file() const { return file_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    long long samples() const { return samples_; }
    // None for clips of a file.
    const std::vector<int16_t>* pcm() const { return pcm_.get(); }
    const std::shared_ptr<const std::vector<int16_t>>& sharedPcm() const { return pcm_; }
    float length() const { return frequency_ > 0 ? static_cast<float>(double(samples_) / frequency_) : 0.f; }

    // None, with a log line, for bytes that are neither a readable WAV nor Ogg Vorbis.
    static std::shared_ptr<AudioClip> FromBytes(std::string_view bytes, const std::string& file);

private:
    std::string file_;
    int frequency_;
    int channels_;
    long long samples_;
    std::shared_ptr<const std::vector<int16_t>> pcm_;
};

}  // namespace engine
