/*
 * Fills placeholders of the form {index,width:format} in a text and writes numbers by pattern.
 * CompositeFormat splits the text and asks each FormatArg for its value; the argument turns a
 * number into a Decimal and passes it to Standard or Custom. Both round the decimal digits first
 * and then build the integer and fraction parts from them, so a carry reaches every part.
 * FormatNumber enters at Custom directly.
 */
#include "data/state/composite_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"

namespace {

// A number as decimal digits: value = 0.digits x 10^intDigits, digits without leading zeros.
struct Decimal {
    // Can be set on a zero as well, for -0.0 or after rounding; Signed leaves the minus out when
    // no digits remain.
    bool negative = false;
    std::string digits;
    // Zero or negative for values below 0.1 or 1: 0.5 is "5" with 0, 0.05 is "5" with -1. It may
    // also exceed the digit count: 1200.0 is "12" with 4.
    int intDigits = 0;
};

Decimal FromInt(int64_t value) {
    Decimal d;
    d.negative = value < 0;
    // Negated as unsigned, because the smallest int64_t has no positive counterpart in its own
    // type.
    const uint64_t magnitude = d.negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
    d.digits.assign(buffer, end);
    // Zero is held as no digits at all, which is what Signed and the rounding test for.
    if (d.digits == "0") d.digits.clear();
    d.intDigits = static_cast<int>(d.digits.size());
    return d;
}

// Fifteen significant digits for a double, seven for a float: the digits the value stands for.
Decimal FromDouble(double value, int significant = 15) {
    Decimal d;
    d.negative = std::signbit(value);
    if (!std::isfinite(value) || value == 0.0) return d;
    char buffer[40];
    // One digit stands before the point, hence significant - 1 after it. 1234.5 prints as
    // 1.23450000000000e+03, which gives digits "12345" and intDigits 3 + 1 = 4. Cutting at 15
    // digits also drops binary noise: 1.005 is stored slightly low but yields "1005", so two
    // decimals round to 1.01.
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, std::fabs(value));
    std::string_view text(buffer);
    const size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') d.digits.push_back(c);
    d.intDigits = std::atoi(buffer + e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Half away from zero, on the decimal digits.
void RoundTo(Decimal& d, int decimals) {
    // The number of leading digits that stay. 0.6 without decimals gives 0, and the first digit
    // alone then decides the rounding.
    const int keep = d.intDigits + decimals;
    if (keep >= static_cast<int>(d.digits.size())) return;
    // The value is below a tenth of the last place kept, so it is zero: 0.004 to one decimal gives
    // -1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0 && d.digits[static_cast<size_t>(i)] == '9'; --i)
            d.digits[static_cast<size_t>(i)] = '0';
        // A digit below 9 takes the carry. If all were 9, a new leading 1 makes the integer part
        // one longer: 9.96 to one decimal goes from "99" to "100" with intDigits 2, which reads
        // 10.0.
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.intDigits;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) d.intDigits = 0;
}

// Places beyond the stored digits are filled with zeros, so "12" with intDigits 4 gives 1200. With
// minDigits 0 a value below 1 gives an empty text, so "#.##" writes 0.5 as ".5".
std::string IntPart(const Decimal& d, int minDigits) {
    std::string out;
    for (int i = 0; i < d.intDigits; ++i)
        out.push_back(i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0');
    if (static_cast<int>(out.size()) < minDigits)
        out.insert(0, static_cast<size_t>(minDigits) - out.size(), '0');
    return out;
}

// A negative position is a zero between the point and the first digit: 0.05 has intDigits -1 and
// gives "05". Zeros at the end are then trimmed down to minDigits.
std::string FracPart(const Decimal& d, int minDigits, int maxDigits) {
    std::string out;
    for (int i = 0; i < maxDigits; ++i) {
        const int at = d.intDigits + i;
        out.push_back(at >= 0 && at < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(at)]
                                                                        : '0');
    }
    while (static_cast<int>(out.size()) > minDigits && out.back() == '0')
        out.pop_back();
    return out;
}

// Must get the rounded number: -0.4 without decimals has no digits left and shows "0", not "-0".
std::string Signed(const Decimal& d, std::string body) {
    return (d.negative && !d.digits.empty()) ? "-" + body : body;
}

std::string Custom(Decimal d, std::string_view pattern) {
    // Everything before the first and after the last of these characters is copied as plain text,
    // so 12 with "0%" gives "12%". The minus goes before the prefix.
    const size_t first = pattern.find_first_of("0#.");
    if (first == std::string_view::npos) return std::string(pattern);
    const size_t last = pattern.find_last_of("0#.");
    const std::string_view prefix = pattern.substr(0, first);
    const std::string_view suffix = pattern.substr(last + 1);
    const std::string_view body = pattern.substr(first, last - first + 1);
    const size_t point = body.find('.');
    const std::string_view intBody = body.substr(0, point);
    const std::string_view fracBody =
        point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);

    // Each place from the first 0 onward is required: "#0" needs one digit, "00" two. Other
    // characters between the places, such as a comma, are neither counted nor written.
    int minInt = 0;
    const size_t firstZero = intBody.find('0');
    if (firstZero != std::string_view::npos)
        for (char c : intBody.substr(firstZero))
            minInt += (c == '0' || c == '#');
    int maxFrac = 0, minFrac = 0;
    for (char c : fracBody) {
        if (c != '0' && c != '#') continue;
        ++maxFrac;
        // The last 0 sets the minimum, even after a #. "0.0#" allows two decimals and needs one,
        // so 2 gives "2.0" and 1.25 stays "1.25".
        if (c == '0') minFrac = maxFrac;
    }

