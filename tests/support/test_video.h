// The generated test videos (tools/videogen.py says what each shows and sounds like).
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

inline std::filesystem::path TestVideoPath(const std::string& name) {
    return std::filesystem::path(MC_TEST_VIDEO_DIR) / name;
}

inline std::string TestVideo(const std::string& name) {
    std::ifstream in(TestVideoPath(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace testsupport
