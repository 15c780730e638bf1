/*
 * Hands out the one shared preferences object by reference and turns it into text. Both go through
 * ToData, which restores an object if needed.
 */
#include "sdk/zp_local_prefs.h"

#include "engine/core/process_reset.h"

namespace Quillarbor {

nlohmann::ordered_json& ZPLocalPrefs::ToData() {
    static engine::ProcessResetOnce once;
    once.Arm([] { ResetForTests(); });
    // Whatever a caller assigned, the preferences stay an object.
    if (!sJsonRoot.is_object()) sJsonRoot = nlohmann::ordered_json::object();
    return sJsonRoot;
}

std::string ZPLocalPrefs::ToJson() {
    // Bytes that are not UTF-8 become replacement characters; the default handler would throw.
    return ToData().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void ZPLocalPrefs::ResetForTests() {
    sJsonRoot = nlohmann::ordered_json::object();
}

}  // namespace Quillarbor
