#pragma once
// PCM WAV bytes of silence, for tests that need a sound file of a known length.
#include <cstdint>
#include <string>

namespace testsupport {

inline std::string SilentWav(int frequency, int channels, int samples, int bits = 16) {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const uint32_t block = uint32_t(channels * bits / 8);
    const uint32_t data = block * uint32_t(samples);
    std::string out = "RIFF" + u32(36 + data) + "WAVE";
    out += "fmt " + u32(16) + u16(1) + u16(uint16_t(channels)) + u32(uint32_t(frequency)) +
           u32(uint32_t(frequency) * block) + u16(uint16_t(block)) + u16(uint16_t(bits));
    out += "data" + u32(data) + std::string(data, '\0');
    return out;
}

}  // namespace testsupport
