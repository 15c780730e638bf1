// Smallest MP4 files for the video tests: the video player stand-in reads only the movie's length.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

inline std::string BigEndian(uint64_t v, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i)
        s += char((v >> (8 * i)) & 0xff);
    return s;
}

inline std::string Mp4Box(const std::string& type, const std::string& body) {
    return BigEndian(8 + body.size(), 4) + type + body;
}

// A movie of `seconds` with no media in it.
inline std::string Mp4OfLength(uint32_t seconds) {
    const std::string mvhd = Mp4Box("mvhd", BigEndian(0, 12) + BigEndian(1000, 4) +
                                                BigEndian(seconds * 1000ull, 4) + std::string(80, '\0'));
    return Mp4Box("ftyp", "isom" + BigEndian(0, 4)) + Mp4Box("moov", mvhd);
}

}  // namespace testsupport
