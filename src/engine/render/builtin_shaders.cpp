// The shaders the engine brings along. The world shader is one source with switches: lit or unlit,
// vertex colours, alpha test, additive fog; every world shader bends with the world-curve globals and
// reads the road's shadow map (keyword "_CURVED_SHADOW") and the tyre-mark map ("_StampStrength" above 0).
//
// What the renderer hands every shader: attributes 0 position, 1 normal, 2 colour, 3 uv; uniforms
// mc_Model, mc_View, mc_Proj, mc_NormalMatrix, mc_CameraPos, mc_LightDir, mc_LightColor, mc_Ambient,
// mc_FogColor, mc_Fog (start, end, on), mc_HasMainTex, mc_InvViewProj, mc_TexelSize; the material's
// _Color, _MainTex and _MainTex_ST (scale xy, offset zw); any other uniform by name from the material,
// else from the globals.
#include <memory>
#include <vector>

#include "engine/render/shader_library.h"

namespace engine {

namespace {

// v_world is taken before the bend, so the shadow and tyre-mark lookups work in flat road
// coordinates, while v_depth is taken after it. With _Global_WorldCurved_X at 0.5, a point 100 m
// ahead has a bend of 1 and moves 14 m sideways; at 200 m the bend is 4 and it moves 56 m. Points
// behind the camera are clamped to 0 and stay put.
const char* kWorldVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 mc_Model;
uniform mat4 mc_View;
uniform mat4 mc_Proj;
uniform mat3 mc_NormalMatrix;
uniform vec3 mc_CameraPos;
uniform vec4 _MainTex_ST;
uniform float _Global_WorldCurved_X;
uniform float _Global_WorldCurved_Y;
uniform float _Global_WorldCurved_Z;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out float v_depth;
void main() {
    vec4 world = mc_Model * vec4(a_position, 1.0);
    v_world = world.xyz;
    // The world bends away with the square of the distance ahead: Y is metres of drop at 100 m,
    // X (sideways) and Z (up and down) are the curve texture's -0.5..0.5 at 14 m per 0.5.
    // BentWorldPoint (world_bend.h) does the same on the CPU for what marks a world object.
    float ahead = max(world.z - mc_CameraPos.z, 0.0) * 0.01;
    float bend = ahead * ahead;
    world.x += _Global_WorldCurved_X * 28.0 * bend;
    world.y += (_Global_WorldCurved_Y + _Global_WorldCurved_Z * 28.0) * bend;
    vec4 view = mc_View * world;
    v_depth = -view.z;
    v_normal = mc_NormalMatrix * a_normal;
    v_color = a_color;
    v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = mc_Proj * view;
}
)";

// The alpha test comes after the vertex colour, so faded vertices can be cut away too. For a
// shadow map 20 wide, x = 5 gives 5 / 20 + 0.5 = 0.75; outside 0..1 the colour is left alone. The
// 1e-4 floors keep unset sizes from dividing by zero. Fog from 50 to 150 is half strength at depth
// 100. Additive materials fade to black instead of the fog colour, because black adds nothing to
// what is behind, while the fog colour would brighten it.
const char* kWorldFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in float v_depth;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Cutoff;
uniform vec3 mc_LightDir;
uniform vec3 mc_LightColor;
uniform vec3 mc_Ambient;
uniform vec4 mc_FogColor;
uniform vec3 mc_Fog;
uniform sampler2D _Global_ShadowMap;
uniform float _Global_ShadowMap_Width;
uniform float _Global_ShadowMap_Height;
uniform float _Global_ShadowMap_Offset;
uniform sampler2D _Global_Stamp_Texture;
uniform float _Global_Stamp_OffsetZ;
uniform vec4 _Global_Stamp_TexelSize;
uniform float _StampStrength;
out vec4 fragColor;
bool Inside(vec2 uv) { return uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0; }
void main() {
    vec4 c = texture(_MainTex, v_uv) * _Color;
#ifdef MC_VERTEX_COLOR
    c *= v_color;
#endif
#ifdef MC_ALPHA_TEST
    if (c.a < _Cutoff) discard;
#endif
#ifdef MC_LIT
    vec3 n = normalize(v_normal);
    c.rgb *= mc_Ambient + mc_LightColor * max(dot(n, -mc_LightDir), 0.0);
#endif
#ifdef _CURVED_SHADOW
    // The baked road shadow covers x across its width around 0 and z from its offset on.
    vec2 suv = vec2(v_world.x / max(_Global_ShadowMap_Width, 1e-4) + 0.5,
                    (v_world.z - _Global_ShadowMap_Offset) / max(_Global_ShadowMap_Height, 1e-4));
    if (Inside(suv)) c.rgb *= texture(_Global_ShadowMap, suv).rgb;
#endif
    if (_StampStrength > 0.0) {
        vec2 st = vec2(v_world.x * _Global_Stamp_TexelSize.x + 0.5,
                       (v_world.z - _Global_Stamp_OffsetZ) * _Global_Stamp_TexelSize.y);
        if (Inside(st)) c.rgb *= 1.0 - clamp(texture(_Global_Stamp_Texture, st).r * _StampStrength, 0.0, 1.0);
    }
    float fog = mc_Fog.z * clamp((v_depth - mc_Fog.x) / max(mc_Fog.y - mc_Fog.x, 1e-4), 0.0, 1.0);
#ifdef MC_ADDITIVE
    c.rgb *= 1.0 - fog;
#else
    c.rgb = mix(c.rgb, mc_FogColor.rgb, fog);
#endif
    fragColor = c;
}
)";

