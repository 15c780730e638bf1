#pragma once
// Typed access to the fields of one component entry in a prefab. A field that is absent leaves the
// value alone; one of the wrong type logs a line naming the file, the node path and the field, and
// leaves the value alone too. Fields nobody read are reported as unknown, which catches typos.
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/mathx.h"

namespace engine {

class FieldReader {
public:
    // where: "file: node/path: Type", the prefix of every line.
    FieldReader(const nlohmann::json& fields, std::string where);

    bool Has(std::string_view key) const;
    bool Read(std::string_view key, bool& out);
    bool Read(std::string_view key, int& out);
    bool Read(std::string_view key, float& out);
    bool Read(std::string_view key, std::string& out);
    bool Read(std::string_view key, Vec2& out);
    bool Read(std::string_view key, Vec3& out);
    bool Read(std::string_view key, Vec4& out);
    bool Read(std::string_view key, Color& out);
    // Euler degrees [x, y, z] or a quaternion [x, y, z, w].
    bool Read(std::string_view key, Quat& out);
    bool Read(std::string_view key, std::vector<std::string>& out);
    bool Read(std::string_view key, std::vector<float>& out);
    bool Read(std::string_view key, std::vector<int>& out);

    // An enumeration by member name.
    template <class E>
    bool ReadEnum(std::string_view key, E& out, std::initializer_list<std::pair<std::string_view, E>> names) {
        std::string name;
        if (!ReadString(key, name, "a name")) return false;
        for (const auto& [n, e] : names)
            if (n == name) {
                out = e;
                return true;
            }
        Error(key, "has no member '" + name + "'");
        return false;
    }

    // The raw value for readers of their own (marked as read); none when absent.
    const nlohmann::json* Raw(std::string_view key) { return Take(key); }
    // Logs one line about a field: "<where>: field 'key' <message>".
    void Error(std::string_view key, std::string_view message);
    const std::string& where() const { return where_; }
    int errorCount() const { return errors_; }

    // Logs the fields nobody read; called by the instantiator after the type's reader.
    void ReportUnused(std::initializer_list<std::string_view> ignored);

private:
    const nlohmann::json* Take(std::string_view key);
    // A string field, refused as not `expected` otherwise; ReadEnum's JSON part too, kept in the .cpp so
    // that the header needs no more than the JSON declarations.
    bool ReadString(std::string_view key, std::string& out, const char* expected);
    bool Wrong(std::string_view key, const char* expected, const nlohmann::json& got);

    const nlohmann::json& fields_;
    std::string where_;
    std::set<std::string, std::less<>> used_;
    int errors_ = 0;
};

}  // namespace engine
