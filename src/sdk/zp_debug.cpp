/*
 * Filters log lines by the SDK's level, then has Write add the prefix and the optional colour
 * before passing them to the engine log. Errors and exceptions skip the filter.
 */
#include "sdk/zp_debug.h"

#include <string>

#include "engine/core/log.h"
#include "sdk/zp_color.h"

namespace Quillarbor {
namespace {
using Colour = std::string (*)(std::string_view);

void Write(engine::LogLevel channel, std::string_view text, Colour colour) {
    std::string line = ZPDebug::kPrefix;
    line += text;
    // The prefix is added before the colouring, so it ends up inside the colour tag.
    if (colour && ZPDebug::isEditor) line = colour(line);
    engine::Log::Write(channel, ZPDebug::kTag, std::move(line));
}

bool Shown(LogLevel atLeast) {
    // Relies on LogLevel values rising with verbosity: at WARN, a WARN line passes and a VERBOSE
    // one does not.
    return static_cast<int>(ZPDebug::logLevel) >= static_cast<int>(atLeast);
}
}  // namespace

void ZPDebug::Log(std::string_view text) {
    if (Shown(LogLevel::VERBOSE)) Write(engine::LogLevel::Info, text, &ZPColor::RGB_bule_0);
}

void ZPDebug::LogSuccess(std::string_view text) {
    if (Shown(LogLevel::WARN)) Write(engine::LogLevel::Info, text, &ZPColor::RGB_green_0);
}

void ZPDebug::LogWarning(std::string_view text) {
    if (Shown(LogLevel::WARN)) Write(engine::LogLevel::Warning, text, &ZPColor::RGB_yellow_0);
}

void ZPDebug::LogError(std::string_view text) {
    Write(engine::LogLevel::Error, text, nullptr);
}

void ZPDebug::LogException(const std::exception& fault) {
    engine::Log::Write(engine::LogLevel::Error, kTag, fault.what());
}

}  // namespace Quillarbor