    RoundTo(d, maxFrac);
    std::string number = IntPart(d, minInt);
    const std::string frac = FracPart(d, minFrac, maxFrac);
    if (!frac.empty()) number += "." + frac;
    return Signed(d, std::string(prefix) + number + std::string(suffix));
}

// A standard format: one letter and at most two digits ("d2", "F1").
bool IsStandard(std::string_view format, char& letter, int& precision) {
    // Longer formats and those that do not begin with a letter, such as "000", are left to Custom.
    if (format.empty() || format.size() > 3 || !std::isalpha(static_cast<unsigned char>(format[0])))
        return false;
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(format[0])));
    precision = -1;
    if (format.size() > 1) {
        int p = 0;
        auto r = std::from_chars(format.data() + 1, format.data() + format.size(), p);
        if (r.ec != std::errc() || r.ptr != format.data() + format.size()) return false;
        precision = p;
    }
    return true;
}

// The shortest text that reads back as the same value.
template <class F>
std::string Plain(F value) {
    // Spelled out here because std::to_chars has its own words for these values.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buffer[40];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string Standard(const Decimal& number, bool isInteger, char letter, int precision,
                     std::string_view format, const std::string& plain) {
    switch (letter) {
        case 'd':
            // A fraction with "d" leaves the switch and is logged and written plainly. For
            // integers the padding counts digits without the sign: -5 with "d2" gives "-05".
            if (!isInteger) break;
            return Signed(number, IntPart(number, precision < 1 ? 1 : precision));
        case 'f': {
            Decimal d = number;
            // Two decimals when the format gives none: 3.14159 with "f" is 3.14, and with "f0" it
            // is 3 without a point.
            const int decimals = precision < 0 ? 2 : precision;
            RoundTo(d, decimals);
            std::string body = IntPart(d, 1);
            if (decimals > 0) body += "." + FracPart(d, decimals, decimals);
            return Signed(d, body);
        }
        case 'g':
            return plain;
        default:
            break;
    }
    LOG_ERROR("text") << "number format '" << format << "' is not one the texts use; written plainly";
    return plain;
}

}  // namespace

// The pattern goes straight to Custom, so the one-letter formats do not apply here: "F1" has no
// digit place and would come back as it is.
std::string FormatNumber(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return Plain(value);
    return Custom(FromDouble(value), pattern);
}

std::string FormatNumber(int64_t value, std::string_view pattern) {
    return Custom(FromInt(value), pattern);
}

std::string FormatArg::Format(std::string_view format) const {
    // A text argument ignores its format; only the width in CompositeFormat still applies to it.
    if (auto* text = std::get_if<std::string>(&value_)) return *text;
    bool isInteger = false;
    std::string plain;
    Decimal number;
    if (auto* i = std::get_if<int64_t>(&value_)) {
        isInteger = true;
        plain = std::to_string(*i);
        number = FromInt(*i);
    } else if (auto* d = std::get_if<double>(&value_)) {
        plain = Plain(*d);
        if (!std::isfinite(*d)) return plain;
        number = FromDouble(*d);
    } else {
        const float f = std::get<float>(value_);
        plain = Plain(f);
        if (!std::isfinite(f)) return plain;
        // Seven digits, because widening 0.1f to double brings in 0.100000001490116 at fifteen.
        number = FromDouble(f, 7);
    }
    if (format.empty()) return plain;
    char letter = 0;
    int precision = -1;
    if (IsStandard(format, letter, precision))
        return Standard(number, isInteger, letter, precision, format, plain);
    return Custom(number, format);
}

std::string CompositeFormat(std::string_view text, const FormatArgs& args) {
    std::string out;
    out.reserve(text.size() + 16);
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Tested before the placeholder, so "{{0}}" becomes the plain text "{0}".
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            out.push_back(c);
            i += 2;
            continue;
        }
        // A single closing brace is ordinary text as well.
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        const size_t close = text.find('}', i + 1);
        // Without a closing brace the rest of the text is copied unchanged and the loop ends.
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        const std::string_view whole = text.substr(i, close - i + 1);
        std::string_view inside = text.substr(i + 1, close - i - 1);
        std::string_view format;
        // The format is cut off before the comma is looked for, so the comma in "{0:#,##0}" is not
        // taken for a width.
        if (size_t colon = inside.find(':'); colon != std::string_view::npos) {
            format = inside.substr(colon + 1);
            inside = inside.substr(0, colon);
        }
        // Stays 0, meaning no padding, when the width is absent or not entirely a number.
        int width = 0;
        if (size_t comma = inside.find(','); comma != std::string_view::npos) {
            std::string_view w = inside.substr(comma + 1);
            while (!w.empty() && w.front() == ' ')
                w.remove_prefix(1);
            auto r = std::from_chars(w.data(), w.data() + w.size(), width);
            if (r.ec != std::errc() || r.ptr != w.data() + w.size()) width = 0;
            inside = inside.substr(0, comma);
        }
        size_t index = 0;
        auto r = std::from_chars(inside.data(), inside.data() + inside.size(), index);
        // The index must be digits to its end, so "{name}" is kept as written, just like an index
        // past the arguments.
        const bool parsed = !inside.empty() && r.ec == std::errc() && r.ptr == inside.data() + inside.size();
        if (!parsed || index >= args.size()) {
            // Shown as written: a missing argument must not take the rest of the text with it.
            out.append(whole);
        } else {
            std::string value = args[index].Format(format);
            const size_t pad = static_cast<size_t>(std::abs(width));
            // A positive width pads on the left and a negative one on the right: 42 in "{0,-5}"
            // gets three spaces after it. The width counts bytes, and a longer value is not cut.
            if (value.size() < pad) {
                if (width > 0)
                    value.insert(0, pad - value.size(), ' ');
                else
                    value.append(pad - value.size(), ' ');
            }
            out += value;
        }
        i = close + 1;
    }
    return out;
}
