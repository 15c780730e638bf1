#pragma once
// The edition switches: which logos, notices, agreement texts, settings rows and main-table row an
// edition of the game has. Each answer is the edition's built-in default, overridden remotely by the
// plain key and then by the key for this app version ("v1.2.3_" + key). Nothing is cached: the tag
// is asked of the bridge at every read, and a remote answer applies at once.
#include <optional>
#include <string>
#include <string_view>

class DifferenceManager {
public:
    enum class eAppTag {
        unknown = 0,
        veskor = 1,
        plindo = 2,
        mordel = 3,
        quenby = 4,
        arvel = 5,
        sindra = 6,
        tolvane = 7,
        ruzel = 8,
        kembringame = 9,
        kembrinoversea = 10,
        cn_ios_wq = 11,
        en_gp = 12,
        en_ios = 13,
        en_arab = 14,
        cn_an_zedro = 15,
        cn_an_vu = 16,
        cn_an_new = 17,
        cn_ios = 18,
        kembrincn = 19,
        polst = 20,
        hurlo_new = 21,
        cn_ios_bx = 22,
        en_ios_bx = 23,
        cn_test_a = 24,
        cn_test_b = 25,
        ondrel = 26,
        fistraan = 27,
        cn_polst = 28,
        cn_sindra = 29,
        cn_tolvane = 30,
        cn_ios_kav = 31,
        cn_pue = 32,
        cn_kembrin = 33,
        cn_kembrin_dx = 34,
    };
    static constexpr int kAppTagCount = 35;

    DifferenceManager() = delete;

    // The value's name as written above ("en_gp").
    static std::string_view AppTagName(eAppTag tag);
    // A value name in any case; unknown for anything else (no text, numbers, other words).
    static eAppTag ParseAppTag(std::string_view text);

    // The bridge's edition tag (GameApplication::Instance); unknown without the application object.
    static eAppTag appTag();

    static bool GetRemoteBool(const std::string& key, bool defaultValue);
    static std::string GetRemoteString(const std::string& key, std::string defaultValue);

    static bool removeGameCharacters();
    static bool showPlindoLogo();
    static bool showDorrimaxLogo();
    static bool showMiddleeastLogo();
    static bool showBristaneLogo();
    static bool showCalvenorLogo();
    static bool showQuillaroLogo();
    // The age badge's sprite name; none for editions without one.
    static std::optional<std::string> rightAge();
    static bool showHealthTips();
    static bool showPatents();
    static bool showUserPrivacy();
    static bool showPrivacyAgree() { return false; }
    static bool showHealthMsg();
    static std::string privacyStringKey();
    static std::string userStringKey();
    static bool showSupportEmail();
    static bool showQuitButton();
    static bool showArvelMoregame();
    static std::string mainTemplateKey();
};
