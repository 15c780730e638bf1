#include "data/state/game_platform.h"

#include "engine/core/log.h"

bool GamePlatform::GetRemoteBool(std::string_view, bool defaultValue) const {
    return defaultValue;
}
int GamePlatform::GetRemoteInt(std::string_view, int defaultValue) const {
    return defaultValue;
}
int GamePlatform::GetRemoteAmount(std::string_view key, int defaultValue, int floor) const {
    const int value = GetRemoteInt(key, defaultValue);
    if (value >= floor && value <= kMostRemoteAmount) return value;
    LOG_WARN("state") << "remote " << key << " " << value << (value < floor ? " is below " : " is above ")
                      << (value < floor ? floor : kMostRemoteAmount) << "; " << defaultValue << " is used";
    return defaultValue;
}
std::string GamePlatform::GetRemoteString(std::string_view, std::string defaultValue) const {
    return defaultValue;
}
bool GamePlatform::removeGameCharacters() const {
    return false;
}
std::string GamePlatform::mainTemplateKey() const {
    return {};
}

void GamePlatform::ShowTip(const std::string& text) {
    LOG_INFO("state") << "tip: " << text;
}

std::string GamePlatform::channel() const {
    return "none";
}

void GamePlatform::SetKeyValue2NativeCode(const std::string& key, const std::string& value) {
    LOG_INFO("state") << "native value " << key << " = " << value;
}
