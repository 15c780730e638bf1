#pragma once
// The size a PNG or JPEG says it has, read from its header alone, so that a picture too large to
// decode safely is refused before any pixel is unpacked.
#include <string_view>

class PictureHeader {
public:
    PictureHeader() = delete;
    // False when the bytes are neither a PNG nor a JPEG whose size can be read.
    static bool ReadSize(std::string_view bytes, int& width, int& height);
};
