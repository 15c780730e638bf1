/*
 * Draws a RenderFrame with OpenGL: the window is cleared, the cameras run in the frame's order,
 * and the UI goes on top. Scene, sky, post effect, UI and immediate draws share one path:
 * ProgramFor finds a linked program, SetState sets blending, depth and culling, a DrawContext
 * gathers the values, and Apply uploads them before the draw call. Programs, meshes, textures and
 * targets are looked up in caches that live as long as the backend. GL state carries over from one
 * draw to the next, so each step sets what it relies on, and the order of those calls matters.
 */
#include "engine/render/gl/gl_backend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_resources.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader_globals.h"
#include "engine/render/shader_library.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"

namespace engine {

namespace {

// Values a draw hands its shader besides the material's.
struct DrawContext {
    Mat4 model{1.f}, view{1.f}, proj{1.f};
    Vec3 cameraPos{0.f};
    Mat4 invViewProj{1.f};
    // 1/width, 1/height, width, height of the picture. Only the vignette and immediate draws fill
    // it; elsewhere it stays zero.
    Vec4 texelSize{0.f};
    const Material* material = nullptr;
    const ShaderInfo* shader = nullptr;
    std::shared_ptr<Texture> mainTexture;
    // Null for immediate draws; Apply then uses fixed lighting, no fog and no globals.
    const RenderFrame* frame = nullptr;
    // Post-effect values by uniform name.
    const std::vector<std::pair<const char*, Vec4>>* extra = nullptr;
    // Forces the main texture to clamp, whatever its own wrap mode says.
    bool uiSampling = false;
};

// The constructor already makes GL calls, so a context must be current before one is built and
// until its last member is destroyed.
class GlBackend : public RenderBackend {
public:
    explicit GlBackend(std::function<std::shared_ptr<Texture>(const std::string&)> load)
        : load_(std::move(load)) {
        Init();
    }
    ~GlBackend() override;
    const char* name() const override { return "OpenGL 3.3"; }
    void DrawFrame(const RenderFrame& frame) override;
    void DrawImmediate(const ImmediateDraw& draw) override;
    void Clear(RenderTexture* target, const Color& color) override;
    std::shared_ptr<Texture> ReadPixels(const RenderTexture* target, Vec2 screenSize) override;

private:
    void Init();
    void SetState(const ShaderPass& pass);
    const GlProgram* ProgramFor(const ShaderInfo*& shader, int pass, const Material* material,
                                const ShaderGlobals* globals);
    void Apply(const GlProgram& p, const DrawContext& ctx);
    void BindTexture(int unit, const std::shared_ptr<Texture>& t, bool ui);
    void DrawCamera(const RenderFrame& frame, const CameraPass& pass);
    void DrawItems(const RenderFrame& frame, const CameraPass& pass, const std::vector<RenderItem>& items);
    void DrawSky(const RenderFrame& frame, const CameraPass& pass);
    void DrawUi(const RenderFrame& frame);
    void CheckErrors(const char* where);

