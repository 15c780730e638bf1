/*
 * Answers the player state's platform questions by forwarding them to the application object, the
 * edition switches and the toast line. The application is looked up again on every call and not
 * kept, so the object works before one exists and picks it up once it does.
 */
#include "data/state/application_platform.h"

#include "app/difference_manager.h"
#include "app/game_application.h"
#include "ui/tips.h"

bool ApplicationPlatform::GetRemoteBool(std::string_view key, bool defaultValue) const {
    const GameApplication* app = GameApplication::Instance();
    return app ? app->GetRemoteBool(key, defaultValue) : defaultValue;
}

int ApplicationPlatform::GetRemoteInt(std::string_view key, int defaultValue) const {
    const GameApplication* app = GameApplication::Instance();
    return app ? app->GetRemoteInt(key, defaultValue) : defaultValue;
}

std::string ApplicationPlatform::GetRemoteString(std::string_view key, std::string defaultValue) const {
    const GameApplication* app = GameApplication::Instance();
    // The default is moved only on the branch that has an application; the other branch returns it
    // untouched.
    return app ? app->GetRemoteString(key, std::move(defaultValue)) : defaultValue;
}

bool ApplicationPlatform::removeGameCharacters() const {
    return DifferenceManager::removeGameCharacters();
}

std::string ApplicationPlatform::mainTemplateKey() const {
    return DifferenceManager::mainTemplateKey();
}

std::string ApplicationPlatform::channel() const {
    const GameApplication* app = GameApplication::Instance();
    // Without an application this is the name of Channel::none, copied into a string the caller
    // owns.
    return std::string(ZPApplication::ChannelName(app ? app->channel() : ZPApplication::Channel::none));
}

void ApplicationPlatform::SetKeyValue2NativeCode(const std::string& key, const std::string& value) {
    // Without an application the pair is dropped, not queued for later.
    if (GameApplication* app = GameApplication::Instance()) app->SetKeyValue2NativeCode(key, value);
}

void ApplicationPlatform::ShowTip(const std::string& text) {
    Tips::Show(text, 500, 32, 2);
}
