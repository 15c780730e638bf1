#pragma once
// Values every shader can read: floats, vectors (colours too), textures and keywords set for the whole
// frame. A shader property a material does not set falls back to the global of the same name. Ids from
// PropertyToID stand for names and are the same for the whole run.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/mathx.h"

namespace engine {

class Texture;

class ShaderGlobals {
public:
    static int PropertyToID(std::string_view name);
    // The name behind an id; empty for an id never handed out.
    static const std::string& PropertyName(int id);

    void SetFloat(std::string_view name, float value) { SetFloat(PropertyToID(name), value); }
    void SetFloat(int id, float value) { floats_[id] = value; }
    float GetFloat(std::string_view name, float fallback = 0.f) const {
        return GetFloat(PropertyToID(name), fallback);
    }
    float GetFloat(int id, float fallback = 0.f) const;
    bool HasFloat(std::string_view name) const { return floats_.count(PropertyToID(name)) != 0; }

    void SetVector(std::string_view name, const Vec4& value) { SetVector(PropertyToID(name), value); }
    void SetVector(int id, const Vec4& value) { vectors_[id] = value; }
    void SetColor(std::string_view name, const Color& c) { SetVector(name, Vec4(c.r, c.g, c.b, c.a)); }
    Vec4 GetVector(std::string_view name, Vec4 fallback = Vec4(0.f)) const {
        return GetVector(PropertyToID(name), fallback);
    }
    Vec4 GetVector(int id, Vec4 fallback = Vec4(0.f)) const;
    bool HasVector(std::string_view name) const { return vectors_.count(PropertyToID(name)) != 0; }

    // None clears it.
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
        SetTexture(PropertyToID(name), std::move(texture));
    }
    void SetTexture(int id, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(std::string_view name) const {
        return GetTexture(PropertyToID(name));
    }
    std::shared_ptr<Texture> GetTexture(int id) const;

    void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const {
        return keywords_.find(keyword) != keywords_.end();
    }
    const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

    // Every value and keyword gone (a new engine, a test).
    void Clear();

private:
    std::unordered_map<int, float> floats_;
    std::unordered_map<int, Vec4> vectors_;
    std::unordered_map<int, std::shared_ptr<Texture>> textures_;
    std::set<std::string, std::less<>> keywords_;
};

}  // namespace engine