    // May be empty, so Apply tests it before calling.
    std::function<std::shared_ptr<Texture>(const std::string&)> load_;
    GlPrograms programs_;
    GlResources resources_;
    // One sampler for each mix of wrap, filter and mipmaps, indexed as Init lays out.
    GLuint samplers_[8] = {};
    std::shared_ptr<Texture> white_, black_;
    long long frame_ = 0;
    // An error code is logged the first time only; the same code from another place later stays
    // quiet.
    std::set<GLenum> reportedErrors_;
    Mesh scratchMesh_;
};

// Only the samplers need deleting by hand. The programs go when programs_ is destroyed, after this
// body, so the context must still be current then.
GlBackend::~GlBackend() {
    glDeleteSamplers(8, samplers_);
}

void GlBackend::Init() {
    white_ = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
    black_ = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{0, 0, 0, 255});
    glGenSamplers(8, samplers_);
    // Index: repeat (0) or clamp (4), + bilinear (0) or nearest (2), + mipmaps (0) or none (1).
    for (int i = 0; i < 8; ++i) {
        GLuint s = samplers_[i];
        // Index 5 is 4 + 1: clamped, bilinear, without mipmaps, which is the one DrawCamera uses
        // for the offscreen picture.
        bool clamp = i & 4, nearest = i & 2, noMips = i & 1;
        GLint wrap = clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
        // A texture that lacks its mipmaps counts as incomplete under a mipmap filter and samples
        // as black, so those textures need the plain filters.
        GLint minf = nearest ? (noMips ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                             : (noMips ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minf);
    }
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal rather than less, so a later pass of the same mesh, landing at the same depth
    // as the first, still draws.
    glDepthFunc(GL_LEQUAL);
    // Our data is left-handed; the view matrix's flip turns front faces clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    CheckErrors("start-up");
}

// glGetError hands over one flag at a time, so it is called until none is left. The name passed in
// tells where the error was noticed; the call that raised it can be any since the previous check.
void GlBackend::CheckErrors(const char* where) {
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (reportedErrors_.insert(e).second)
            LOG_ERROR("render") << "OpenGL error 0x" << std::hex << e << std::dec << " during " << where;
}

// Sets blending, depth and culling in full from the pass, so nothing is inherited from the draw
// before. Callers that want something else must override it after this call.
void GlBackend::SetState(const ShaderPass& pass) {
    switch (pass.blend) {
        case BlendMode::Off:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that it adds up as coverage: 0.5 drawn over 0.5 gives
            // 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would give 0.25 + 0.25 = 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Premultiplied:
            glEnable(GL_BLEND);
            // The colour has been multiplied by its alpha already, so it is added at full weight.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
    }
    glDepthMask(pass.zWrite ? GL_TRUE : GL_FALSE);
    // With the test disabled GL writes no depth either, so zWrite has an effect only together with
    // zTest.
    if (pass.zTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    if (pass.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(pass.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
}

// Finds the program for a pass under the material's and the globals' keywords together. The shader
// is taken by reference because it is repointed when the fallback steps in; callers compare it
// with the one they passed to notice, and take state and defaults from the new one.
const GlProgram* GlBackend::ProgramFor(const ShaderInfo*& shader, int pass, const Material* material,
                                       const ShaderGlobals* globals) {
    std::vector<std::string> keywords;
    if (material)
        for (const std::string& k : material->keywords())
            keywords.push_back(k);
    if (globals)
        for (const std::string& k : globals->keywords())
            keywords.push_back(k);
    // Sorted and without repeats, the same set gives the same cache key: B, A and A, B, A both
    // become A, B and share one program.
    std::sort(keywords.begin(), keywords.end());
    keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
    if (const GlProgram* p = programs_.Get(*shader, pass, keywords)) return p;
    // A shader that does not build draws as Standard, which always does.
    static ShaderLibrary fallback;
    // The library is static because the program cache is keyed by the shader's address and callers
    // go on using the pointer.
    shader = &fallback.standard();
    return programs_.Get(*shader, 0, keywords);
}

// Binds a texture and a matching sampler to a unit. A null texture, or one that yields no GL
// object, is replaced by white.
void GlBackend::BindTexture(int unit, const std::shared_ptr<Texture>& t, bool ui) {
    const std::shared_ptr<Texture>& tex = t ? t : white_;
    bool mips = false;
    // First: making a texture binds it to the active unit, which must not be another sampler's.
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    GLuint id = resources_.TextureFor(tex, &mips);
    if (!id) id = resources_.TextureFor(white_, &mips);
    glBindTexture(GL_TEXTURE_2D, id);
    bool clamp = ui || tex->wrapMode == TextureWrapMode::Clamp;
    // A repeating, nearest texture without mipmaps gets 0 + 2 + 1 = 3; a clamped, bilinear one
    // with mipmaps gets 4.
    int index = (clamp ? 4 : 0) + (tex->bilinear ? 0 : 2) + (mips ? 0 : 1);
    // A bound sampler overrides the parameters stored in the texture, so one texture can clamp in
    // the UI and repeat in the scene.
    glBindSampler(GLuint(unit), samplers_[index]);
}

// Walks the program's active uniforms and uploads a value for each from the context. Values stay
// in a program between draws, so a missing source sends a default instead of skipping the upload,
// which would show what the last draw left.
void GlBackend::Apply(const GlProgram& p, const DrawContext& ctx) {
    glUseProgram(p.id);
    const Material* m = ctx.material;
    const ShaderInfo* s = ctx.shader;
    const ShaderGlobals* g = ctx.frame ? ctx.frame->globals : nullptr;
    const RenderSettings* rs = ctx.frame ? ctx.frame->settings : nullptr;
    // Grows only when the program has a sampler, so textures take units 0, 1, 2 in the order their
    // uniforms are listed.
    int unit = 0;
    // A named value: the post effect's own, the material's, the globals', the shader's default, or 0.
    auto vec = [&](const std::string& name) -> Vec4 {
        if (ctx.extra)
            for (const auto& [n, v] : *ctx.extra)
                if (name == n) return v;
        if (m && m->HasProperty(name)) {
            // HasProperty does not tell a colour from a number. This impossible red marks "no
            // colour under this name", and the property is then read as a float.
            const Color none(-1e30f, 0.f, 0.f, 0.f);
            Color c = m->GetColor(name, none);
            if (!(c == none)) return Vec4(c.r, c.g, c.b, c.a);
            // The number fills all four components, so it serves a float uniform as well as a
            // vector one.
            return Vec4(m->GetFloat(name));
        }
        if (g && g->HasVector(name)) return g->GetVector(name);
        if (g && g->HasFloat(name)) return Vec4(g->GetFloat(name));
        if (s) {
            // A vector default counts only with exactly four numbers; otherwise the lookup goes on
            // to the float defaults.
            if (auto it = s->vectorDefaults.find(name);
                it != s->vectorDefaults.end() && it->second.size() == 4)
                return Vec4(it->second[0], it->second[1], it->second[2], it->second[3]);
            if (auto it = s->floatDefaults.find(name); it != s->floatDefaults.end()) return Vec4(it->second);
        }
        return Vec4(0.f);
    };
    for (const GlUniform& u : p.uniforms) {
        switch (u.kind) {
            case UniformKind::Model:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(ctx.model));
                break;
            case UniformKind::View:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(ctx.view));
                break;
            case UniformKind::Proj:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(ctx.proj));
                break;
            case UniformKind::NormalMatrix: {
                // The inverse transpose keeps normals perpendicular to a surface under uneven
                // scale: a model stretched by (2, 1, 1) scales its normals by (0.5, 1, 1).
                glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(ctx.model)));
                glUniformMatrix3fv(u.location, 1, GL_FALSE, glm::value_ptr(n));
                break;
            }
            case UniformKind::CameraPos:
                glUniform3f(u.location, ctx.cameraPos.x, ctx.cameraPos.y, ctx.cameraPos.z);
                break;
            case UniformKind::LightDir: {
                Vec3 d = ctx.frame ? math::Normalized(ctx.frame->light.direction) : Vec3(0, -1, 0);
                glUniform3f(u.location, d.x, d.y, d.z);
                break;
            }
            case UniformKind::LightColor: {
                // The direction is sent even when the frame has no light; a black colour is what
                // stands for its absence.
                Color c = ctx.frame && ctx.frame->light.present ? ctx.frame->light.color : Color::Black();
                glUniform3f(u.location, c.r, c.g, c.b);
                break;
            }
            case UniformKind::Ambient: {
                Color c = rs ? rs->ambientLight : Color(0.4f, 0.4f, 0.4f);
                glUniform3f(u.location, c.r, c.g, c.b);
                break;
            }
            case UniformKind::FogColor: {
                Color c = rs ? rs->fogColor : Color::Black();
                glUniform4f(u.location, c.r, c.g, c.b, c.a);
                break;
            }
            case UniformKind::Fog:
                // The third component is the on/off switch. Without settings the range is 0 to 1,
                // which keeps its length from being zero.
                if (rs)
                    glUniform3f(u.location, rs->fogStartDistance, rs->fogEndDistance, rs->fog ? 1.f : 0.f);
                else
                    glUniform3f(u.location, 0.f, 1.f, 0.f);
                break;
            case UniformKind::HasMainTex:
                glUniform1f(u.location, ctx.mainTexture ? 1.f : 0.f);
                break;
            case UniformKind::InvViewProj:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(ctx.invViewProj));
                break;
            case UniformKind::TexelSize:
                glUniform4f(u.location, ctx.texelSize.x, ctx.texelSize.y, ctx.texelSize.z, ctx.texelSize.w);
                break;
            case UniformKind::Color: {
                Color c = m ? m->color() : Color::White();
                glUniform4f(u.location, c.r, c.g, c.b, c.a);
                break;
            }
            case UniformKind::MainTexST: {
                Vec2 sc = m ? m->mainTextureScale() : Vec2(1.f), of = m ? m->mainTextureOffset() : Vec2(0.f);
                glUniform4f(u.location, sc.x, sc.y, of.x, of.y);
                break;
            }
            case UniformKind::MainTex:
                BindTexture(unit, ctx.mainTexture, ctx.uiSampling);
                glUniform1i(u.location, unit++);
                break;
            case UniformKind::Named:
                if (u.type == GL_SAMPLER_2D) {
                    // The material's own texture wins, then the one at a path it names, then the
                    // globals'. A texture loaded by path is not kept here, so load_ is asked again
                    // each time the uniform is applied.
                    std::shared_ptr<Texture> t = m ? m->GetTexture(u.name) : nullptr;
                    if (!t && m && load_)
                        if (auto it = m->texturePaths().find(u.name); it != m->texturePaths().end())
                            t = load_(it->second);
                    if (!t && g) t = g->GetTexture(u.name);
                    // Unset mark maps read as empty; everything else as white.
                    if (!t) t = u.name == "_Global_Stamp_Texture" ? black_ : white_;
                    BindTexture(unit, t, false);
                    glUniform1i(u.location, unit++);
                } else {
                    Vec4 v = vec(u.name);
                    switch (u.type) {
                        case GL_FLOAT:
                            glUniform1f(u.location, v.x);
                            break;
                        case GL_FLOAT_VEC2:
                            glUniform2f(u.location, v.x, v.y);
                            break;
                        case GL_FLOAT_VEC3:
                            glUniform3f(u.location, v.x, v.y, v.z);
                            break;
                        case GL_FLOAT_VEC4:
                            glUniform4f(u.location, v.x, v.y, v.z, v.w);
                            break;
                        case GL_INT:
                        case GL_BOOL:
                            // The fraction is dropped: 0.9 is sent as 0, also to a bool.
                            glUniform1i(u.location, int(v.x));
                            break;
                        default:
                            // A type not listed, such as a matrix, keeps the value the program
                            // already holds.
                            break;
                    }
                }
                break;
        }
    }
}

