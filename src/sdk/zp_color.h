#pragma once
// Colour tags of the editor's console, wrapped around a line.
#include <string>
#include <string_view>

namespace Quillarbor {

class ZPColor {
public:
    ZPColor() = delete;

    static std::string RGB_bule_0(std::string_view s);
    static std::string RGB_green_0(std::string_view s);
    static std::string RGB_yellow_0(std::string_view s);
};

}  // namespace Quillarbor
