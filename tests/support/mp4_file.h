// Smallest MP4 files for the video tests, and the boxes of a real one to change.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

namespace testsupport {

// The boxes of an MP4 file as a tree, to make hostile variants of the test videos: tables that declare
// more than is there, edit lists that repeat the clip, tracks copied. The test videos keep their movie
// box after the media, so a changed movie box moves no sample's offset.
struct Mp4Node {
    std::string type;
    std::string body;  // of a leaf
    std::vector<Mp4Node> children;
    bool container = false;

    Mp4Node* Child(const std::string& name, int nth = 0) {
        for (Mp4Node& c : children)
            if (c.type == name && nth-- == 0) return &c;
        return nullptr;
    }
    // Down a path of types, "mdia/minf/stbl"; none when one is missing.
    Mp4Node* Find(const std::string& path) {
        Mp4Node* at = this;
        for (size_t from = 0; at && from <= path.size();) {
            const size_t slash = std::min(path.find('/', from), path.size());
            at = at->Child(path.substr(from, slash - from));
            from = slash + 1;
        }
        return at;
    }
};

inline std::vector<Mp4Node> ParseMp4Boxes(const std::string& bytes, size_t from, size_t end) {
    static const std::string kContainers = "moov trak mdia minf stbl edts";
    std::vector<Mp4Node> out;
    while (from + 8 <= end) {
        uint64_t size = 0;
        for (int i = 0; i < 4; ++i)
            size = (size << 8) | uint8_t(bytes[from + size_t(i)]);
        if (size < 8 || from + size > end) break;
        Mp4Node n;
        n.type = bytes.substr(from + 4, 4);
        n.container = kContainers.find(n.type) != std::string::npos;
        if (n.container)
            n.children = ParseMp4Boxes(bytes, from + 8, from + size_t(size));
        else
            n.body = bytes.substr(from + 8, size_t(size) - 8);
        out.push_back(std::move(n));
        from += size_t(size);
    }
    return out;
}

inline Mp4Node ParseMp4(const std::string& bytes) {
    Mp4Node file;
    file.container = true;
    file.children = ParseMp4Boxes(bytes, 0, bytes.size());
    return file;
}

inline std::string Mp4Bytes(const Mp4Node& n) {
    if (n.type.empty()) {
        std::string out;
        for (const Mp4Node& c : n.children)
            out += Mp4Bytes(c);
        return out;
    }
    std::string body = n.body;
    if (n.container) {
        body.clear();
        for (const Mp4Node& c : n.children)
            body += Mp4Bytes(c);
    }
    return Mp4Box(n.type, body);
}

}  // namespace testsupport
