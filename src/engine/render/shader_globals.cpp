/*
 * Turns property names into small integer ids through one table for the whole process, and keeps
 * each object's values in maps under those ids. The name table is guarded by a mutex; the value
 * maps are not.
 */
#include "engine/render/shader_globals.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {
struct Names {
    std::mutex lock;
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;
};
Names& Table() {
    static Names table;
    return table;
}
}  // namespace

// An id is the name's index in the list: the first name asked for gets 0, the next 1, and a repeat
// gets its old id. List and map change under one lock, so they agree.
int ShaderGlobals::PropertyToID(std::string_view name) {
    Names& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    int id = int(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& ShaderGlobals::PropertyName(int id) {
    static const std::string none;
    Names& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    return id >= 0 && size_t(id) < t.names.size() ? t.names[size_t(id)] : none;
}

float ShaderGlobals::GetFloat(int id, float fallback) const {
    auto it = floats_.find(id);
    return it == floats_.end() ? fallback : it->second;
}

Vec4 ShaderGlobals::GetVector(int id, Vec4 fallback) const {
    auto it = vectors_.find(id);
    return it == vectors_.end() ? fallback : it->second;
}

void ShaderGlobals::SetTexture(int id, std::shared_ptr<Texture> texture) {
    if (texture)
        textures_[id] = std::move(texture);
    else
        textures_.erase(id);
}

std::shared_ptr<Texture> ShaderGlobals::GetTexture(int id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second;
}

void ShaderGlobals::DisableKeyword(std::string_view keyword) {
    if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

// The name table stays, so ids that callers keep remain good afterwards.
void ShaderGlobals::Clear() {
    floats_.clear();
    vectors_.clear();
    textures_.clear();
    keywords_.clear();
}

}  // namespace engine
