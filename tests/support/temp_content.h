#pragma once
// A content root in a fresh temporary folder, filled by the test and removed after it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace testsupport {

class TempContent {
public:
    TempContent();
    ~TempContent();
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // relative: a file name with its extension, "UI/Prefabs/Panel.prefab".
    std::filesystem::path Write(std::string_view relative, std::string_view bytes) const;

    // An RGBA image from pixel(x, y) -> 0xRRGGBBAA, saved as PNG or JPEG by the extension.
    void WriteImage(std::string_view relative, int w, int h,
                    const std::function<uint32_t(int, int)>& pixel) const;

private:
    std::filesystem::path root_;
};

}  // namespace testsupport
