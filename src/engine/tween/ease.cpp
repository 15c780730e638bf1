/*
 * Turns linear progress into eased progress and converts curve identifiers to and from their
 * names. EaseValue settles both ends first and then picks a formula, with the polynomial curves
 * sharing Power and the bounce curves sharing OutBounce. EaseName and ParseEase use one name table
 * indexed by the enum value, so the table and the enum have to stay in step. The functions hold no
 * state.
 */
#include "engine/tween/ease.h"

#include <cctype>
#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
// About 2.595; used by InOutBack alone, in both of its halves.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas with low points at 0, 0.75, 0.9375 and 0.984375. Because n equals d squared,
// neighbouring pieces meet at exactly 1: at t = 1/d the first gives n/d² = 1, and the second gives
// 0.25 + 0.75 = 1. Changing one constant alone breaks the joins.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// In, out and in-out forms of t^power.
float Power(int kind, float t, float power) {
    switch (kind) {
        case 0:
            return std::pow(t, power);
        case 1:
            return 1.f - std::pow(1.f - t, power);
        default:
            // The factor 2^(power-1) makes both halves meet at 0.5. With power 2, t = 0.25 gives 2
            // * 0.0625 = 0.125 and t = 0.75 gives 1 - 0.25 / 2 = 0.875.
            return t < 0.5f ? std::pow(2.f, power - 1.f) * std::pow(t, power)
                            : 1.f - std::pow(-2.f * t + 2.f, power) / 2.f;
    }
}

// Same order as the Ease enum, because the enum value is the index. The assertion below catches a
// wrong number of names but not two that are swapped.
constexpr const char* kNames[] = {
    "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Ease::Count));

}  // namespace

float EaseValue(Ease ease, float t) {
    // Fixing the ends also makes them exact for curves whose formula only comes close: InExpo at 0
    // would give 2^-10, about 0.001, and a tween would start with a small jump.
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InQuad:
            return Power(0, t, 2);
        case Ease::OutQuad:
            return Power(1, t, 2);
        case Ease::InOutQuad:
            return Power(2, t, 2);
        case Ease::InCubic:
            return Power(0, t, 3);
        case Ease::OutCubic:
            return Power(1, t, 3);
        case Ease::InOutCubic:
            return Power(2, t, 3);
        case Ease::InQuart:
            return Power(0, t, 4);
        case Ease::OutQuart:
            return Power(1, t, 4);
        case Ease::InOutQuart:
            return Power(2, t, 4);
        case Ease::InQuint:
            return Power(0, t, 5);
        case Ease::OutQuint:
            return Power(1, t, 5);
        case Ease::InOutQuint:
            return Power(2, t, 5);
        case Ease::InExpo:
            return std::pow(2.f, 10.f * t - 10.f);
        case Ease::OutExpo:
            return 1.f - std::pow(2.f, -10.f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f
                            : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
        case Ease::InCirc:
            return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f
                            : (std::sqrt(1.f - (-2.f * t + 2.f) * (-2.f * t + 2.f)) + 1.f) / 2.f;
        case Ease::InBack:
            return (kBack + 1.f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1.f;
            return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            float u = 2.f * t;
            return t < 0.5f
                       ? (u * u * ((kBackInOut + 1.f) * u - kBackInOut)) / 2.f
                       : ((u - 2.f) * (u - 2.f) * ((kBackInOut + 1.f) * (u - 2.f) + kBackInOut) + 2.f) / 2.f;
        }
        case Ease::InElastic:
            // The power of two is the envelope, growing from near 0 to 1, and the sine swings
            // inside it, so the value dips below 0 on the way.
            return -std::pow(2.f, 10.f * t - 10.f) * std::sin((10.f * t - 10.75f) * (2.f * kPi / 3.f));
        case Ease::OutElastic:
            return std::pow(2.f, -10.f * t) * std::sin((10.f * t - 0.75f) * (2.f * kPi / 3.f)) + 1.f;
        case Ease::InOutElastic: {
            // Both halves share this sine; only the envelope around it changes, growing before the
            // middle and shrinking after it.
            float s = std::sin((20.f * t - 11.125f) * (2.f * kPi / 4.5f));
            return t < 0.5f ? -(std::pow(2.f, 20.f * t - 10.f) * s) / 2.f
                            : (std::pow(2.f, -20.f * t + 10.f) * s) / 2.f + 1.f;
        }
        case Ease::InBounce:
            // The In form is the Out form played backwards and upside down.
            return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
        case Ease::Count:
            break;
    }
    // Reached for Count or a value outside the enum, which then act as Linear.
    return t;
}

// A value out of range gets the name "Linear", matching what EaseValue does with it.
const char* EaseName(Ease ease) {
    size_t i = static_cast<size_t>(ease);
    return i < static_cast<size_t>(Ease::Count) ? kNames[i] : "Linear";
}

std::optional<Ease> ParseEase(std::string_view name) {
    // Applied to both sides of the comparison, so case and separators count in neither. A name of
    // separators alone folds to nothing and matches no curve.
    auto fold = [](std::string_view s) {
        std::string out;
        for (char c : s)
            if (c != '-' && c != '_' && c != ' ')
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::string wanted = fold(name);
    for (size_t i = 0; i < static_cast<size_t>(Ease::Count); ++i)
        if (fold(kNames[i]) == wanted) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace engine
