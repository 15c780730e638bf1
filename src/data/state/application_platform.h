#pragma once
// The player state's platform in the game: remote values through GameApplication::Instance, the
// edition's switches through DifferenceManager, toasts through Tips. Without an application object
// every remote value is its default.
#include "data/state/game_platform.h"

class ApplicationPlatform : public GamePlatform {
public:
    bool GetRemoteBool(std::string_view key, bool defaultValue) const override;
    int GetRemoteInt(std::string_view key, int defaultValue) const override;
    std::string GetRemoteString(std::string_view key, std::string defaultValue) const override;
    bool removeGameCharacters() const override;
    std::string mainTemplateKey() const override;
    std::string channel() const override;
    void SetKeyValue2NativeCode(const std::string& key, const std::string& value) override;
    // The UI kit's toast line.
    void ShowTip(const std::string& text) override;
};
