/*
 * Keeps a factory and an optional field reader under each component type name, for lookup when a
 * component is to be built by name.
 */
#include "engine/prefab/component_registry.h"

#include "engine/core/log.h"

namespace engine {

// A missing reader is accepted, so whoever uses an entry must test it before calling.
void ComponentRegistry::Register(const std::string& type, Factory factory, Reader reader) {
    if (type.empty() || !factory) {
        LOG_ERROR("prefab") << "component type '" << type << "' needs a name and a factory; not registered";
        return;
    }
    entries_[type] = Entry{std::move(factory), std::move(reader)};
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view type) const {
    auto it = entries_.find(type);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace engine
