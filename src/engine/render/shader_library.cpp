/*
 * Finds shaders by name and turns JSON shader files into passes. The constructor loads the
 * built-in set, then Find looks in its cache, the content files, the built-in ones and at last
 * Standard, and caches the answer. FromJson checks a file's fields as it fills a ShaderInfo and
 * gives up at the first wrong one. The library owns the shaders, so the references it hands out
 * last as long as it does.
 */
#include "engine/render/shader_library.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/json_values.h"
#include "engine/resources/resources.h"

namespace engine {

// The static empty pass serves a shader without passes, so the returned reference is good in that
// case too.
const ShaderPass& ShaderInfo::Pass(int index) const {
    static const ShaderPass none;
    if (passes.empty()) return none;
    if (index < 0 || size_t(index) >= passes.size()) return passes.front();
    return passes[size_t(index)];
}

bool ShaderInfo::KnowsKeyword(std::string_view keyword) const {
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

ShaderLibrary::ShaderLibrary(Resources* resources) : resources_(resources) {
    for (auto& s : BuiltinShaders()) {
        // Copied before the move, because s no longer holds the shader afterwards.
        std::string name = s->name;
        shaders_[name] = std::move(s);
    }
    // Throws if the built-in set has no Standard. The pointer survives later inserts, since the
    // map holds the shader through a unique_ptr.
    standard_ = shaders_.at("Standard").get();
}

ShaderLibrary::~ShaderLibrary() = default;

// Find answers an unknown name with Standard itself, so comparing addresses tells a miss, and
// Standard needs its own test. It costs a full Find: the file is loaded, and a miss is logged and
// cached.
bool ShaderLibrary::Has(std::string_view name) {
    return &Find(name) != standard_ || name == "Standard";
}

const ShaderInfo& ShaderLibrary::Find(std::string_view name) {
    // A name is resolved once: its file is read and its error logged only the first time, and a
    // file changed later is not picked up.
    if (auto it = resolved_.find(name); it != resolved_.end()) return *it->second;
    const ShaderInfo* found = nullptr;
    bool reported = false;
    // A shader file of the same name wins over a built-in one, so content can restyle the game.
    if (resources_) {
        std::string path = "Shaders/" + std::string(name);
        if (auto file = resources_->Resolve(path, {".shader"})) {
            std::ifstream in(*file, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            if (auto info = FromJson(ss.str(), std::string(name), file->string())) {
                found = info.get();
                // The prefix keeps the file's shader beside a built-in one of the same name
                // instead of replacing it. Replacing would free the built-in one, and standard_
                // would dangle after a file named Standard was loaded.
                shaders_["file:" + std::string(name)] = std::move(info);
            } else {
                // A broken file does not uncover the built-in shader of that name: the lookup
                // below is skipped and Standard is used. FromJson has logged already, so no second
                // line follows.
                reported = true;
            }
        }
    }
    if (!found && !reported)
        if (auto it = shaders_.find(name); it != shaders_.end()) found = it->second.get();
    if (!found) {
        if (!reported) LOG_ERROR("render") << "no shader '" << name << "'; drawing with Standard";
        found = standard_;
    }
    // Fallbacks are remembered too, which keeps a missing shader from filling the log every frame.
    resolved_[std::string(name)] = found;
    return *found;
}

std::unique_ptr<ShaderInfo> ShaderLibrary::FromJson(std::string_view text, const std::string& name,
                                                    const std::string& where) {
    nlohmann::json doc;
    std::string error;
    if (!json::Parse(text, doc, error)) {
        LOG_ERROR("render") << where << ": " << error << "; shader '" << name << "' falls back to Standard";
        return nullptr;
    }
    // Returns a null pointer that converts to the function's result, so each check can log and
    // leave in one statement. The half-filled info is freed on the way out.
    auto fail = [&](const std::string& why) {
        LOG_ERROR("render") << where << ": " << why << "; shader '" << name << "' falls back to Standard";
        return nullptr;
    };
    if (!doc.is_object()) return fail("a shader is a JSON object");
    auto info = std::make_unique<ShaderInfo>();
    info->name = name;
    info->builtin = false;
    if (auto q = doc.find("queue"); q != doc.end()) {
        if (!q->is_number_integer()) return fail("\"queue\" should be a whole number");
        info->queue = q->get<int>();
    }
    if (auto k = doc.find("keywords"); k != doc.end()) {
        if (!k->is_array()) return fail("\"keywords\" should be a list of names");
        for (const auto& w : *k) {
            if (!w.is_string()) return fail("\"keywords\" should be a list of names");
            info->keywords.push_back(w.get<std::string>());
        }
    }
    auto passes = doc.find("passes");
    if (passes == doc.end() || !passes->is_array() || passes->empty())
        return fail("it needs a list of \"passes\"");
    for (const auto& p : *passes) {
        if (!p.is_object()) return fail("a pass is a JSON object");
        ShaderPass pass;
        pass.name = p.value("name", std::string());
        std::string blend = p.value("blend", std::string("Off"));
        if (blend == "Off")
            pass.blend = BlendMode::Off;
        else if (blend == "Alpha")
            pass.blend = BlendMode::Alpha;
        else if (blend == "Premultiplied")
            pass.blend = BlendMode::Premultiplied;
        else if (blend == "Additive")
            pass.blend = BlendMode::Additive;
        else
            return fail("unknown blend '" + blend + "'");
        std::string cull = p.value("cull", std::string("Back"));
        if (cull == "Back")
            pass.cull = CullMode::Back;
        else if (cull == "Front")
            pass.cull = CullMode::Front;
        else if (cull == "Off")
            pass.cull = CullMode::Off;
        else
            return fail("unknown cull '" + cull + "'");
        // An absent key counts as success and leaves the pass default (true for both); only a
        // value of another type fails.
        auto flag = [&](const char* key, bool& out) {
            auto it = p.find(key);
            if (it == p.end()) return true;
            if (!it->is_boolean()) return false;
            out = it->get<bool>();
            return true;
        };
        if (!flag("zWrite", pass.zWrite) || !flag("zTest", pass.zTest))
            return fail("zWrite and zTest are true or false");
        auto v = p.find("vertex"), f = p.find("fragment");
        if (v == p.end() || f == p.end() || !v->is_string() || !f->is_string())
            return fail("every pass needs \"vertex\" and \"fragment\" source");
        pass.vertex = v->get<std::string>();
        pass.fragment = f->get<std::string>();
        info->passes.push_back(std::move(pass));
    }
    return info;
}

}  // namespace engine
