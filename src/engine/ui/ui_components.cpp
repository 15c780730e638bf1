/*
 * Ties component names in layout data to the C++ types and to small reader functions that copy
 * fields from a FieldReader into a component. Values held behind a setter are read into a local
 * first and passed on only when Read returns true; plain members are read in place. Fields that
 * graphics or selectable controls have in common go through shared helpers, so those types take
 * the same keys. UiSystem's constructor runs the registration on the component registry of the
 * Resources service, if there is one.
 */
#include "engine/ui/ui_components.h"

#include "engine/prefab/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/outline.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/shadow.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Shared by Text's alignment and GridLayoutGroup's childAlignment, so both accept the same nine
// names. An initializer_list does not own its elements; at namespace scope the array behind it
// lives as long as the program, which it would not for a list local to a function.
const std::initializer_list<std::pair<std::string_view, TextAnchor>> kAnchors = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};

// Reads the fields that Image, RawImage and Text have in common. The colour starts as the current
// one and goes through SetColor only if Read returned true.
void ReadGraphic(Graphic& g, FieldReader& r) {
    Color c = g.color();
    if (r.Read("color", c)) g.SetColor(c);
    r.Read("raycastTarget", g.raycastTarget);
}

// Button, Slider, Scrollbar, Dropdown and InputField call this first, then read their own fields.
void ReadSelectable(Selectable& s, FieldReader& r) {
    r.Read("interactable", s.interactable);
}

}  // namespace

