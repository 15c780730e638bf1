#pragma once
// Component types that prefab and scene files may name, each with a factory and a reader of its
// fields. Every layer registers its own types (the UI its widgets, the game its panels and track
// elements) on the engine's Resources at start-up.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/prefab/field_reader.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Reader = std::function<void(Component&, FieldReader&)>;
    struct Entry {
        Factory factory;
        Reader reader;
    };

    // A second registration of a name replaces the first.
    void Register(const std::string& type, Factory factory, Reader reader = {});
    template <class T>
    void Register(const std::string& type, std::function<void(T&, FieldReader&)> reader = {}) {
        Register(
            type, [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
            reader ? Reader([reader](Component& c, FieldReader& r) { reader(static_cast<T&>(c), r); })
                   : Reader{});
    }
    bool Has(std::string_view type) const { return entries_.find(type) != entries_.end(); }
    const Entry* Find(std::string_view type) const;
    size_t size() const { return entries_.size(); }

private:
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace engine
