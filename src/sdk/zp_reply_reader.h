#pragma once
// Reads reply members by name with their kind checked: a member of the wrong kind is a fault (a
// ZPReplyFault), never a silent conversion, so that a changed server shows up as a failed request
// instead of a zero or an empty text. A member that is missing or null keeps its default.
//
// A reply record T is read by ZPReplyData<T>::Read, which calls the record's own
//   static T FromJson(const nlohmann::json& data);
// built from the member readers below. JSON values and texts are read as they are.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Quillarbor {

class ZPReplyFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZPReplyReader {
public:
    ZPReplyReader() = delete;

    // The object the members are read from; anything else is a fault.
    static const nlohmann::json& Object(const nlohmann::json& value, std::string_view what);

    static void Member(const nlohmann::json& object, std::string_view name, std::optional<std::string>& out);
    static void Member(const nlohmann::json& object, std::string_view name, int32_t& out);
    static void Member(const nlohmann::json& object, std::string_view name, int64_t& out);
    // Any number, whole or not.
    static void Member(const nlohmann::json& object, std::string_view name, double& out);
    static void Member(const nlohmann::json& object, std::string_view name, bool& out);
    static void Member(const nlohmann::json& object, std::string_view name,
                       std::optional<nlohmann::json>& out);

    // The member itself, or none when it is missing or null.
    static const nlohmann::json* Find(const nlohmann::json& object, std::string_view name);
};

template <class T>
struct ZPReplyData {
    static T Read(const nlohmann::json& data) { return T::FromJson(data); }
};

template <>
struct ZPReplyData<nlohmann::json> {
    static nlohmann::json Read(const nlohmann::json& data) { return data; }
};

template <>
struct ZPReplyData<std::string> {
    static std::string Read(const nlohmann::json& data) {
        if (!data.is_string())
            throw ZPReplyFault("data is " + std::string(data.type_name()) + ", not a text");
        return data.get<std::string>();
    }
};

}  // namespace Quillarbor
