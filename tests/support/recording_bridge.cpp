/*
 * Turns analytics events into text that tests can compare: single parameters as strings, and ad
 * events as one short line each. Parameters are kept as shared, read-only copies.
 */
#include "support/recording_bridge.h"

#include <nlohmann/json.hpp>

namespace testsupport {

std::string RecordedEvent::Param(std::string_view key) const {
    if (!parameters || !parameters->contains(key)) return {};
    const auto& v = (*parameters)[std::string(key)];
    // Strings come back without JSON quotes, anything else as its JSON text, so the number 3 gives
    // "3".
    return v.is_string() ? v.get<std::string>() : v.dump();
}

std::shared_ptr<const ZPApplication::AnalyticsParams> RecordedParameters(
    const ZPApplication::AnalyticsParams& parameters) {
    // Copied, so later changes to the caller's object do not reach the record.
    return std::make_shared<const ZPApplication::AnalyticsParams>(parameters);
}

std::string AdReportLine(const std::string& eventName, const ZPApplication::AnalyticsParams& parameters) {
    static const std::pair<std::string_view, std::string_view> kShort[] = {{"gt_ad_button_show", "button"},
                                                                           {"gt_ad_button_click", "click"},
                                                                           {"gt_ad_click", "adclick"},
                                                                           {"gt_ad_show", "show"},
                                                                           {"gt_ad_show_end", "end"}};
    std::string line = eventName;
    for (const auto& [name, brief] : kShort)
        if (eventName == name) line = std::string(brief);
    line += " " + parameters.value("ad_position", std::string());
    // A gt_ad_show_end at "home" with result "ok" reads "end home ok"; a result that is not a
    // string throws.
    if (parameters.contains("result")) line += " " + parameters["result"].get<std::string>();
    return line;
}

}  // namespace testsupport
