#pragma once
// Compiled shader passes, one per shader, pass and set of keywords, with the list of their uniforms
// sorted into the values the renderer hands out and the ones read by name from materials and globals.
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace engine {

struct ShaderInfo;

enum class UniformKind {
    Model,
    View,
    Proj,
    NormalMatrix,
    CameraPos,
    LightDir,
    LightColor,
    Ambient,
    FogColor,
    Fog,
    HasMainTex,
    InvViewProj,
    TexelSize,
    Color,
    MainTex,
    MainTexST,
    Named,
};

struct GlUniform {
    std::string name;
    GLint location = -1;
    GLenum type = 0;
    UniformKind kind = UniformKind::Named;
};

struct GlProgram {
    GLuint id = 0;
    std::vector<GlUniform> uniforms;
};

class GlPrograms {
public:
    ~GlPrograms();
    // The pass compiled with those keywords on; none (after one log line) when it does not build, so
    // the caller can draw with another.
    const GlProgram* Get(const ShaderInfo& shader, int pass, const std::vector<std::string>& keywords);

private:
    std::map<std::tuple<const ShaderInfo*, int, std::string>, std::unique_ptr<GlProgram>> programs_;
};

}  // namespace engine
