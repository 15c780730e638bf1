#pragma once
// Texts with placeholders, the way the text tables are written: "{0}", "{1:00}", "{0:d2}", numbers
// by patterns such as "0.#". Our own, as the standard library here has no std::format.
//
// A placeholder names an argument by index, with an optional format after a colon:
//   standard: "d" / "D" + minimum digits (integers), "f" / "F" + decimals (default 2);
//   custom: '0' a digit always shown, '#' a digit shown when it counts, '.' the decimal point,
//   anything else written as it stands ("00", "0.#", "#,0" without grouping).
// Rounding is half away from zero on the decimal digits (a double is read to 15 significant digits, a
// float to 7, so 0.95 rounds to 1, not to the 0.9 its binary value would give). "{{" and "}}" are braces.
// A placeholder without its argument, or one that does not parse, stays as written.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

class FormatArg {
public:
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FormatArg(T value) : value_(static_cast<int64_t>(value)) {}
    FormatArg(double value) : value_(value) {}
    FormatArg(float value) : value_(value) {}
    FormatArg(bool value) : value_(std::string(value ? "True" : "False")) {}
    FormatArg(const char* text) : value_(std::string(text ? text : "")) {}
    FormatArg(std::string_view text) : value_(std::string(text)) {}
    FormatArg(std::string text) : value_(std::move(text)) {}

    // Written with the format after the colon (empty: the plain form).
    std::string Format(std::string_view format) const;

private:
    std::variant<int64_t, double, float, std::string> value_;
};

using FormatArgs = std::vector<FormatArg>;

std::string CompositeFormat(std::string_view text, const FormatArgs& args);

// One number by a custom pattern ("0.#", "00"), rounding half away from zero.
std::string FormatNumber(double value, std::string_view pattern);
std::string FormatNumber(int64_t value, std::string_view pattern);
