/*
 * Builds console colour tags around a text; the public methods differ in the hex colour they pass
 * to Wrap, so "hi" in green becomes "<color=#66CC66>hi</color>".
 */
#include "sdk/zp_color.h"

namespace Quillarbor {
namespace {
std::string Wrap(std::string_view colour, std::string_view s) {
    std::string out = "<color=#";
    out += colour;
    out += '>';
    out += s;
    out += "</color>";
    return out;
}
}  // namespace

std::string ZPColor::RGB_bule_0(std::string_view s) {
    return Wrap("23a9f2", s);
}
std::string ZPColor::RGB_green_0(std::string_view s) {
    return Wrap("66CC66", s);
}
std::string ZPColor::RGB_yellow_0(std::string_view s) {
    return Wrap("d0b132", s);
}

}  // namespace Quillarbor