// Draws the items in the order given, with all passes of one item before the next, so any sorting
// must be done before this.
void GlBackend::DrawItems(const RenderFrame& frame, const CameraPass& pass,
                          const std::vector<RenderItem>& items) {
    for (const RenderItem& item : items) {
        if (!item.mesh || !item.shader) continue;
        const ShaderInfo* shader = item.shader;
        // A shader that lists no passes still gets one turn, at pass 0.
        for (int p = 0; p < int(std::max<size_t>(1, shader->passes.size())); ++p) {
            const GlProgram* program = ProgramFor(shader, p, item.material, frame.globals);
            if (!program) break;
            const GlMesh* mesh = resources_.MeshFor(*item.mesh);
            // Leaves the item altogether, since its other passes would use the same empty mesh.
            if (!mesh || mesh->indexCount == 0) break;
            SetState(shader->Pass(p));
            DrawContext ctx;
            ctx.model = item.model;
            ctx.view = pass.view;
            ctx.proj = pass.projection;
            ctx.cameraPos = pass.position;
            ctx.material = item.material;
            ctx.shader = shader;
            ctx.mainTexture = item.mainTexture;
            ctx.frame = &frame;
            Apply(*program, ctx);
            glBindVertexArray(mesh->vao);
            // With an index buffer in the vertex array, the null pointer means byte offset 0 in
            // that buffer.
            glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
            if (shader != item.shader) break;  // the fallback has one pass
        }
    }
}