// Needs no vertex buffer: vertices 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one triangle that
// covers the whole screen. With z equal to w it lies on the far plane.
const char* kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 mc_InvViewProj;
uniform vec4 _Color;
uniform vec4 _SkyColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform sampler2D _MainTex;
uniform float mc_HasMainTex;
out vec4 fragColor;
void main() {
    vec4 p = mc_InvViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 d = normalize(p.xyz / p.w);
    vec3 c;
    if (mc_HasMainTex > 0.5) {
        // A panorama: longitude across, latitude up.
        vec2 uv = vec2(atan(d.x, d.z) / 6.2831853 + 0.5, asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5);
        c = texture(_MainTex, uv).rgb;
    } else if (d.y >= 0.0) {
        c = mix(_HorizonColor.rgb, _SkyColor.rgb, pow(d.y, 0.6));
    } else {
        c = mix(_HorizonColor.rgb, _GroundColor.rgb, pow(-d.y, 0.4));
    }
    fragColor = vec4(c * _Color.rgb, 1.0);
}
)";

// Screen-space and pixel-space drawing: the UI, blits and immediate drawing into render textures.
const char* kFlatVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 mc_Proj;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = mc_Proj * vec4(a_position, 1.0);
}
)";

// Texture, vertex colour and material colour are multiplied, so white in any of them changes
// nothing. The UI and the blit share this source and differ in queue and blending.
const char* kFlatFragment = R"(
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * v_color * _Color;
}
)";

// The tyre-mark brush: 0 blends the brush in with premultiplied alpha, 1 clears, 2 copies.
const char* kBrushFragment = R"(
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
#if defined(MC_PASS_BLEND)
    vec4 c = texture(_MainTex, v_uv) * _Color;
    fragColor = vec4(c.rgb * c.a, c.a);
#elif defined(MC_PASS_CLEAR)
    fragColor = vec4(0.0);
#else
    fragColor = texture(_MainTex, v_uv);
#endif
}
)";

// The same single triangle as for the sky, here with texture coordinates. They run from 0 to 2 on
// the triangle, which makes exactly 0 to 1 across the visible part.
const char* kPostVertex = R"(
out vec2 v_uv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Seven samples are spread along the line from the centre, from -0.5 to +0.5 of the spread, with
// the fourth on the pixel itself. Red and blue are shifted in opposite directions and green stays,
// which makes the fringes. _Blur has to stay below 1.25, since smoothstep is undefined once its
// lower edge reaches the upper one. Darkening starts at r = 0.2, and an _Intensity of 4 gives the
// full vignette colour in the corners; 2 gives half.
const char* kVignetteFragment = R"(
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 mc_TexelSize;
uniform float _Intensity;
uniform float _Blur;
uniform float _BlurSpread;
uniform float _ChromaticAberration;
uniform vec4 _VignetteColor;
out vec4 fragColor;
void main() {
    vec2 d = v_uv - 0.5;
    float r = length(d) * 1.4142136;  // 0 in the middle, 1 in the corners
    // Colour fringes and blur grow towards the edges; the blur starts `_Blur` of the way out.
    vec2 fringe = d * r * _ChromaticAberration * mc_TexelSize.xy * 4.0;
    float spread = smoothstep(_Blur * 0.8, 1.0, r) * _BlurSpread * 0.02;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 7; ++i) {
        vec2 o = d * (float(i) / 6.0 - 0.5) * spread;
        sum.r += texture(_MainTex, v_uv - fringe + o).r;
        sum.g += texture(_MainTex, v_uv + o).g;
        sum.b += texture(_MainTex, v_uv + fringe + o).b;
    }
    vec3 c = sum / 7.0;
    float dark = clamp(_Intensity * 0.25, 0.0, 1.0) * smoothstep(0.2, 1.0, r);
    fragColor = vec4(mix(c, _VignetteColor.rgb, dark), 1.0);
}
)";

