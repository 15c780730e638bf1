#pragma once
// One event the SDK reports to the game API, with its own text parameters.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Quillarbor {

class ZPEvent {
public:
    explicit ZPEvent(std::string eventId) : EventId_(std::move(eventId)) {}

    const std::string& EventId() const { return EventId_; }
    // Absent until the first parameter is added.
    const std::optional<nlohmann::ordered_json>& Data() const { return CallackParams; }

    // A later value of the same key replaces the earlier one.
    void AddCallbackParams(const std::string& key, const std::string& value);

private:
    std::string EventId_;
    std::optional<nlohmann::ordered_json> CallackParams;
};

}  // namespace Quillarbor