// Fills the view behind the scene. It runs after the clear and before the items, which then draw
// over it.
void GlBackend::DrawSky(const RenderFrame& frame, const CameraPass& pass) {
    if (!frame.skyboxShader || !frame.settings || !frame.settings->skybox) return;
    const ShaderInfo* shader = frame.skyboxShader;
    const Material* material = frame.settings->skybox.get();
    const GlProgram* program = ProgramFor(shader, 0, material, frame.globals);
    if (!program) return;
    SetState(shader->Pass(0));
    // Must follow SetState, which sets the mask from the pass. Depth written by the sky could hide
    // the items that come after.
    glDepthMask(GL_FALSE);
    DrawContext ctx;
    ctx.material = material;
    ctx.shader = shader;
    ctx.mainTexture = frame.skyboxTexture;
    ctx.frame = &frame;
    // Taking the 3x3 part drops the camera's position, so the sky turns with the camera but does
    // not shift as it moves. The inverse leads from the screen back to view directions.
    Mat4 rotationOnly = Mat4(glm::mat3(pass.view));
    ctx.invViewProj = glm::inverse(pass.projection * rotationOnly);
    Apply(*program, ctx);
    // A core context refuses to draw without a vertex array, even when no vertex data is read.
    glBindVertexArray(resources_.emptyVao());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

// Draws one camera into its render texture, or through an offscreen copy when it has a vignette,
// or straight to the window. A camera with a render texture never gets the vignette, since the
// target is tested first.
void GlBackend::DrawCamera(const RenderFrame& frame, const CameraPass& pass) {
    GLuint fbo = 0;
    int x = int(std::lround(pass.pixelRect.x)), y = int(std::lround(pass.pixelRect.y));
    // At least one pixel each way, so a tiny or empty rectangle never asks for a target of size
    // zero.
    int w = std::max(1, int(std::lround(pass.pixelRect.width))),
        h = std::max(1, int(std::lround(pass.pixelRect.height)));
    GLuint postSource = 0;
    if (pass.target) {
        const GlTarget* t = resources_.TargetFor(*pass.target);
        if (!t) return;
        fbo = t->fbo;
    } else if (pass.vignette) {
        // The camera draws offscreen first; the effect then copies it to the screen.
        const GlTarget& t = resources_.Scratch(w, h);
        if (!t.fbo) return;
        fbo = t.fbo;
        postSource = t.color;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The offscreen picture is only as large as the camera's rectangle. A camera at x = 960 draws
    // at 0 here, and the 960 is applied when the effect copies it to the window.
    int vx = postSource ? 0 : x, vy = postSource ? 0 : y;
    glViewport(vx, vy, w, h);
    // glClear ignores the viewport but obeys the scissor. Without it, a camera covering half of
    // the window would wipe the other half too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, w, h);
    // The depth clear obeys the mask, which an earlier pass may have left off.
    glDepthMask(GL_TRUE);
    GLbitfield clear = 0;
    switch (pass.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            // The skybox case clears to the background as well, so the colour is defined when
            // DrawSky finds nothing to draw.
            glClearColor(pass.background.r, pass.background.g, pass.background.b, pass.background.a);
            clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
            break;
        case CameraClearFlags::Depth:
            clear = GL_DEPTH_BUFFER_BIT;
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    // An offscreen copy for the post effect has no picture of its own under it.
    if (postSource && clear == GL_DEPTH_BUFFER_BIT) {
        glClearColor(0, 0, 0, 1);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    glClearDepth(1.0);
    if (clear) glClear(clear);
    glDisable(GL_SCISSOR_TEST);
    if (pass.clearFlags == CameraClearFlags::Skybox) DrawSky(frame, pass);
    // Opaque items go first: they fill the depth buffer that hides transparent ones behind them,
    // and give the blending a finished picture to work on.
    DrawItems(frame, pass, pass.opaque);
    DrawItems(frame, pass, pass.transparent);

    if (postSource) {
        static ShaderLibrary library;
        const ShaderInfo* shader = &library.Find("Hidden/Vignette");
        const GlProgram* program = ProgramFor(shader, 0, nullptr, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(x, y, w, h);
        if (program) {
            SetState(shader->Pass(0));
            const VignetteSettings& v = pass.vignetteSettings;
            std::vector<std::pair<const char*, Vec4>> extra = {
                {"_Intensity", Vec4(v.intensity)},
                {"_Blur", Vec4(v.blur)},
                {"_BlurSpread", Vec4(v.blurSpread)},
                {"_ChromaticAberration", Vec4(v.chromaticAberration)},
                {"_VignetteColor", Vec4(v.color.r, v.color.g, v.color.b, v.color.a)}};
            DrawContext ctx;
            ctx.shader = shader;
            ctx.frame = &frame;
            ctx.extra = &extra;
            // For a picture 200 by 100 this is (0.005, 0.01, 200, 100).
            ctx.texelSize = Vec4(1.f / float(w), 1.f / float(h), float(w), float(h));
            glUseProgram(program->id);
            Apply(*program, ctx);
            // The offscreen picture itself, bound over whatever Apply put on unit 0.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, postSource);
            // Clamped, bilinear, no mipmaps: samples past the border repeat the edge pixels
            // instead of wrapping round to the far side.
            glBindSampler(0, samplers_[5]);
            for (const GlUniform& u : program->uniforms)
                if (u.kind == UniformKind::MainTex) glUniform1i(u.location, 0);
            glBindVertexArray(resources_.emptyVao());
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats_.drawCalls;
        }
    }
}

// Draws the UI over the whole window from one shared mesh. Each command is a slice of its indices,
// and later commands cover earlier ones.
void GlBackend::DrawUi(const RenderFrame& frame) {
    const UiBatch& ui = frame.ui;
    if (ui.commands.empty() || ui.mesh.vertices().empty()) return;
    static ShaderLibrary library;
    const ShaderInfo* shader = &library.Find("UI/Default");
    const GlProgram* program = ProgramFor(shader, 0, nullptr, nullptr);
    if (!program) return;
    const GlMesh* mesh = resources_.MeshFor(ui.mesh);
    if (!mesh) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const int sw = int(frame.screenSize.x), sh = int(frame.screenSize.y);
    glViewport(0, 0, sw, sh);
    SetState(shader->Pass(0));
    glBindVertexArray(mesh->vao);
    DrawContext ctx;
    // One unit is one pixel, with the origin at the bottom left and y up, the same way round as
    // GL's scissor rectangle.
    ctx.proj = glm::ortho(0.f, frame.screenSize.x, 0.f, frame.screenSize.y, -1.f, 1.f);
    ctx.shader = shader;
    ctx.frame = &frame;
    for (const UiCommand& cmd : ui.commands) {
        // Clamped unless the command asks to wrap; a texture that is clamped itself stays so.
        ctx.uiSampling = !cmd.repeat;
        // The context is shared by all commands, so shader and material are reset here; otherwise
        // a raw image's material would carry over to the next command.
        const GlProgram* draw = program;
        ctx.shader = shader;
        ctx.material = nullptr;
        // A raw image's own shader; one that does not build (ProgramFor falls back to "Standard", which
        // is no UI shader) draws with the UI's own.
        const ShaderInfo* own = cmd.material ? cmd.shader : nullptr;
        const GlProgram* ownProgram = own ? ProgramFor(own, 0, cmd.material.get(), frame.globals) : nullptr;
        if (ownProgram && own == cmd.shader) {
            draw = ownProgram;
            ctx.shader = own;
            ctx.material = cmd.material.get();
            SetState(own->Pass(0));
        } else {
            SetState(shader->Pass(0));
        }
        if (cmd.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // Rounds outwards to keep pixels that are partly inside: a clip from 10.3 to 20.2
            // becomes 10 to 21, 11 pixels wide. The size is held at zero or more because GL
            // rejects a negative one.
            int x0 = int(std::floor(cmd.clip.x)), y0 = int(std::floor(cmd.clip.y));
            int x1 = int(std::ceil(cmd.clip.xMax())), y1 = int(std::ceil(cmd.clip.yMax()));
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        ctx.mainTexture = cmd.texture;
        Apply(*draw, ctx);
        // The offset is in bytes, not indices: a first index of 6 starts at byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(cmd.firstIndex) * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    // The next frame's opening clear would otherwise be cut down to the last command's clip.
    glDisable(GL_SCISSOR_TEST);
}

// Draws a whole frame into the back buffer; swapping is left to the caller. The draw call count
// starts again here, while the frame count runs on.
void GlBackend::DrawFrame(const RenderFrame& frame) {
    ++frame_;
    ++stats_.frames;
    stats_.drawCalls = 0;
    // Comes before anything is looked up in resources_, so that this frame's lookups fall under
    // the new number.
    resources_.BeginFrame(frame_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, int(frame.screenSize.x), int(frame.screenSize.y));
    // What no camera covers shows black, not what the last frame left.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const CameraPass& pass : frame.cameras)
        DrawCamera(frame, pass);
    DrawUi(frame);
    // Binding an index buffer changes whichever vertex array is bound, so none is left bound for
    // later code to alter.
    glBindVertexArray(0);
    glUseProgram(0);
    // Runs on frames 60, 120 and so on, after the last draw, when no mesh or target pointer from
    // this frame is still in use.
    if (frame_ % 60 == 0) resources_.Collect();
    CheckErrors("a frame");
}

// Draws one mesh into a render texture at once, outside any frame. Depth and culling are ignored,
// so the order of the calls decides what covers what.
void GlBackend::DrawImmediate(const ImmediateDraw& d) {
    if (!d.target || !d.mesh || !d.shader) return;
    const GlTarget* t = resources_.TargetFor(*d.target);
    if (!t) return;
    const ShaderInfo* shader = d.shader;
    const GlProgram* program = ProgramFor(shader, d.pass, d.material, nullptr);
    if (!program) return;
    // The mesh is reused by the caller for the next draw: a copy of ours keeps its own GPU buffer.
    scratchMesh_.SetVertices(d.mesh->vertices());
    scratchMesh_.SetColors(d.mesh->colors());
    scratchMesh_.SetUVs(d.mesh->uv());
    scratchMesh_.SetTriangles(d.mesh->triangles());
    const GlMesh* mesh = resources_.MeshFor(scratchMesh_);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glViewport(0, 0, t->width, t->height);
    // The caller's pass number belongs to its own shader; the fallback is drawn with its pass 0.
    SetState(shader->Pass(shader == d.shader ? d.pass : 0));
    // These override what SetState has just set, so they must stay after it. The projection below
    // turns y over, which reverses the winding, and culling would then drop the wrong faces.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    DrawContext ctx;
    // Pixels from the top left, y down.
    ctx.proj = glm::ortho(0.f, float(t->width), float(t->height), 0.f, -1.f, 1.f);
    ctx.material = d.material;
    ctx.shader = shader;
    ctx.mainTexture = d.texture;
    ctx.texelSize = Vec4(1.f / float(t->width), 1.f / float(t->height), float(t->width), float(t->height));
    Apply(*program, ctx);
    glBindVertexArray(mesh->vao);
    glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++stats_.immediateDraws;
    CheckErrors("immediate drawing");
}

// Clears a whole render texture, and does nothing for a null one. It counts on the scissor test
// being off, as DrawCamera and DrawUi leave it.
void GlBackend::Clear(RenderTexture* target, const Color& c) {
    if (!target) return;
    const GlTarget* t = resources_.TargetFor(*target);
    if (!t) return;
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glViewport(0, 0, t->width, t->height);
    glDepthMask(GL_TRUE);
    glClearColor(c.r, c.g, c.b, c.a);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | (t->depth ? GL_DEPTH_BUFFER_BIT : 0));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++stats_.clears;
}

// Copies a render texture, or the window when the target is null, into a new RGBA texture with the
// top row first. The window must be read after drawing and before the swap, since its back buffer
// is undefined afterwards. Returns null when there is no GL target or no area.
std::shared_ptr<Texture> GlBackend::ReadPixels(const RenderTexture* target, Vec2 screenSize) {
    int w = int(screenSize.x), h = int(screenSize.y);
    bool r8 = false;
    if (target) {
        const GlTarget* t = resources_.TargetFor(*target);
        if (!t) return nullptr;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        w = t->width;
        h = t->height;
        r8 = target->format() == RenderTextureFormat::R8;
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    }
    if (w <= 0 || h <= 0) return nullptr;
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    // By default GL pads rows to four bytes: a one-channel picture 5 wide would write 8 bytes a
    // row into a buffer sized for 5.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (r8) {
        std::vector<uint8_t> red(size_t(w) * size_t(h));
        glReadPixels(0, 0, w, h, GL_RED, GL_UNSIGNED_BYTE, red.data());
        for (size_t i = 0; i < red.size(); ++i) {
            // The single channel is spread over red, green and blue, so the picture comes out as
            // opaque grey.
            raw[i * 4] = raw[i * 4 + 1] = raw[i * 4 + 2] = red[i];
            raw[i * 4 + 3] = 255;
        }
    } else {
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows start at the bottom, ours at the top; the screen's alpha means nothing in a picture.
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> out(raw.size());
    // With three rows, output row 0 comes from raw row 2, row 1 from row 1, and row 2 from row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(raw.data() + size_t(h - 1 - y) * row, row, out.data() + size_t(y) * row);
    if (!target)
        for (size_t i = 3; i < out.size(); i += 4)
            out[i] = 255;
    CheckErrors("reading pixels");
    return std::make_shared<Texture>(w, h, std::move(out));
}

}  // namespace

std::unique_ptr<RenderBackend> MakeGlBackend(
    std::string& error, std::function<std::shared_ptr<Texture>(const std::string&)> loadTexture) {
    const int version = epoxy_gl_version();
    // The version is ten times the major number plus the minor, so 3.3 is 33, and 0 means no
    // context. This has to pass before the backend is built, because its constructor calls GL.
    if (version < 33 || epoxy_is_desktop_gl() == 0) {
        error = version == 0 ? "no OpenGL context is current"
                             : "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                                   " is older than 3.3";
        return nullptr;
    }
    return std::make_unique<GlBackend>(std::move(loadTexture));
}

}  // namespace engine
