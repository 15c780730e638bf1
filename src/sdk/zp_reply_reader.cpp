/*
 * Copies members of a parsed JSON object into typed fields. Find treats null like absent, and the
 * Member overloads then leave the output untouched, so the value a field starts with serves as its
 * default. A member of the wrong kind or out of range raises ZPReplyFault. Callers pass the value
 * through Object first, since a lookup on a non-object finds nothing and would look like a reply
 * with no members.
 */
#include "sdk/zp_reply_reader.h"

#include <limits>

namespace Quillarbor {
namespace {
// The message names the member and the kind found, such as "number", but not the value, so reply
// contents stay out of it.
[[noreturn]] void WrongKind(std::string_view name, const nlohmann::json& value, std::string_view wanted) {
    throw ZPReplyFault("member \"" + std::string(name) + "\" is " + value.type_name() + ", not " +
                       std::string(wanted));
}

template <class Int>
Int ReadInteger(std::string_view name, const nlohmann::json& value, std::string_view wanted) {
    // Booleans and fractions are numbers to the JSON library; here they are faults.
    if (value.is_number_unsigned()) {
        // Unsigned is tested first because is_number_integer is true for it as well, and reading a
        // huge value as int64_t would wrap to a negative. For 32 bits, 3000000000 exceeds
        // 2147483647 and falls to the throw at the end.
        const auto v = value.get<uint64_t>();
        if (v <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) return static_cast<Int>(v);
    } else if (value.is_number_integer()) {
        const auto v = value.get<int64_t>();
        if (v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max())
            return static_cast<Int>(v);
    } else {
        WrongKind(name, value, wanted);
    }
    throw ZPReplyFault("member \"" + std::string(name) + "\" does not fit in " + std::string(wanted));
}
}  // namespace

const nlohmann::json& ZPReplyReader::Object(const nlohmann::json& value, std::string_view what) {
    if (!value.is_object())
        throw ZPReplyFault(std::string(what) + " is " + value.type_name() + ", not an object");
    return value;
}

// The pointer refers into object and is good only while that lives unchanged.
const nlohmann::json* ZPReplyReader::Find(const nlohmann::json& object, std::string_view name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

void ZPReplyReader::Member(const nlohmann::json& object, std::string_view name,
                           std::optional<std::string>& out) {
    const nlohmann::json* value = Find(object, name);
    if (!value) return;
    if (!value->is_string()) WrongKind(name, *value, "a text");
    out = value->get<std::string>();
}

void ZPReplyReader::Member(const nlohmann::json& object, std::string_view name, int32_t& out) {
    if (const nlohmann::json* value = Find(object, name)) out = ReadInteger<int32_t>(name, *value, "32 bits");
}

void ZPReplyReader::Member(const nlohmann::json& object, std::string_view name, int64_t& out) {
    if (const nlohmann::json* value = Find(object, name)) out = ReadInteger<int64_t>(name, *value, "64 bits");
}

void ZPReplyReader::Member(const nlohmann::json& object, std::string_view name, double& out) {
    const nlohmann::json* value = Find(object, name);
    if (!value) return;
    // Whole numbers pass as well, so 3600 is read as 3600.0.
    if (!value->is_number()) WrongKind(name, *value, "a number");
    out = value->get<double>();
}

void ZPReplyReader::Member(const nlohmann::json& object, std::string_view name, bool& out) {
    const nlohmann::json* value = Find(object, name);
    if (!value) return;
    // Only true and false pass; 0 and 1 are faults.
    if (!value->is_boolean()) WrongKind(name, *value, "a boolean");
    out = value->get<bool>();
}

// Takes a value of any kind, so the caller must check the kind itself.
void ZPReplyReader::Member(const nlohmann::json& object, std::string_view name,
                           std::optional<nlohmann::json>& out) {
    if (const nlohmann::json* value = Find(object, name)) out = *value;
}

}  // namespace Quillarbor
