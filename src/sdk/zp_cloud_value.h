#pragma once
// How a value travels to and from the cloud store: its JSON form. By default nlohmann's own
// conversions (numbers, texts, lists, and records with to_json/from_json); a record that wants
// another form specialises the trait. Reading throws when the JSON is not a T.
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Quillarbor {

template <class T>
struct ZPCloudValue {
    static nlohmann::ordered_json ToJson(const T& value) {
        return nlohmann::ordered_json(nlohmann::json(value));
    }
    static T FromJson(const nlohmann::json& json) { return json.get<T>(); }
};

// A list reads and writes each element through the element's own trait.
template <class T>
struct ZPCloudValue<std::vector<T>> {
    static nlohmann::ordered_json ToJson(const std::vector<T>& list) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const T& item : list)
            out.push_back(ZPCloudValue<T>::ToJson(item));
        return out;
    }
    static std::vector<T> FromJson(const nlohmann::json& json) {
        if (!json.is_array())
            throw std::runtime_error(std::string("a list was expected, not ") + json.type_name());
        std::vector<T> list;
        for (const auto& item : json)
            list.push_back(ZPCloudValue<T>::FromJson(item));
        return list;
    }
};

}  // namespace Quillarbor
