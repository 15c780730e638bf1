/*
 * Maps the names used in ad records to enum values and writes JSON back as text. Each public
 * lookup hands its own table to FromName, which compares whole names through SameNoCase. A name
 * outside the table gives none, and the caller decides what that means.
 */
#include "crosspromo/more_game_types.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <nlohmann/json.hpp>

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal takes b's length on trust and would read past
    // its end.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for a negative char, which a byte of UTF-8 text can be,
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

template <class E, size_t N>
std::optional<E> FromName(std::string_view name, const std::pair<const char*, E> (&members)[N]) {
    for (const auto& [member, value] : members)
        if (SameNoCase(name, member)) return value;
    return std::nullopt;
}

}  // namespace

std::optional<MoreGameFormat> MoreGameFormatFromName(std::string_view name) {
    static const std::pair<const char*, MoreGameFormat> members[] = {
        {"Native", MoreGameFormat::Native},
        {"Splash", MoreGameFormat::Splash},
        {"RewardVideo", MoreGameFormat::RewardVideo},
        {"Interstitial", MoreGameFormat::Interstitial},
    };
    return FromName(name, members);
}

std::optional<MoreGameTargetType> MoreGameTargetTypeFromName(std::string_view name) {
    // Underscores count: "app_store_app" matches, "AppStoreApp" doesn't.
    static const std::pair<const char*, MoreGameTargetType> members[] = {
        {"Url", MoreGameTargetType::Url},
        {"App_Store_App", MoreGameTargetType::App_Store_App},
        {"Downloadable_App", MoreGameTargetType::Downloadable_App},
    };
    return FromName(name, members);
}

std::optional<engine::VideoAspectRatio> MoreGameFitModeFromName(std::string_view name) {
    using engine::VideoAspectRatio;
    static const std::pair<const char*, VideoAspectRatio> members[] = {
        {"NoScaling", VideoAspectRatio::NoScaling},
        {"FitVertically", VideoAspectRatio::FitVertically},
        {"FitHorizontally", VideoAspectRatio::FitHorizontally},
        {"FitInside", VideoAspectRatio::FitInside},
        {"FitOutside", VideoAspectRatio::FitOutside},
        {"Stretch", VideoAspectRatio::Stretch},
    };
    return FromName(name, members);
}

std::string MoreGameJsonText(const MoreGameJson& json) {
    // The false leaves non-ASCII characters as UTF-8. The library's default handler would throw on
    // a bad byte, where replace puts U+FFFD.
    return json.dump(-1, ' ', false, MoreGameJson::error_handler_t::replace);
}
