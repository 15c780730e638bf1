// Track files: parsed as the world map parses them, the line index over the same bytes (also when they
// do not parse, as the map's error path reads them), and the document checked against the track format.
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "world/json_line_index.h"
#include "world/track_file_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    const std::string_view text = fuzzing::Bytes(data, size);
    const JsonLineIndex lines(text);
    for (const auto& [path, entry] : lines.entries())
        lines.LineOf(path + ".missing");
    lines.LineOf("MapElements[3].pz");
    engine::json::Json doc;
    if (!fuzzing::Parse(text, doc)) return 0;
    track::Fault fault;
    track::CheckDocument(doc, &lines, fault);
    track::CheckDocument(doc, nullptr, fault);
    return 0;
}
