/*
 * Reads typed fields out of a JSON object and throws a RecordError naming the field that doesn't
 * fit. The accessors look a key up through Required, which refuses a missing or null value, or
 * through Optional, which treats both as absent; a present value of the wrong kind throws either
 * way. Nested objects get a reader of their own that carries the path so far, so an error deep
 * inside still names the whole route.
 */
#include "crosspromo/record_reader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

RecordReader::RecordReader(const MoreGameJson& object, std::string path)
    : object_(object), path_(std::move(path)) {
    // Checked once here so that the lookups can rely on having an object. The message uses path_,
    // because path has already been moved from.
    if (!object_.is_object())
        throw RecordError((path_.empty() ? std::string("the record") : "\"" + path_ + "\"") +
                          ": expected an object, found " + KindOf(object_));
}

// Path "a.b" with key "c" gives "a.b.c"; at the root, where the path is empty, the key stands
// alone.
std::string RecordReader::PathOf(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

// Never returns. Callers rely on this and use the value after a failed check without a return of
// their own.
void RecordReader::Fail(std::string_view key, const std::string& what) const {
    throw RecordError("\"" + PathOf(key) + "\": " + what);
}

const char* RecordReader::KindOf(const MoreGameJson& value) {
    switch (value.type()) {
        case MoreGameJson::value_t::null:
            return "null";
        case MoreGameJson::value_t::boolean:
            return "bool";
        case MoreGameJson::value_t::number_integer:
        case MoreGameJson::value_t::number_unsigned:
            return "integer";
        case MoreGameJson::value_t::number_float:
            return "float";
        case MoreGameJson::value_t::string:
            return "string";
        case MoreGameJson::value_t::array:
            return "list";
        case MoreGameJson::value_t::object:
            return "object";
        default:
            return "nothing readable";
    }
}

// The result points into the JSON object itself, so it must not be used after that object is
// changed or destroyed.
const MoreGameJson* RecordReader::Optional(std::string_view key) const {
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
}

const MoreGameJson& RecordReader::Required(std::string_view key) const {
    auto it = object_.find(key);
    if (it == object_.end()) Fail(key, "missing");
    if (it->is_null()) Fail(key, "expected a value, found null");
    return *it;
}

bool RecordReader::Has(std::string_view key) const {
    return Optional(key) != nullptr;
}

// Numbers keep their JSON form, so 5 becomes "5" and 5.0 becomes "5.0". Lists and objects are
// refused.
std::string RecordReader::TextOf(std::string_view key, const MoreGameJson& value) const {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number()) return value.dump();
    Fail(key, std::string("expected a text or a number, found ") + KindOf(value));
}

std::string RecordReader::Text(std::string_view key) const {
    return TextOf(key, Required(key));
}

std::optional<std::string> RecordReader::OptionalText(std::string_view key) const {
    const MoreGameJson* value = Optional(key);
    if (!value) return std::nullopt;
    return TextOf(key, *value);
}

std::string RecordReader::String(std::string_view key) const {
    const MoreGameJson& value = Required(key);
    if (!value.is_string()) Fail(key, std::string("expected a string, found ") + KindOf(value));
    return value.get<std::string>();
}

// Stricter than OptionalText: a number here throws instead of being turned into text.
std::optional<std::string> RecordReader::OptionalString(std::string_view key) const {
    if (!Has(key)) return std::nullopt;
    return String(key);
}

// The fallback covers only a missing or null value. A float such as 3.0 is refused, not rounded.
int RecordReader::Int(std::string_view key, int fallback) const {
    const MoreGameJson* value = Optional(key);
    if (!value) return fallback;
    // Unsigned values come first because is_number_integer is true for them too. Read as int64_t,
    // 18446744073709551615 would become -1 and pass the range check below.
    if (value->is_number_unsigned()) {
        if (value->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            Fail(key, "expected a 32-bit integer, found an integer out of range");
        return static_cast<int>(value->get<uint64_t>());
    }
    if (!value->is_number_integer()) Fail(key, std::string("expected an integer, found ") + KindOf(*value));
    const int64_t n = value->get<int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        Fail(key, "expected a 32-bit integer, found an integer out of range");
    return static_cast<int>(n);
}

// Takes an integer or its decimal text, so an id sent as a string keeps all its digits. There is
// no fallback: a missing or null id throws.
int64_t RecordReader::Id(std::string_view key) const {
    const MoreGameJson& value = Required(key);
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            Fail(key, "expected a 64-bit id, found an integer out of range");
        return static_cast<int64_t>(value.get<uint64_t>());
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    if (!value.is_string()) Fail(key, std::string("expected a 64-bit id, found ") + KindOf(value));
    const std::string text = value.get<std::string>();
    int64_t id = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, id);
    // Tested before the general check so that a well-formed but too long number is reported as out
    // of range, not as bad text.
    if (ec == std::errc::result_out_of_range) Fail(key, "expected a 64-bit id, found a text out of range");
    // The whole text must be used up: "12a" stops at the "a" and is refused, as are " 12" and
    // "+12", since from_chars skips neither spaces nor a plus sign.
    if (text.empty() || ec != std::errc() || stop != end)
        Fail(key, "expected a 64-bit id, found the text '" + text.substr(0, 40) + "'");
    return id;
}

double RecordReader::Number(std::string_view key, double fallback) const {
    const MoreGameJson* value = Optional(key);
    if (!value) return fallback;
    double n = 0;
    if (value->is_number()) {
        n = value->get<double>();
    } else if (value->is_string()) {
        const std::string text = value->get<std::string>();
        const char* end = text.data() + text.size();
        // from_chars ignores the locale, so "4.5" always needs a point. It also accepts "inf" and
        // "nan", which only the finite check further down stops.
        auto [stop, ec] = std::from_chars(text.data(), end, n);
        if (text.empty() || ec != std::errc() || stop != end)
            Fail(key, "expected a number, found the text '" + text.substr(0, 40) + "'");
    } else {
        Fail(key, std::string("expected a number, found ") + KindOf(*value));
    }
    // A NaN or an infinity would reach the views' arithmetic and text.
    if (!std::isfinite(n)) Fail(key, "expected a finite number, found one out of range");
    return n;
}

RecordReader RecordReader::Object(std::string_view key) const {
    return RecordReader(Required(key), PathOf(key));
}

std::optional<RecordReader> RecordReader::OptionalObject(std::string_view key) const {
    const MoreGameJson* value = Optional(key);
    if (!value) return std::nullopt;
    return RecordReader(*value, PathOf(key));
}

// Null means absent, while an empty list gives a non-null pointer, so callers can tell the two
// apart. The elements are not checked here.
const MoreGameJson* RecordReader::OptionalList(std::string_view key) const {
    const MoreGameJson* value = Optional(key);
    if (value && !value->is_array()) Fail(key, std::string("expected a list, found ") + KindOf(*value));
    return value;
}
