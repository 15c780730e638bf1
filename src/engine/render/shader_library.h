#pragma once
// Shaders by the names materials give: the built-in ones ("Standard", "Unlit/Texture",
// "Particles/Alpha Blended", "Custom/Brush", ...) and shader files "Shaders/<name>.shader" from the content.
// A shader is a render queue, the keywords it knows and one or more numbered passes, each with its
// blending, depth and culling and its GLSL. A name nobody knows, or a file that does not parse, gives
// "Standard" and one log line.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

enum class BlendMode { Off, Alpha, Premultiplied, Additive };
enum class CullMode { Back, Front, Off };

namespace queue {
constexpr int kBackground = 1000;
constexpr int kGeometry = 2000;
constexpr int kTransparent = 3000;
// From here on things draw back to front after the opaque ones.
constexpr int kFirstTransparent = 2500;
}  // namespace queue

struct ShaderPass {
    std::string name;
    BlendMode blend = BlendMode::Off;
    bool zWrite = true;
    bool zTest = true;
    CullMode cull = CullMode::Back;
    // GLSL 3.30 without the #version line; keywords come in as #defines.
    std::string vertex;
    std::string fragment;
};

struct ShaderInfo {
    std::string name;
    int queue = queue::kGeometry;
    std::vector<std::string> keywords;
    std::vector<ShaderPass> passes;
    // Values of properties that neither the material nor the globals set.
    std::map<std::string, float, std::less<>> floatDefaults;
    std::map<std::string, std::vector<float>, std::less<>> vectorDefaults;
    bool builtin = true;
    // Clamped into the passes; -1 or out of range gives the first.
    const ShaderPass& Pass(int index) const;
    bool KnowsKeyword(std::string_view keyword) const;
};

class ShaderLibrary {
public:
    // Files come from resources when given.
    explicit ShaderLibrary(Resources* resources = nullptr);
    ~ShaderLibrary();

    // Never none: unknown names give "Standard".
    const ShaderInfo& Find(std::string_view name);
    bool Has(std::string_view name);
    const ShaderInfo& standard() const { return *standard_; }

    // Reads a shader file's text; broken ones give none and a log line naming `where`.
    static std::unique_ptr<ShaderInfo> FromJson(std::string_view text, const std::string& name,
                                                const std::string& where);

private:
    Resources* resources_;
    std::map<std::string, std::unique_ptr<ShaderInfo>, std::less<>> shaders_;
    std::map<std::string, const ShaderInfo*, std::less<>> resolved_;
    const ShaderInfo* standard_ = nullptr;
};

// The built-in shaders (builtin_shaders.cpp).
std::vector<std::unique_ptr<ShaderInfo>> BuiltinShaders();

}  // namespace engine
