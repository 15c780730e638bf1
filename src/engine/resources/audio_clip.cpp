/*
 * Finds a sound's rate, channel count and length from its headers without decoding it. FromBytes
 * picks a reader by the leading magic bytes; ReadWav and ReadOgg each return a Header whose error,
 * when set, becomes the log line and a null result. The constructors only store what they are
 * given, the second working out its length from the samples in memory.
 */
#include "engine/resources/audio_clip.h"

#include <cstdint>
#include <cstring>

#include "engine/core/log.h"

namespace engine {

namespace {

// Builds the value little-endian whatever the host's byte order; the caller makes sure four bytes
// lie at `at`. 44 AC 00 00 gives 44100.
uint32_t U32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}
uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint64_t U64(std::string_view b, size_t at) {
    return uint64_t(U32(b, at)) | (uint64_t(U32(b, at + 4)) << 32);
}

struct Header {
    int frequency = 0, channels = 0;
    // Counted per channel; -1 means no length was found, which both readers turn into an error.
    long long samples = -1;
    const char* error = nullptr;
};

Header ReadWav(std::string_view b) {
    Header h;
    int blockAlign = 0;
    // Chunks after "RIFF" size "WAVE": id, size, data padded to an even length.
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string_view id = b.substr(at, 4);
        uint32_t size = U32(b, at + 4);
        size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size()) return {0, 0, -1, "short fmt chunk"};
            h.channels = U16(b, body + 2);
            h.frequency = static_cast<int>(U32(b, body + 4));
            blockAlign = U16(b, body + 12);
        } else if (id == "data") {
            // Block align is the divisor below, so fmt has to come first.
            if (blockAlign <= 0) return {0, 0, -1, "data before fmt"};
            // A truncated file plays what it has.
            size_t have = std::min<size_t>(size, b.size() - body);
            // One block holds a sample of every channel: 400 bytes of 16-bit stereo, 4 a block,
            // are 100 samples.
            h.samples = static_cast<long long>(have / static_cast<size_t>(blockAlign));
            break;
        }
        // A size larger than the whole file ends the walk.
        if (size > b.size()) break;
        at = body + size + (size & 1u);
    }
    if (h.samples < 0)
        h.error = "no data chunk";
    else if (h.frequency <= 0 || h.channels <= 0)
        h.error = "bad format";
    return h;
}

Header ReadOgg(std::string_view b) {
    Header h;
    // The first page carries the identification packet; its body starts after the segment table.
    if (b.size() < 27) return {0, 0, -1, "short file"};
    // Byte 26 counts the segment table's one-byte entries: with 1 entry the body starts at 28.
    size_t segments = static_cast<uint8_t>(b[26]);
    size_t body = 27 + segments;
    if (body + 16 > b.size() || b.substr(body, 7) != std::string_view("\x01vorbis", 7))
        return {0, 0, -1, "not a Vorbis stream"};
    h.channels = static_cast<uint8_t>(b[body + 11]);
    h.frequency = static_cast<int>(U32(b, body + 12));
    // The last page's granule position is the number of samples.
    for (size_t at = b.size() >= 27 ? b.size() - 27 : 0;; --at) {
        if (b.compare(at, 4, "OggS") == 0) {
            uint64_t granule = U64(b, at + 6);
            // All ones marks a page on which no packet ends, so the search goes on towards earlier
            // pages.
            if (granule != UINT64_MAX) {
                h.samples = static_cast<long long>(granule);
                break;
            }
        }
        if (at == 0) break;
    }
    if (h.samples < 0)
        h.error = "no end position";
    else if (h.frequency <= 0 || h.channels <= 0)
        h.error = "bad format";
    return h;
}

}  // namespace

AudioClip::AudioClip(std::string file, int frequency, int channels, long long samples)
    : file_(std::move(file)), frequency_(frequency), channels_(channels), samples_(samples) {}

// samples_ is declared before pcm_, so it is worked out while the argument still holds the vector.
// 8 values in stereo make 4 samples.
AudioClip::AudioClip(std::string file, int frequency, int channels,
                     std::shared_ptr<const std::vector<int16_t>> pcm)
    : file_(std::move(file)),
      frequency_(frequency),
      channels_(channels),
      samples_(pcm && channels > 0 ? static_cast<long long>(pcm->size()) / channels : 0),
      pcm_(std::move(pcm)) {}

std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string_view bytes, const std::string& file) {
    Header h;
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE")
        h = ReadWav(bytes);
    else if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS")
        h = ReadOgg(bytes);
    else
        h.error = "neither WAV nor Ogg";
    if (h.error) {
        LOG_ERROR("resources") << "cannot read audio clip '" << file << "': " << h.error;
        return nullptr;
    }
    return std::make_shared<AudioClip>(file, h.frequency, h.channels, h.samples);
}

}  // namespace engine
