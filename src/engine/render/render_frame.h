#pragma once
// What one frame draws, as the frame builder leaves it for a backend: per camera the opaque and the
// transparent things in drawing order, then the UI in screen pixels. Built the same way whatever the
// backend, so tests read it headless. Pointers are good for the frame they were built in.
#include <memory>
#include <span>
#include <vector>

#include "engine/core/mathx.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/ui/rect_layout.h"

namespace engine {

class Material;
struct RenderSettings;
class RenderTexture;
class ShaderGlobals;
class Texture;
struct ShaderInfo;
struct ShaderPass;

struct RenderItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    const ShaderInfo* shader = nullptr;
    std::shared_ptr<Texture> mainTexture;  // none: plain white
    Mat4 model{1.f};
    int queue = 2000;
    int sortingOrder = 0;
    float distance = 0.f;  // along the camera's forward
    const Component* source = nullptr;
};

struct VignetteSettings {
    float intensity = 0.f, blur = 0.f, blurSpread = 0.f, chromaticAberration = 0.f;
    Color color = Color::Black();
};

struct CameraPass {
    const Camera* camera = nullptr;
    Mat4 view{1.f};
    Mat4 projection{1.f};
    Vec3 position{0.f};
    Rect pixelRect;
    RenderTexture* target = nullptr;  // none: the screen
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color background;
    std::vector<RenderItem> opaque;
    std::vector<RenderItem> transparent;
    bool vignette = false;
    VignetteSettings vignetteSettings;
};

struct LightData {
    bool present = false;
    Vec3 direction{0.f, -1.f, 0.f};
    Color color = Color::Black();
};

// The UI as triangles in screen pixels (y up), split where the texture or the clip rect changes.
struct UiCommand {
    std::shared_ptr<Texture> texture;  // none: plain white
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool clipped = false;
    Rect clip;  // screen pixels
    // The texture wraps around (a scrolling raw image); UI textures are clamped otherwise.
    bool repeat = false;
    // A raw image's own material and its shader, found when the frame was built; none: "UI/Default".
    std::shared_ptr<Material> material;
    const ShaderInfo* shader = nullptr;
};

struct UiBatch {
    Mesh mesh;
    std::vector<UiCommand> commands;
    void Clear();
};

struct RenderFrame {
    Vec2 screenSize{0.f};
    std::vector<CameraPass> cameras;
    LightData light;
    const RenderSettings* settings = nullptr;
    const ShaderGlobals* globals = nullptr;
    // The skybox's shader, when the settings have a skybox.
    const ShaderInfo* skyboxShader = nullptr;
    std::shared_ptr<Texture> skyboxTexture;
    UiBatch ui;
    size_t drawCount() const;
};

// One immediate draw into a render texture in pixels from its top left (y down).
struct ImmediateDraw {
    RenderTexture* target = nullptr;
    const Mesh* mesh = nullptr;  // triangles in pixels, z 0
    // For a backend that draws nothing no mesh is built: these are the points it would be built from.
    std::span<const Vec2> points, uv;
    const Material* material = nullptr;
    const ShaderInfo* shader = nullptr;
    int pass = 0;
    std::shared_ptr<Texture> texture;
};

}  // namespace engine
