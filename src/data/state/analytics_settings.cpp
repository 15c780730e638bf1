// Build settings of the ad and analytics services.
//
// PLACEHOLDERS: every value below stands in for the one the services issue to a release build (slot ids
// are 9 decimal digits, tokens 6 lower-case letters or digits). Replace them here, and only here, before
// a store build; the shapes are checked by the tests.
#include "data/state/analytics_settings.h"

#include <array>

namespace analytics_settings {
namespace {

constexpr std::string_view kInterstitialRitId = "900000001";
constexpr std::string_view kOtherRitId = "900000002";

constexpr std::array<std::string_view, 10> kInterstitialTokens = {
    "pint01", "pint02", "pint03", "pint04", "pint05", "pint06", "pint07", "pint08", "pint09", "pint10"};

struct TokenRow {
    std::string_view event;
    ChannelTokens tokens;
};

// Slots: App Store, Google Play, the four main rows of android_glimt (1001, 1003, 1004, 1002), iOS
// inland, Middle East.
constexpr std::array<TokenRow, 9> kTokenEvents = {{
    {"reward_6times", {"r06asx", "r06gpx", "r06g1x", "r06g3x", "r06g4x", "r06g2x", "r06iix", "r06mex"}},
    {"reward_9times", {"r09asx", "r09gpx", "r09g1x", "r09g3x", "r09g4x", "r09g2x", "r09iix", "r09mex"}},
    {"reward_11times", {"r11asx", "r11gpx", "r11g1x", "r11g3x", "r11g4x", "r11g2x", "r11iix", "r11mex"}},
    {"reward_13times", {"r13asx", "r13gpx", "r13g1x", "r13g3x", "r13g4x", "r13g2x", "r13iix", "r13mex"}},
    {"level_10th", {"l10asx", "l10gpx", "l10g1x", "l10g3x", "l10g4x", "l10g2x", "l10iix", "l10mex"}},
    {"level_15th", {"l15asx", "l15gpx", "l15g1x", "l15g3x", "l15g4x", "l15g2x", "l15iix", "l15mex"}},
    {"level_20th", {"l20asx", "l20gpx", "l20g1x", "l20g3x", "l20g4x", "l20g2x", "l20iix", "l20mex"}},
    {"level_28th", {"l28asx", "l28gpx", "l28g1x", "l28g3x", "l28g4x", "l28g2x", "l28iix", "l28mex"}},
    {"level_35th", {"l35asx", "l35gpx", "l35g1x", "l35g3x", "l35g4x", "l35g2x", "l35iix", "l35mex"}},
}};

}  // namespace

std::string_view InterstitialRitId() {
    return kInterstitialRitId;
}

std::string_view OtherRitId() {
    return kOtherRitId;
}

std::string_view InterstitialToken(int count) {
    return count >= 1 && count <= static_cast<int>(kInterstitialTokens.size())
               ? kInterstitialTokens[size_t(count - 1)]
               : std::string_view{};
}

const ChannelTokens* TokensOf(std::string_view eventName) {
    for (const TokenRow& row : kTokenEvents)
        if (row.event == eventName) return &row.tokens;
    return nullptr;
}

}  // namespace analytics_settings
