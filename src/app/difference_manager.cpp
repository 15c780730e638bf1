/*
 * Answers what differs between editions of the game: logos, notices, buttons and text keys. The
 * application object's tag is parsed to an eAppTag, which picks the default from EditionTable, and
 * a remote value may then override that default. Most getters pass through Flag or Text, which
 * join these steps; rightAge reads the table alone. Nothing is cached, so a changed tag or remote
 * value shows at the next call.
 */
#include "app/difference_manager.h"

#include <array>
#include <cctype>

#include "app/edition_table.h"
#include "app/game_application.h"

namespace {

// Position is meaning here: AppTagName and ParseAppTag cast between index and enum value, so the
// order must match eAppTag. Too few names would still compile and leave empty entries at the end.
constexpr std::array<std::string_view, DifferenceManager::kAppTagCount> kAppTagNames = {
    "unknown",   "veskor",      "plindo",      "mordel",         "quenby",    "arvel",      "sindra",
    "tolvane",   "ruzel",       "kembringame", "kembrinoversea", "cn_ios_wq", "en_gp",      "en_ios",
    "en_arab",   "cn_an_zedro", "cn_an_vu",    "cn_an_new",      "cn_ios",    "kembrincn",  "polst",
    "hurlo_new", "cn_ios_bx",   "en_ios_bx",   "cn_test_a",      "cn_test_b", "ondrel",     "fistraan",
    "cn_polst",  "cn_sindra",   "cn_tolvane",  "cn_ios_kav",     "cn_pue",    "cn_kembrin", "cn_kembrin_dx",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because std::tolower is undefined for negative values, which a plain char
    // can hold.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The table's answer for the current edition serves only as the default, so a remote value can
// turn a switch on or off against it.
bool Flag(const EditionTable::Flag& flag) {
    return DifferenceManager::GetRemoteBool(std::string(flag.remoteKey),
                                            flag.Has(DifferenceManager::appTag()));
}

// Works as Flag does, with the edition's text as the default.
std::string Text(const EditionTable::Text& text) {
    return DifferenceManager::GetRemoteString(std::string(text.remoteKey),
                                              std::string(text.For(DifferenceManager::appTag())));
}

}  // namespace

std::string_view DifferenceManager::AppTagName(eAppTag tag) {
    const int i = static_cast<int>(tag);
    // A value outside the table, such as one cast from a bad number, gets "unknown" instead of an
    // out-of-range read.
    return i >= 0 && i < kAppTagCount ? kAppTagNames[static_cast<size_t>(i)] : "unknown";
}

// The first match wins and letter case is ignored, so "EN_GP" gives index 12, the place of
// "en_gp". Text that matches no name gives unknown, the same result as the name "unknown" itself.
DifferenceManager::eAppTag DifferenceManager::ParseAppTag(std::string_view text) {
    for (size_t i = 0; i < kAppTagNames.size(); ++i)
        if (SameIgnoringCase(kAppTagNames[i], text)) return static_cast<eAppTag>(i);
    return eAppTag::unknown;
}

DifferenceManager::eAppTag DifferenceManager::appTag() {
    const GameApplication* app = GameApplication::Instance();
    // With no application object the edition is unknown, and the table is then read for that tag.
    return app ? ParseAppTag(app->appTag()) : eAppTag::unknown;
}

bool DifferenceManager::GetRemoteBool(const std::string& key, bool defaultValue) {
    const GameApplication* app = GameApplication::Instance();
    if (!app) return defaultValue;
    // The plain key's result is the default for the versioned key, so the order is versioned,
    // plain, then the caller's default. For version 1.2.0 and key "k", "v1.2.0_k" beats "k", which
    // lets one release be switched without touching the others.
    return app->GetRemoteBool("v" + app->version() + "_" + key, app->GetRemoteBool(key, defaultValue));
}

std::string DifferenceManager::GetRemoteString(const std::string& key, std::string defaultValue) {
    const GameApplication* app = GameApplication::Instance();
    if (!app) return defaultValue;
    // Uses the same order of keys as GetRemoteBool; the default is moved into the inner lookup,
    // its last use.
    return app->GetRemoteString("v" + app->version() + "_" + key,
                                app->GetRemoteString(key, std::move(defaultValue)));
}

bool DifferenceManager::removeGameCharacters() {
    return Flag(EditionTable::removeGameCharacters);
}
bool DifferenceManager::showPlindoLogo() {
    return Flag(EditionTable::showPlindoLogo);
}
bool DifferenceManager::showDorrimaxLogo() {
    return Flag(EditionTable::showDorrimaxLogo);
}
bool DifferenceManager::showMiddleeastLogo() {
    return Flag(EditionTable::showMiddleeastLogo);
}
bool DifferenceManager::showBristaneLogo() {
    return Flag(EditionTable::showBristaneLogo);
}
bool DifferenceManager::showCalvenorLogo() {
    return Flag(EditionTable::showCalvenorLogo);
}
// This is the fallback logo, shown when both switches below are off. The other logo switches have
// no say in it.
bool DifferenceManager::showQuillaroLogo() {
    // The Dorrimax switch is read only when the Calvenor one is off.
    return !showCalvenorLogo() && !showDorrimaxLogo();
}
std::optional<std::string> DifferenceManager::rightAge() {
    std::string_view badge = EditionTable::rightAge.For(appTag());
    // An empty table entry means the edition has no badge, and callers get nullopt instead of an
    // empty name.
    if (badge.empty()) return std::nullopt;
    return std::string(badge);
}
bool DifferenceManager::showHealthTips() {
    return Flag(EditionTable::showHealthTips);
}
bool DifferenceManager::showPatents() {
    return Flag(EditionTable::showPatents);
}
bool DifferenceManager::showUserPrivacy() {
    return Flag(EditionTable::showUserPrivacy);
}
bool DifferenceManager::showHealthMsg() {
    return Flag(EditionTable::showHealthMsg);
}
std::string DifferenceManager::privacyStringKey() {
    return Text(EditionTable::privacyStringKey);
}
std::string DifferenceManager::userStringKey() {
    return Text(EditionTable::userStringKey);
}
bool DifferenceManager::showSupportEmail() {
    return Flag(EditionTable::showSupportEmail);
}
bool DifferenceManager::showQuitButton() {
    return Flag(EditionTable::showQuitButton);
}
bool DifferenceManager::showArvelMoregame() {
    return Flag(EditionTable::showArvelMoregame);
}
std::string DifferenceManager::mainTemplateKey() {
    return Text(EditionTable::mainTemplateKey);
}