// The name strings are what layout data refers to: changing one here breaks the prefabs that use
// it, while a C++ type can be renamed freely.
void RegisterUiComponents(ComponentRegistry& reg) {
    reg.Register<Canvas>("Canvas", [](Canvas& c, FieldReader& r) {
        r.ReadEnum("renderMode", c.renderMode,
                   {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                    {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                    {"WorldSpace", RenderMode::WorldSpace}});
        r.Read("sortingOrder", c.sortingOrder);
        r.Read("overrideSorting", c.overrideSorting);
        r.Read("planeDistance", c.planeDistance);
        float f = 1.f;
        // For a screen-space root canvas with an enabled CanvasScaler, the layout pass overwrites
        // this value with the scaler's own result.
        if (r.Read("scaleFactor", f)) c.SetScaleFactor(f);
    });
    reg.Register<CanvasScaler>("CanvasScaler", [](CanvasScaler& s, FieldReader& r) {
        r.ReadEnum("uiScaleMode", s.uiScaleMode,
                   {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                    {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
        r.ReadEnum("screenMatchMode", s.screenMatchMode,
                   {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                    {"Expand", ScreenMatchMode::Expand}});
        // A plain member is enough here: UiSystem compares ComputeScaleFactor's result with that
        // of the last pass, so a change that alters the result is noticed without a setter.
        r.Read("scaleFactor", s.scaleFactor);
        r.Read("referenceResolution", s.referenceResolution);
        r.Read("matchWidthOrHeight", s.matchWidthOrHeight);
    });
    // No reader is passed, so layout data can add this component but sets no fields on it. The
    // screenToRay function that world-space hit tests use has to be set from code.
    reg.Register<GraphicRaycaster>("GraphicRaycaster");
    reg.Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, FieldReader& r) {
        float a = g.alpha();
        if (r.Read("alpha", a)) g.SetAlpha(a);
        r.Read("interactable", g.interactable);
        r.Read("blocksRaycasts", g.blocksRaycasts);
        r.Read("ignoreParentGroups", g.ignoreParentGroups);
    });
    reg.Register<RectMask>("RectMask");
    reg.Register<Image>("Image", [](Image& img, FieldReader& r) {
        ReadGraphic(img, r);
        std::string sprite;
        // An empty name is skipped without an error, so no load is tried for a blank sprite.
        if (r.Read("sprite", sprite) && !sprite.empty()) img.LoadSprite(sprite);
        // "type" names the component in a layout entry, so the image type goes by another key.
        r.ReadEnum("imageType", img.type,
                   {{"Simple", ImageType::Simple},
                    {"Sliced", ImageType::Sliced},
                    {"Tiled", ImageType::Tiled},
                    {"Filled", ImageType::Filled}});
        r.ReadEnum("fillMethod", img.fillMethod,
                   {{"Horizontal", FillMethod::Horizontal},
                    {"Vertical", FillMethod::Vertical},
                    {"Radial90", FillMethod::Radial90},
                    {"Radial180", FillMethod::Radial180},
                    {"Radial360", FillMethod::Radial360}});
        r.Read("fillOrigin", img.fillOrigin);
        float amount = img.fillAmount();
        if (r.Read("fillAmount", amount)) img.SetFillAmount(amount);
        r.Read("fillClockwise", img.fillClockwise);
        r.Read("preserveAspect", img.preserveAspect);
        r.Read("fillCenter", img.fillCenter);
    });
    reg.Register<RawImage>("RawImage", [](RawImage& img, FieldReader& r) {
        ReadGraphic(img, r);
        std::string texture;
        if (r.Read("texture", texture) && !texture.empty()) {
            // Without a Resources service no load is tried and the texture stays as it was. The
            // null check that follows reports the name whenever no texture results, whether the
            // service or the texture was missing.
            if (Resources* res = Resources::Of(img.engine())) img.texture = res->Load<Texture>(texture);
            if (!img.texture) r.Error("texture", "names no texture '" + texture + "'; left empty");
        }
        Vec4 uv;
        // The four numbers are x, y, width and height, not two corners: [0.5, 0, 0.5, 1] starts at
        // x 0.5 and reaches x 1.
        if (r.Read("uvRect", uv)) img.uvRect = Rect(uv.x, uv.y, uv.z, uv.w);
        r.ReadEnum("wrapMode", img.wrapMode,
                   {{"Clamp", TextureWrapMode::Clamp}, {"Repeat", TextureWrapMode::Repeat}});
    });
    // Written against Shadow and used for Outline too, which converts to Shadow&. The Outline
    // reader wraps it to take an Outline and holds its own copy, so it does not depend on this
    // local after the function returns.
    auto readEffect = [](Shadow& s, FieldReader& r) {
        r.Read("effectColor", s.effectColor);
        r.Read("effectDistance", s.effectDistance);
        r.Read("useGraphicAlpha", s.useGraphicAlpha);
    };
    reg.Register<Shadow>("Shadow", readEffect);
    reg.Register<Outline>("Outline", [readEffect](Outline& o, FieldReader& r) { readEffect(o, r); });
    reg.Register<Text>("Text", [](Text& t, FieldReader& r) {
        ReadGraphic(t, r);
        std::string text;
        if (r.Read("text", text)) t.SetText(text);
        r.Read("font", t.font);
        int size = t.fontSize();
        if (r.Read("fontSize", size)) t.SetFontSize(size);
        r.ReadEnum("fontStyle", t.fontStyle, {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}});
        r.ReadEnum("alignment", t.alignment, kAnchors);
        r.ReadEnum("horizontalOverflow", t.horizontalOverflow,
                   {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
        r.ReadEnum("verticalOverflow", t.verticalOverflow,
                   {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
        r.Read("richText", t.richText);
        r.Read("lineSpacing", t.lineSpacing);
    });
    reg.Register<GridLayoutGroup>("GridLayoutGroup", [](GridLayoutGroup& g, FieldReader& r) {
        std::vector<float> pad;
        if (r.Read("padding", pad)) {
            // The numbers are taken by position: [10, 20, 5, 8] gives left 10, right 20, top 5,
            // bottom 8. With any other count, such as a single number meant for all sides, the
            // padding is not touched and an error is reported.
            if (pad.size() == 4)
                g.padding = Padding{pad[0], pad[1], pad[2], pad[3]};
            else
                r.Error("padding", "should be [left, right, top, bottom]; default kept");
        }
        r.Read("cellSize", g.cellSize);
        r.Read("spacing", g.spacing);
        using G = GridLayoutGroup;
        r.ReadEnum("startCorner", g.startCorner,
                   {{"UpperLeft", G::Corner::UpperLeft},
                    {"UpperRight", G::Corner::UpperRight},
                    {"LowerLeft", G::Corner::LowerLeft},
                    {"LowerRight", G::Corner::LowerRight}});
        r.ReadEnum("startAxis", g.startAxis,
                   {{"Horizontal", G::Axis::Horizontal}, {"Vertical", G::Axis::Vertical}});
        r.ReadEnum("childAlignment", g.childAlignment, kAnchors);
        r.ReadEnum("constraint", g.constraint,
                   {{"Flexible", G::Constraint::Flexible},
                    {"FixedColumnCount", G::Constraint::FixedColumnCount},
                    {"FixedRowCount", G::Constraint::FixedRowCount}});
        r.Read("constraintCount", g.constraintCount);
    });
    reg.Register<ScrollRect>("ScrollRect", [](ScrollRect& s, FieldReader& r) {
        // Only the paths are stored; no node is looked up while reading.
        r.Read("content", s.contentPath);
        r.Read("viewport", s.viewportPath);
        r.Read("horizontal", s.horizontal);
        r.Read("vertical", s.vertical);
        r.ReadEnum("movementType", s.movementType,
                   {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                    {"Elastic", ScrollRect::MovementType::Elastic},
                    {"Clamped", ScrollRect::MovementType::Clamped}});
        r.Read("elasticity", s.elasticity);
        r.Read("inertia", s.inertia);
        r.Read("decelerationRate", s.decelerationRate);
    });
    reg.Register<Button>("Button", [](Button& b, FieldReader& r) { ReadSelectable(b, r); });
    reg.Register<Slider>("Slider", [](Slider& s, FieldReader& r) {
        ReadSelectable(s, r);
        // The range and wholeNumbers are read before the value, so SetValueWithoutNotify runs with
        // this slider's settings in place rather than the defaults. Keep that order when adding
        // fields.
        r.Read("minValue", s.minValue);
        r.Read("maxValue", s.maxValue);
        r.Read("wholeNumbers", s.wholeNumbers);
        r.ReadEnum("direction", s.direction,
                   {{"LeftToRight", Slider::Direction::LeftToRight},
                    {"RightToLeft", Slider::Direction::RightToLeft},
                    {"BottomToTop", Slider::Direction::BottomToTop},
                    {"TopToBottom", Slider::Direction::TopToBottom}});
        float v = s.value();
        if (r.Read("value", v)) s.SetValueWithoutNotify(v);
        r.Read("fillRect", s.fillRectPath);
        r.Read("handleRect", s.handleRectPath);
    });
    reg.Register<Scrollbar>("Scrollbar", [](Scrollbar& s, FieldReader& r) {
        ReadSelectable(s, r);
        r.ReadEnum("direction", s.direction,
                   {{"LeftToRight", Scrollbar::Direction::LeftToRight},
                    {"RightToLeft", Scrollbar::Direction::RightToLeft},
                    {"BottomToTop", Scrollbar::Direction::BottomToTop},
                    {"TopToBottom", Scrollbar::Direction::TopToBottom}});
        float size = s.size();
        if (r.Read("size", size)) s.SetSize(size);
        float v = s.value();
        if (r.Read("value", v)) s.SetValueWithoutNotify(v);
        r.Read("handleRect", s.handleRectPath);
    });
    reg.Register<Dropdown>("Dropdown", [](Dropdown& d, FieldReader& r) {
        ReadSelectable(d, r);
        // The options come first, so the value is set when the list it refers to is already there.
        r.Read("options", d.options);
        int v = d.value();
        if (r.Read("value", v)) d.SetValueWithoutNotify(v);
        r.Read("captionText", d.captionTextPath);
    });
    reg.Register<InputField>("InputField", [](InputField& f, FieldReader& r) {
        ReadSelectable(f, r);
        int limit = f.characterLimit;
        if (r.Read("characterLimit", limit)) {
            // A negative limit is reported and stored as 0, which the message calls no limit: -5
            // becomes 0, while 12 stays 12. The limit is set before the text below, so the text
            // arrives with it in place.
            if (limit < 0) r.Error("characterLimit", "is below 0; no limit");
            f.characterLimit = limit < 0 ? 0 : limit;
        }
        std::string text;
        if (r.Read("text", text)) f.SetTextWithoutNotify(text);
        r.Read("textComponent", f.textComponentPath);
        r.Read("placeholder", f.placeholderPath);
    });
}

}  // namespace engine
