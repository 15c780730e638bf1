#pragma once
// Pictures that come from elsewhere (an ad server's files) are told apart by their first bytes, not
// by their name: an address without an extension, or a PNG served as .jpg, still shows.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Texture;

enum class PictureKind { Png, Jpeg, Other };
PictureKind SniffPicture(std::string_view bytes);

// PNG or JPEG bytes whatever the name; none with a log line naming `where` when they are of another
// format, do not decode or are refused by Texture::Decode's bounds.
std::shared_ptr<Texture> DecodePicture(std::string_view bytes, const std::string& where);
// The same without the log line, for a worker thread: `why` says what the line would. A decode under
// way asks `cancelled` as it goes, and ends with none once it says true.
std::shared_ptr<Texture> DecodePicture(std::string_view bytes, std::string& why,
                                       const std::function<bool()>& cancelled = {});

}  // namespace engine
