/*
 * Turns a shader pass and a set of keywords into a linked GL program and keeps it for the next
 * request. On a first request Get compiles both stages, links them and lists the active uniforms,
 * each tagged by KindOf so that drawing can switch on a kind instead of comparing names. A failed
 * build is kept too, as null, so it is logged once and not tried again. A context must be current
 * for Get and for the destructor.
 */
#include "engine/render/gl/gl_program.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/shader_library.h"

namespace engine {

namespace {

// Matches the whole name; whatever is not in the table is Named and gets its value looked up by
// name at each draw.
UniformKind KindOf(const std::string& name) {
    static const std::pair<const char*, UniformKind> kNames[] = {
        {"mc_Model", UniformKind::Model},
        {"mc_View", UniformKind::View},
        {"mc_Proj", UniformKind::Proj},
        {"mc_NormalMatrix", UniformKind::NormalMatrix},
        {"mc_CameraPos", UniformKind::CameraPos},
        {"mc_LightDir", UniformKind::LightDir},
        {"mc_LightColor", UniformKind::LightColor},
        {"mc_Ambient", UniformKind::Ambient},
        {"mc_FogColor", UniformKind::FogColor},
        {"mc_Fog", UniformKind::Fog},
        {"mc_HasMainTex", UniformKind::HasMainTex},
        {"mc_InvViewProj", UniformKind::InvViewProj},
        {"mc_TexelSize", UniformKind::TexelSize},
        {"_Color", UniformKind::Color},
        {"_MainTex", UniformKind::MainTex},
        {"_MainTex_ST", UniformKind::MainTexST},
    };
    for (const auto& [n, k] : kNames)
        if (name == n) return k;
    return UniformKind::Named;
}

// Returns 0 on failure, which GL never uses for a shader, with the reason in log.
GLuint Compile(GLenum type, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one character, for drivers that report an empty log. The length includes the
        // closing zero, which OneLine strips.
        std::string text(size_t(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, text.data());
        log = (type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + text;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

std::string OneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s.size() > 400 ? s.substr(0, 400) + "..." : s;
}

}  // namespace

GlPrograms::~GlPrograms() {
    for (auto& [key, p] : programs_)
        if (p && p->id) glDeleteProgram(p->id);
}

const GlProgram* GlPrograms::Get(const ShaderInfo& shader, int passIndex,
                                 const std::vector<std::string>& keywords) {
    std::string defines;
    // Keywords the shader does not know are dropped, so materials that differ only in those share
    // one program.
    for (const std::string& k : keywords)
        if (shader.KnowsKeyword(k)) defines += "#define " + k + " 1\n";
    // A pass out of range becomes 0 before the key is made: asking for pass 3 of 2 finds the same
    // entry as pass 0.
    int pass = passIndex < 0 || size_t(passIndex) >= shader.passes.size() ? 0 : passIndex;
    // The key holds the shader's address, so a ShaderInfo must stay in place, unchanged, while its
    // programs are in use.
    auto key = std::make_tuple(&shader, pass, defines);
    if (auto it = programs_.find(key); it != programs_.end()) return it->second.get();

    std::unique_ptr<GlProgram> program;
    const ShaderPass& p = shader.Pass(pass);
    // GLSL wants the version before all else, so the defines follow it and the pass sources must
    // not bring their own.
    std::string header = "#version 330 core\n" + defines;
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, header + p.vertex, log);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, header + p.fragment, log) : 0;
    if (vs && fs) {
        GLuint id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        // Fixed slots let any mesh's vertex array work with any program. They take effect only at
        // linking, so they are set before it.
        glBindAttribLocation(id, 0, "a_position");
        glBindAttribLocation(id, 1, "a_normal");
        glBindAttribLocation(id, 2, "a_color");
        glBindAttribLocation(id, 3, "a_uv");
        glLinkProgram(id);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (ok) {
            program = std::make_unique<GlProgram>();
            program->id = id;
            GLint count = 0;
            glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
            for (GLint i = 0; i < count; ++i) {
                char name[256];
                GLsizei len = 0;
                GLint size = 0;
                GLenum type = 0;
                glGetActiveUniform(id, GLuint(i), sizeof(name), &len, &size, &type, name);
                GlUniform u;
                u.name.assign(name, size_t(len));
                // GL reports an array as name[0]; the bare name matches the table and still
                // locates the first element.
                if (auto bracket = u.name.find('['); bracket != std::string::npos) u.name.resize(bracket);
                u.location = glGetUniformLocation(id, u.name.c_str());
                u.type = type;
                u.kind = KindOf(u.name);
                if (u.location >= 0) program->uniforms.push_back(std::move(u));
            }
        } else {
            GLint len = 0;
            glGetProgramiv(id, GL_INFO_LOG_LENGTH, &len);
            std::string text(size_t(std::max(len, 1)), '\0');
            glGetProgramInfoLog(id, len, nullptr, text.data());
            log = "link: " + text;
            glDeleteProgram(id);
        }
    }
    // A shader attached to a program is only marked here and goes when the program does.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program)
        LOG_ERROR("render") << "shader '" << shader.name << "' pass " << pass << " does not build ("
                            << OneLine(log) << "); drawing with Standard";
    // Taken before the move, which leaves program empty.
    const GlProgram* out = program.get();
    programs_[key] = std::move(program);
    return out;
}

}  // namespace engine
