#pragma once
// The service SDK's log facade: "[ZP]" lines under the engine log's tag "sdk", filtered by the SDK's
// own level. Callers never hand it an app key, a login token or a signature.
#include <exception>
#include <string_view>

#include "sdk/log_level.h"

namespace Quillarbor {

class ZPDebug {
public:
    ZPDebug() = delete;

    static constexpr const char* kTag = "sdk";
    static constexpr const char* kPrefix = "[ZP]";

    // VERBOSE from the start; only the integrating application lowers it.
    static inline LogLevel logLevel = LogLevel::VERBOSE;
    // Lines are coloured for the editor's console. This build never runs inside an editor; tests set it.
    static inline bool isEditor = false;

    static void SetDebug(LogLevel level) { logLevel = level; }

    // Info lines: VERBOSE only.
    static void Log(std::string_view text);
    // Info channel, but shown from WARN up.
    static void LogSuccess(std::string_view text);
    static void LogWarning(std::string_view text);
    // Never filtered.
    static void LogError(std::string_view text);
    // The fault's own text, without prefix or colour; never filtered.
    static void LogException(const std::exception& fault);
};

}  // namespace Quillarbor