// Writes one "#define NAME 1" line per switch, to go in front of a shader source. That works
// because the sources carry no #version line, which GLSL wants ahead of everything else. An empty
// list gives an empty string.
std::string Defines(std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names)
        s += std::string("#define ") + n + " 1\n";
    return s;
}

// Builds a one-pass world shader. The switches in defines are fixed for the shader, while
// _CURVED_SHADOW is listed as a keyword and kept out of them. The blend mode and the switches have
// to agree: MC_ADDITIVE changes how fog is applied and only suits additive blending.
std::unique_ptr<ShaderInfo> World(const char* name, int queue, BlendMode blend, bool zWrite, CullMode cull,
                                  std::initializer_list<const char*> defines) {
    auto s = std::make_unique<ShaderInfo>();
    s->name = name;
    s->queue = queue;
    s->keywords = {"_CURVED_SHADOW"};
    ShaderPass p;
    p.blend = blend;
    p.zWrite = zWrite;
    p.cull = cull;
    // Both stages get the same switches, though only the fragment source tests them.
    std::string d = Defines(defines);
    p.vertex = d + kWorldVertex;
    p.fragment = d + kWorldFragment;
    s->passes.push_back(std::move(p));
    // Set for every world shader, but only read by those with MC_ALPHA_TEST.
    s->floatDefaults = {{"_Cutoff", 0.5f}};
    return s;
}

// For drawing where the order of the calls decides what is on top: depth is neither tested nor
// written. Culling is off, so a quad flipped by a negative scale still shows.
std::unique_ptr<ShaderInfo> Flat(const char* name, int queue, BlendMode blend, const char* fragment,
                                 std::initializer_list<const char*> defines = {}) {
    auto s = std::make_unique<ShaderInfo>();
    s->name = name;
    s->queue = queue;
    ShaderPass p;
    p.blend = blend;
    p.zWrite = false;
    p.zTest = false;
    p.cull = CullMode::Off;
    std::string d = Defines(defines);
    p.vertex = d + kFlatVertex;
    p.fragment = d + fragment;
    s->passes.push_back(std::move(p));
    return s;
}

}  // namespace

