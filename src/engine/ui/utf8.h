#pragma once
// UTF-8 to code points and back. Broken sequences decode as U+FFFD, one per bad byte, never past the end.
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

std::u32string Decode(std::string_view text);
void Append(std::string& out, char32_t codePoint);
std::string Encode(std::u32string_view text);
size_t Length(std::string_view text);

}  // namespace engine::utf8
