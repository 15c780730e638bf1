#pragma once
// Shared by the fuzz targets: logs kept quiet (every bad input is one log line, and millions are read),
// and a content root with one small image for the readers that look resources up.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/resources/json_values.h"
#include "engine/resources/resources.h"

namespace fuzzing {

inline void Quiet() {
    static const bool once = [] {
        engine::Log::SetMinLevel(engine::LogLevel::Off);
        return true;
    }();
    (void)once;
}

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// What the resources do with a file before its reader sees it: parse it whole, or refuse it.
inline bool Parse(std::string_view text, engine::json::Json& doc) {
    std::string error;
    return engine::json::Parse(text, doc, error);
}

// A content root in a temporary folder holding "Atlas/game.png" (4 x 4), for the life of the process.
class FuzzContent {
public:
    static FuzzContent& Get();
    engine::Resources& resources() { return *resources_; }
    ~FuzzContent();

private:
    FuzzContent();
    std::filesystem::path root_;
    std::unique_ptr<engine::Resources> resources_;
};

}  // namespace fuzzing