// Makes a fresh set on each call and hands ownership to the caller. Many entries share one source
// and differ only in switches and render state.
std::vector<std::unique_ptr<ShaderInfo>> BuiltinShaders() {
    using Q = int;
    const Q geo = queue::kGeometry, tr = queue::kTransparent;
    std::vector<std::unique_ptr<ShaderInfo>> out;
    // The same shader as "Lit", under a second name.
    out.push_back(World("Standard", geo, BlendMode::Off, true, CullMode::Back, {"MC_LIT"}));
    out.push_back(World("Lit", geo, BlendMode::Off, true, CullMode::Back, {"MC_LIT"}));
    out.push_back(
        World("Lit/Vertex Color", geo, BlendMode::Off, true, CullMode::Back, {"MC_LIT", "MC_VERTEX_COLOR"}));
    // Cutout pixels are either discarded or solid, so this one writes depth and needs no blending,
    // unlike the transparent shaders.
    out.push_back(
        World("Lit/Cutout", 2450, BlendMode::Off, true, CullMode::Back, {"MC_LIT", "MC_ALPHA_TEST"}));
    // Transparent surfaces do not write depth, or they would hide other transparent ones behind
    // them that are drawn later.
    out.push_back(World("Lit/Transparent", tr, BlendMode::Alpha, false, CullMode::Back, {"MC_LIT"}));
    // Identical to "Unlit/Texture": the source multiplies texture and _Color in both cases.
    out.push_back(World("Unlit/Color", geo, BlendMode::Off, true, CullMode::Back, {}));
    out.push_back(World("Unlit/Texture", geo, BlendMode::Off, true, CullMode::Back, {}));
    out.push_back(
        World("Unlit/Vertex Color", geo, BlendMode::Off, true, CullMode::Back, {"MC_VERTEX_COLOR"}));
    out.push_back(World("Unlit/Cutout", 2450, BlendMode::Off, true, CullMode::Back, {"MC_ALPHA_TEST"}));
    out.push_back(
        World("Unlit/Transparent", tr, BlendMode::Alpha, false, CullMode::Back, {"MC_VERTEX_COLOR"}));
    // Particles and sprites are drawn without culling, so they can be seen from both sides.
    out.push_back(
        World("Particles/Alpha Blended", tr, BlendMode::Alpha, false, CullMode::Off, {"MC_VERTEX_COLOR"}));
    // The additive switch and the additive blend mode go together here, so that distant particles
    // fade out in fog.
    out.push_back(World("Particles/Additive", tr, BlendMode::Additive, false, CullMode::Off,
                        {"MC_VERTEX_COLOR", "MC_ADDITIVE"}));
    out.push_back(World("Sprites/Default", tr, BlendMode::Alpha, false, CullMode::Off, {"MC_VERTEX_COLOR"}));

    // Both names get the same program; mc_HasMainTex picks the panorama or the gradient when
    // drawing.
    for (const char* name : {"Skybox/Gradient", "Skybox/Panoramic"}) {
        auto sky = std::make_unique<ShaderInfo>();
        sky->name = name;
        sky->queue = queue::kBackground;
        ShaderPass p;
        // The sky leaves the depth buffer untouched, so it cannot hide anything drawn after it.
        p.zWrite = false;
        p.cull = CullMode::Off;
        p.vertex = kSkyVertex;
        p.fragment = kSkyFragment;
        sky->passes.push_back(std::move(p));
        // Colours for a material that sets none of its own; they only show in the gradient.
        sky->vectorDefaults = {{"_SkyColor", {0.22f, 0.42f, 0.78f, 1.f}},
                               {"_HorizonColor", {0.78f, 0.86f, 0.94f, 1.f}},
                               {"_GroundColor", {0.36f, 0.34f, 0.31f, 1.f}}};
        out.push_back(std::move(sky));
    }

    out.push_back(Flat("UI/Default", tr, BlendMode::Alpha, kFlatFragment));
    // Without blending the source replaces what is in the target, its alpha included.
    out.push_back(Flat("Hidden/Blit", geo, BlendMode::Off, kFlatFragment));
    auto brush = std::make_unique<ShaderInfo>();
    brush->name = "Custom/Brush";
    // The position in this list is the pass number, so the order has to stay blend, clear, copy,
    // and names below has to follow it. MC_PASS_COVER is not tested in the source; it falls
    // through to the final #else. The first pass needs premultiplied blending because the shader
    // has already multiplied by alpha: a red of 0.8 at alpha 0.5 is written as 0.4.
    const std::pair<const char*, BlendMode> passes[] = {{"MC_PASS_BLEND", BlendMode::Premultiplied},
                                                        {"MC_PASS_CLEAR", BlendMode::Off},
                                                        {"MC_PASS_COVER", BlendMode::Off}};
    const char* names[] = {"BlendPreMultiply", "Clear", "Cover"};
    for (int i = 0; i < 3; ++i) {
        ShaderPass p;
        p.name = names[i];
        p.blend = passes[i].second;
        p.zWrite = false;
        p.zTest = false;
        p.cull = CullMode::Off;
        // Each pass gets just its own switch, so one brush source compiles into three different
        // programs.
        std::string d = Defines({passes[i].first});
        p.vertex = d + kFlatVertex;
        p.fragment = d + kBrushFragment;
        brush->passes.push_back(std::move(p));
    }
    out.push_back(std::move(brush));

    // Set up by hand because it pairs its fragment source with the full-screen triangle instead of
    // the flat vertex shader. Depth is switched off, as the triangle has to cover every pixel
    // whatever the depth buffer holds.
    auto vignette = std::make_unique<ShaderInfo>();
    vignette->name = "Hidden/Vignette";
    ShaderPass vp;
    vp.zWrite = false;
    vp.zTest = false;
    vp.cull = CullMode::Off;
    vp.vertex = kPostVertex;
    vp.fragment = kVignetteFragment;
    vignette->passes.push_back(std::move(vp));
    out.push_back(std::move(vignette));
    return out;
}

}  // namespace engine
