#pragma once
// What the player state needs of the application frame: remote values, the edition's switches, the
// channel, values for the native side and the toast line. In the game it is ApplicationPlatform; this
// base answers as a game without a bridge would (every remote value its default, no switch on, the
// first main row, channel none), and tests replace it.
#include <string>
#include <string_view>

class GamePlatform {
public:
    virtual ~GamePlatform() = default;

    // Remote configuration, with the default written at the call.
    virtual bool GetRemoteBool(std::string_view key, bool defaultValue) const;
    virtual int GetRemoteInt(std::string_view key, int defaultValue) const;
    virtual std::string GetRemoteString(std::string_view key, std::string defaultValue) const;
    // A remote value the game grants or spends: below floor, or above kMostRemoteAmount, it is a broken
    // configuration, and the default stands in for it with a warning line.
    static constexpr int kMostRemoteAmount = 1000000;
    int GetRemoteAmount(std::string_view key, int defaultValue, int floor) const;

    // Edition switches: the word rewrite of the text table, and the key of the active main row
    // (empty: the first row).
    virtual bool removeGameCharacters() const;
    virtual std::string mainTemplateKey() const;

    // The single toast line, shown as Tips::Show(text, 500, 32, 2).
    virtual void ShowTip(const std::string& text);

    // The distribution channel's name ("ios_appstore", "android_pure", ...); "none" without a bridge.
    virtual std::string channel() const;
    // A value the native side keeps for its own reports ("play_lev").
    virtual void SetKeyValue2NativeCode(const std::string& key, const std::string& value);
};
