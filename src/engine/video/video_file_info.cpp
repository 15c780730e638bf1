/*
 * Finds a video's length by walking the nested, length-prefixed boxes of its container and
 * dividing the movie header's duration by its time scale. ReadVideoLength searches the whole file
 * for moov, then moov's body for mvhd, and reads fixed offsets in that. FindBox hops from box to
 * box through ReadBox, which refuses a size that would leave the enclosing range, so a hop moves
 * forward and stays inside it.
 */
#include "engine/video/video_file_info.h"

#include <cstdint>
#include <fstream>

namespace engine {

namespace {

// Most significant byte first: 00 00 03 E8 gives 1000. The result holds at most 8 bytes.
uint64_t BigEndian(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

struct Box {
    uint64_t start = 0, body = 0, end = 0;
    char type[5] = {};
};

// The box at `at`, within [.., limit).
bool ReadBox(std::ifstream& in, uint64_t at, uint64_t limit, Box& box) {
    unsigned char head[16];
    // A failed read leaves the stream in a state where seeks do nothing, so it is cleared before
    // seeking.
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    if (at + 8 > limit || !in.read(reinterpret_cast<char*>(head), 8)) return false;
    uint64_t size = BigEndian(head, 4);
    for (int i = 0; i < 4; ++i)
        box.type[i] = static_cast<char>(head[4 + i]);
    box.start = at;
    box.body = at + 8;
    // A size of 1 means the real one follows the type in 8 bytes, so the body starts at 16, not 8.
    if (size == 1) {
        if (at + 16 > limit || !in.read(reinterpret_cast<char*>(head + 8), 8)) return false;
        size = BigEndian(head + 8, 8);
        box.body = at + 16;
    } else if (size == 0) {
        size = limit - at;  // to the end of the file
    }
    // The size includes the header, so a smaller one would keep FindBox from advancing. Comparing
    // with limit - at avoids the overflow that at + size could have.
    if (size < box.body - at || size > limit - at) return false;
    box.end = at + size;
    return true;
}

bool FindBox(std::ifstream& in, uint64_t from, uint64_t limit, const char* type, Box& found) {
    for (uint64_t at = from; at < limit;) {
        Box b;
        if (!ReadBox(in, at, limit, b)) return false;
        if (std::string_view(b.type, 4) == type) {
            found = b;
            return true;
        }
        at = b.end;
    }
    return false;
}

}  // namespace

bool ReadVideoLength(const std::filesystem::path& file, double& seconds, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no such file";
        return false;
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<uint64_t>(std::max<std::streamoff>(0, in.tellg()));
    Box moov, mvhd;
    if (!FindBox(in, 0, size, "moov", moov)) {
        error = "not an MP4 or QuickTime file with a movie header";
        return false;
    }
    if (!FindBox(in, moov.body, moov.end, "mvhd", mvhd)) {
        error = "no movie header";
        return false;
    }
    unsigned char h[32];
    in.clear();
    in.seekg(static_cast<std::streamoff>(mvhd.body));
    if (!in.read(reinterpret_cast<char*>(h), 1)) {
        error = "short movie header";
        return false;
    }
    // Version 1 stores times and duration in 8 bytes instead of 4, which moves the scale from
    // offset 12 to 20. A scale of 600 and a duration of 4500 give 7.5 seconds.
    const bool wide = h[0] == 1;
    const uint64_t need = wide ? 32 : 20;
    in.seekg(static_cast<std::streamoff>(mvhd.body));
    if (mvhd.body + need > mvhd.end ||
        !in.read(reinterpret_cast<char*>(h), static_cast<std::streamsize>(need))) {
        error = "short movie header";
        return false;
    }
    // Version, flags, two times of creation and change, then the time scale and the duration.
    const uint64_t scale = wide ? BigEndian(h + 20, 4) : BigEndian(h + 12, 4);
    const uint64_t duration = wide ? BigEndian(h + 24, 8) : BigEndian(h + 16, 4);
    if (duration == (wide ? UINT64_MAX : 0xFFFFFFFFull)) {
        error = "the movie header leaves the duration open";
        return false;
    }
    if (scale == 0) {
        error = "movie header without a time scale";
        return false;
    }
    seconds = static_cast<double>(duration) / static_cast<double>(scale);
    return true;
}

}  // namespace engine
