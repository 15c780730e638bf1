/*
 * Adds text parameters to an event, creating the JSON object on first use.
 */
#include "sdk/zp_event.h"

namespace Quillarbor {

void ZPEvent::AddCallbackParams(const std::string& key, const std::string& value) {
    if (!CallackParams) CallackParams = nlohmann::ordered_json::object();
    (*CallackParams)[key] = value;
}

}  // namespace Quillarbor
