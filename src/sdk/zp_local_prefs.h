#pragma once
// Preferences kept as one JSON object for the run, saved whole to the cloud store and fetched back
// by ZPCloud. Members keep the order they were added in.
#include <string>

#include <nlohmann/json.hpp>

namespace Quillarbor {

class ZPLocalPrefs {
public:
    ZPLocalPrefs() = delete;

    // The live object; members are added through it.
    static nlohmann::ordered_json& ToData();
    // Its JSON text; "{}" while empty.
    static std::string ToJson();

    static void ResetForTests();

private:
    static inline nlohmann::ordered_json sJsonRoot = nlohmann::ordered_json::object();
};

}  // namespace Quillarbor
