#pragma once
// What the integrating application gives the SDK: its id at the game API and its secret app key,
// which is a setting and never built into the game.
#include <string>

namespace Quillarbor {

class ZPInitConfig {
public:
    ZPInitConfig(std::string appId, std::string appKey, std::string identifier = {})
        : identifier(std::move(identifier)), appId_(std::move(appId)), appKey_(std::move(appKey)) {}

    const std::string& appId() const { return appId_; }
    // Signs requests and travels in tracking bodies; never logged.
    const std::string& appKey() const { return appKey_; }

    // The application's own label; the SDK does not read it.
    std::string identifier;

private:
    std::string appId_;
    std::string appKey_;
};

}  // namespace Quillarbor
