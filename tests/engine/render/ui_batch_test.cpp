// The UI as the renderer draws it: fills cut the image by method and origin, canvas groups fade what is
// below them, rect masks become clip rects, sprites map to their part of the atlas, texts come out of
// SDL2_ttf as pixels where the layout put them, and world-space canvases go through the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/render_system.h"
#include "engine/render/ui_batcher.h"
#include "engine/render/ui_render_fixture.h"
#include "engine/resources/material.h"
#include "engine/resources/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

using namespace engine;

namespace {

// Shoelace formula: sums the cross products of neighbouring points and halves the result. The
// modulo joins the last point to the first, and fabs drops the sign, so a fan wound either way
// measures the same. For (0,0), (50,0), (0,50) the sum is 2500 and the area 1250.
float Area(const std::vector<Vec2>& fan) {
    float a = 0.f;
    for (size_t i = 0; i < fan.size(); ++i) {
        const Vec2& p = fan[i];
        const Vec2& q = fan[(i + 1) % fan.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) * 0.5f;
}

// Each row sets up one fill of a 100 x 50 rect and checks it twice. The area shows that the right
// amount is left, and the two probe points show that it is left on the right side, which the area
// alone can't tell: the left and the right half both measure 2500.
TEST(UiFill, FillsCutTheImageByMethodOriginAndAmount) {
    struct Case {
        const char* name;
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float area;            // of a 100 x 50 rect
        // A negative x means there is no such point and skips the check: a full quarter turn
        // leaves nothing uncovered, and an empty fill covers nothing.
        Vec2 inside, outside;  // points that must and must not be covered
    };
    // Areas follow from where the sweep's rays meet the rect. A quarter of a full turn round the
    // centre (50, 25) is one 50 x 25 quadrant, 1250; clockwise from the bottom it is the lower
    // left one. Half of a quarter turn at the lower left corner ends on the 45 degree ray to (50,
    // 50), which leaves the triangle (0, 0), (0, 50), (50, 50), again 1250.
    const Case cases[] = {
        {"left half", FillMethod::Horizontal, 0, true, 0.5f, 2500, {10, 25}, {90, 25}},
        {"right half", FillMethod::Horizontal, 1, true, 0.5f, 2500, {90, 25}, {10, 25}},
        {"bottom fifth", FillMethod::Vertical, 0, true, 0.2f, 1000, {50, 5}, {50, 40}},
        {"top fifth", FillMethod::Vertical, 1, true, 0.2f, 1000, {50, 45}, {50, 5}},
        {"quarter clock from the bottom", FillMethod::Radial360, 0, true, 0.25f, 1250, {20, 10}, {80, 10}},
        {"quarter anticlockwise from the bottom",
         FillMethod::Radial360,
         0,
         false,
         0.25f,
         1250,
         {80, 10},
         {20, 10}},
        {"three quarters clock from the top",
         FillMethod::Radial360,
         2,
         true,
         0.75f,
         3750,
         {80, 40},
         {20, 40}},
        {"half a fan over the bottom edge", FillMethod::Radial180, 0, true, 0.5f, 2500, {10, 40}, {90, 40}},
        {"full quarter turn at a corner", FillMethod::Radial90, 0, true, 1.f, 5000, {95, 45}, {-1, -1}},
        {"half a quarter turn at a corner", FillMethod::Radial90, 0, true, 0.5f, 1250, {5, 45}, {95, 5}},
        {"nothing", FillMethod::Radial360, 0, true, 0.f, 0, {-1, -1}, {50, 25}},
    };
    // Walks the triangles that share the fan's first point and succeeds on the first one that
    // holds the point. Fewer than three points make no triangle, so the answer is false.
    auto contains = [](const std::vector<Vec2>& fan, Vec2 p) {
        for (size_t i = 1; i + 1 < fan.size(); ++i) {
            Vec2 a = fan[0], b = fan[i], c = fan[i + 1];
            float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
            float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
            // The three cross products tell on which side of each edge the point lies. Mixed signs
            // put it outside; testing for a mix instead of one fixed sign lets the same code serve
            // both windings. A zero counts as neither sign, so a point on an edge is inside.
            bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
            if (!(neg && pos)) return true;
        }
        return false;
    };
    Engine e;
    Node* n = e.CreateNode("img");
    auto* img = n->AddComponent<Image>();
    img->type = ImageType::Filled;
    const Rect r(0, 0, 100, 50);
    // One image serves all the cases, so each pass sets method, origin, direction and amount anew
    // and nothing carries over from the row before.
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->SetFillAmount(c.amount);
        std::vector<Vec2> fan = FillPolygon(*img, r);
        // Fewer than three points enclose nothing, so the empty fill may come back as no points or
        // as a stray one or two and still count as area 0.
        float area = fan.size() >= 3 ? Area(fan) : 0.f;
        EXPECT_NEAR(area, c.area, 1.f) << c.name;
        if (c.inside.x >= 0) {
            EXPECT_TRUE(contains(fan, c.inside)) << c.name;
        }
        if (c.outside.x >= 0 && fan.size() >= 3) {
            EXPECT_FALSE(contains(fan, c.outside)) << c.name;
        }
    }
    // The radial method of the last case is still set, so were the type ignored, an amount of 0.1
    // would leave far less than the whole 100 x 50 = 5000.
    img->type = ImageType::Simple;
    img->SetFillAmount(0.1f);
    EXPECT_NEAR(Area(FillPolygon(*img, r)), 5000.f, 1e-3f) << "only filled images are cut";
}

class UiDrawing : public rendertest::UiRenderTest {
protected:
    template <class G>
    G* Add(const std::string& name, Rect at, Node* parent = nullptr) {
        return Place(name, at, parent)->AddComponent<G>();
    }
    // Lays out first, because the batcher takes its quads from the laid-out rects, then rebuilds
    // the fixture's one batch. The returned reference is to that shared batch: the next call
    // overwrites what it shows, so a test that compares before and after must copy what it needs.
    // The camera may be null, as it is until a test makes one.
    const UiBatch& Batch() {
        ui->UpdateLayout();
        batcher.Build(*ui, Camera::Main(engine), batch);
        return batch;
    }
};

// One batch covers several rules at once. Each quad adds four vertices and six indices, so the
// panel owns vertices 0 to 3 and the list starts at 4.
TEST_F(UiDrawing, GroupsFadeMasksClipAndSpritesMapToTheirPartOfTheAtlas) {
    auto sheet = std::make_shared<Texture>(200, 100, std::vector<uint8_t>(200 * 100 * 4, 255));
    auto* panel = Add<Image>("panel", Rect(10, 20, 100, 40));
    panel->SetColor(Color(1, 0, 0, 0.5f));
    panel->node()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    // The pixel rect starts at column 50 and row 0 of a 200 x 100 sheet and is 100 wide and 25
    // high. That gives u from 50/200 = 0.25 to 150/200 = 0.75, and v from 1 - 25/100 = 0.75 up to
    // 1.
    panel->SetSprite(std::make_shared<Sprite>("icon", sheet, IntRect{50, 0, 100, 25}));
    auto* list = Add<RawImage>("list", Rect(200, 200, 100, 100));
    list->node()->AddComponent<RectMask>();
    list->uvRect = Rect(0.5f, 0.f, 0.5f, 1.f);
    Add<Image>("row", Rect(50, 50, 100, 10), list->node());
    // A group alpha of 0 must leave no quad and no command behind, which the count of two commands
    // below relies on.
    Add<Image>("gone", Rect(0, 0, 10, 10))->node()->AddComponent<CanvasGroup>()->SetAlpha(0.f);

    const UiBatch& b = Batch();
    ASSERT_EQ(b.commands.size(), 2u)
        << "the panel, then the list with its row, both clipped by the list's mask";
    const Mesh& m = b.mesh;
    EXPECT_EQ(m.vertices()[0], Vec3(10, 20, 0)) << "screen pixels from the lower left";
    // 0.5 from the colour times 0.5 from the group is 0.25; red, green and blue stay as they were.
    EXPECT_EQ(m.colors()[0], Color(1, 0, 0, 0.25f)) << "the group's alpha times the colour's";
    // The sprite is the top quarter of the sheet's middle half: rows count from the top, uv from the bottom.
    EXPECT_EQ(m.uv()[0], Vec2(0.25f, 0.75f));
    EXPECT_EQ(m.uv()[2], Vec2(0.75f, 1.f));
    EXPECT_EQ(b.commands[0].texture, sheet);
    EXPECT_EQ(m.uv()[4], Vec2(0.5f, 0.f)) << "raw image through its uv rect";
    EXPECT_FALSE(b.commands[0].clipped);
    EXPECT_TRUE(b.commands[1].clipped) << "as the pointer is: the mask's own rect too";
    EXPECT_EQ(b.commands[1].clip, Rect(200, 200, 100, 100));
    // Two quads of six indices: the list and its row have no texture and share one clip rect, so
    // they join in a single command.
    EXPECT_EQ(b.commands[1].indexCount, 12u);
}

// Four neighbouring raw images show the same picture, so the material alone decides where one
// command ends and the next begins.
TEST_F(UiDrawing, ARawImagesOwnMaterialDrawsThroughItsShaderInACommandOfItsOwn) {
    // The file's path under Shaders, without its extension, is the name the material asks for
    // below. It is written before the frame is built, so that the lookup can find it.
    content.Write("Shaders/Test/Blend.shader",
                  R"({"passes": [{"blend": "Alpha", "zTest": false, "zWrite": false, "cull": "Off",
                      "vertex": "void main() { gl_Position = vec4(0.0); }",
                      "fragment": "out vec4 c; void main() { c = vec4(1.0); }"}]})");
    auto picture = std::make_shared<Texture>(4, 4, std::vector<uint8_t>(64, 200));
    auto second = std::make_shared<Texture>(4, 4, std::vector<uint8_t>(64, 40));
    auto blend = std::make_shared<Material>();
    blend->SetShader("Test/Blend");
    blend->SetTexture("_SecondTex", second);
    blend->SetFloat("_SecondTexFade", 0.25f);
    // No shader file is written under this name, so the lookup has to fail. The command must still
    // be there, with its material and a null shader.
    auto unknown = std::make_shared<Material>();
    unknown->SetShader("Test/Nobody");
    RawImage* images[4];
    for (int i = 0; i < 4; ++i) {
        images[i] = Add<RawImage>("raw" + std::to_string(i), Rect(float(i) * 50.f, 0, 40, 40));
        images[i]->texture = picture;
    }
    // Both images hold the same material object and are drawn one after the other, which lets them
    // share a command of 2 x 6 = 12 indices.
    images[1]->material = blend;
    images[2]->material = blend;
    images[3]->material = unknown;

    // As every backend gets it, the null one included.
    ui->UpdateLayout();
    // Goes through the render system and not through Batch(), which hands the batcher no render
    // system; the commands' shaders are part of what is checked here.
    rs->BuildFrame(frame);
    const UiBatch& b = frame.ui;
    ASSERT_EQ(b.commands.size(), 3u) << "plain, the two that share the material, the unknown shader's";
    EXPECT_EQ(b.commands[0].material, nullptr);
    EXPECT_EQ(b.commands[0].shader, nullptr);
    EXPECT_EQ(b.commands[1].material, blend);
    ASSERT_NE(b.commands[1].shader, nullptr);
    EXPECT_EQ(b.commands[1].shader->name, "Test/Blend");
    EXPECT_EQ(b.commands[1].indexCount, 12u);
    EXPECT_EQ(b.commands[1].texture, picture) << "the raw image's texture is the shader's main one";
    // The command carries the main texture, while further textures stay on the material and are
    // read from there.
    EXPECT_EQ(b.commands[1].material->GetTexture("_SecondTex"), second);
    EXPECT_EQ(b.commands[2].material, unknown);
    EXPECT_EQ(b.commands[2].shader, nullptr) << "a shader nobody knows draws with the UI's own";
}

// Punctuation Latin and Chinese share is drawn by the script around it: after Chinese, the ellipsis and the
// middle dot are the CJK face's, centred in a full em each; after Latin the ellipsis sits on the baseline.
TEST_F(UiDrawing, SharedPunctuationIsDrawnInTheFaceOfItsText) {
    struct Case {
        const char* lead;  // the letters before the marks
        const char* marks;
        bool centred;
    };
    const Case cases[] = {
        {"中", "……", true},
        {"中", "··", true},
        {"中文 ", "……", true},  // a space between keeps the Chinese face
        {"ab", "……", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lead) + c.marks);
        // This label holds the letters alone, in the same size and alignment as the full one. Its
        // measured width gives the column where the marks begin in the other label's pixels.
        auto* lead = Add<Text>("lead", Rect(20, 300, 400, 80));
        lead->SetText(c.lead);
        lead->SetFontSize(40);
        lead->alignment = TextAnchor::MiddleLeft;
        auto* label = Add<Text>("label", Rect(20, 100, 400, 80));
        label->SetText(std::string(c.lead) + c.marks);
        label->SetFontSize(40);
        label->alignment = TextAnchor::MiddleLeft;
        Batch();
        const float leadWidth = lead->preferredWidth();
        // At scale 1 a raster column equals one unit of layout width, so x can be compared with
        // leadWidth directly.
        auto tex = batcher.text().Rasterize(*label, 1.f).texture;
        ASSERT_TRUE(tex && tex->isReadable());
        // Rows from the top: the lowest ink of the letters, and the lowest ink right of them (the marks).
        int letterBottom = -1, letterTop = tex->height(), markBottom = -1, markTop = tex->height();
        // The bottoms start at -1 and the tops at the height, so the first inked pixel replaces
        // both. A bottom still at -1 means no ink, and the assertions after the loop stop the test
        // before such values reach the middles.
        for (int y = 0; y < tex->height(); ++y)
            for (int x = 0; x < tex->width(); ++x) {
                if (tex->GetPixel(x, y).a <= 0.5f) continue;
                // The columns within two pixels of the border count for neither side, so an edge
                // that spills over it can't pass for the other part's ink.
                if (float(x) < leadWidth - 2.f) {
                    letterBottom = std::max(letterBottom, y);
                    letterTop = std::min(letterTop, y);
                } else if (float(x) > leadWidth + 2.f) {
                    markBottom = std::max(markBottom, y);
                    markTop = std::min(markTop, y);
                }
            }
        ASSERT_GE(letterBottom, 0);
        ASSERT_GE(markBottom, 0) << "the marks draw";
        // Centred marks have their middle at the Chinese letters' middle, give or take a few rows; baseline
        // ones end near the letters' bottom.
        const float markMiddle = float(markTop + markBottom) / 2.f;
        const float letterMiddle = float(letterTop + letterBottom) / 2.f;
        if (c.centred) {
            EXPECT_NEAR(markMiddle, letterMiddle, 3.f);
            // Two marks at font size 40 add 80 to the width. In the case with a space, the space
            // belongs to the lead and has to be in leadWidth for this to hold.
            EXPECT_NEAR(label->preferredWidth() - leadWidth, 2 * 40.f, 2.f) << "each mark a full em wide";
        } else
            EXPECT_GT(markBottom, letterBottom - 5);
        // Both nodes go at once, so the next case starts without the labels of this one in the
        // layout or the batch.
        engine.DestroyImmediate(label->node());
        engine.DestroyImmediate(lead->node());
    }
}

TEST_F(UiDrawing, TextsArePixelsWhereTheLayoutPutThem) {
    auto* label = Add<Text>("label", Rect(20, 100, 300, 60));
    label->SetText("Clicks: 0");
    label->SetFontSize(32);
    label->alignment = TextAnchor::MiddleLeft;
    label->SetColor(Color(1, 0.85f, 0.3f, 1));
    const UiBatch& b = Batch();
    ASSERT_EQ(b.commands.size(), 1u);
    // Copied as a shared pointer, so the first texture outlives the later rebuilds. As long as it
    // is held no new texture can take its address, and the comparison after the text change means
    // something.
    auto tex = b.commands[0].texture;
    ASSERT_TRUE(tex && tex->isReadable());
    EXPECT_EQ(b.mesh.colors()[0], label->color()) << "white glyphs take the text's colour";
    // Every covered pixel lies within the text's measured width; there are enough of them to be glyphs.
    int covered = 0, minX = tex->width(), maxX = 0;
    for (int y = 0; y < tex->height(); ++y)
        for (int x = 0; x < tex->width(); ++x)
            if (tex->GetPixel(x, y).a > 0.5f) {
                ++covered;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_GT(covered, 150);
    // The ink may be a few pixels narrower than the measured width, which also counts the space
    // beside the outer glyphs.
    EXPECT_NEAR(float(maxX - minX), label->preferredWidth(), 6.f);
    Vec3 lowerLeft = b.mesh.vertices()[0];
    EXPECT_NEAR(lowerLeft.x, 20.f, 2.f) << "starts at the rect's left edge";
    EXPECT_GT(lowerLeft.y, 100.f) << "centred in the rect's height";
    // Compares the addresses of the texture objects: the same label at the same scale must give
    // back the very same one.
    EXPECT_EQ(&*batcher.text().Rasterize(*label, 1.f).texture, &*tex) << "kept while nothing changes";
    label->SetText("Clicks: 1");
    Batch();
    EXPECT_NE(batch.commands[0].texture, tex) << "drawn again after a change";

    label->SetText("<color=#FF0000FF>red</color> plain");
    Batch();
    // The pixels already hold several colours, so the vertex colour must be white. The label's own
    // colour has 0.3 for blue and would tint the tagged words a second time.
    EXPECT_EQ(batch.mesh.colors()[0].r, 1.f);
    EXPECT_EQ(batch.mesh.colors()[0].b, 1.f) << "rich text keeps its colours in the pixels";
    auto t2 = batch.commands[0].texture;
    bool red = false;
    // Both loops stop at the first solid red pixel; one is enough to show that the tag reached the
    // raster.
    for (int y = 0; y < t2->height() && !red; ++y)
        for (int x = 0; x < t2->width() && !red; ++x) {
            Color c = t2->GetPixel(x, y);
            red = c.a > 0.8f && c.r > 0.9f && c.g < 0.2f;
        }
    EXPECT_TRUE(red);
}

// The order matters: the batch is first built with no camera, then with one, and the pointer is
// tried after a whole frame has run.
TEST_F(UiDrawing, WorldCanvasesGoThroughTheMainCamera) {
    canvas->GetComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    canvas->transform().SetPosition(Vec3(0, 0, 10));
    // Anchors are fractions of the parent's size, and with a size of zero they all fall on the
    // origin. The badge's lower left corner is then at the world point (0, 0, 10), which the
    // projection below uses.
    canvas->GetComponent<RectTransform>()->SetSizeDelta(
        Vec2(0.f));  // its children's anchors sit at its origin
    auto* img = Add<Image>("badge", Rect(0, 0, 1, 1));
    EXPECT_TRUE(Batch().commands.empty()) << "no camera, not drawn";
    MakeCamera(Vec3(0, 0, 0));
    const UiBatch& b = Batch();
    ASSERT_EQ(b.commands.size(), 1u);
    Vec3 screen = Camera::Main(engine)->WorldToScreenPoint(Vec3(0, 0, 10));
    EXPECT_NEAR(b.mesh.vertices()[0].x, screen.x, 1e-3f);
    EXPECT_NEAR(b.mesh.vertices()[0].y, screen.y, 1e-3f);

    // The renderer lends the canvas its camera for the pointer too.
    canvas->AddComponent<GraphicRaycaster>();
    // A frame has to run before the raycast, because it is the renderer that gives the canvas the
    // camera the pointer needs.
    Frames(1);
    // The badge is one world unit wide and high from the canvas's origin, so its middle is half a
    // unit along both axes.
    Vec3 middle = Camera::Main(engine)->WorldToScreenPoint(Vec3(0.5f, 0.5f, 10));
    RaycastResult hit = ui->Raycast(Vec2(middle));
    EXPECT_EQ(hit.graphic, img) << "a tap on the badge in the world hits it";
    EXPECT_EQ(ui->Raycast(Vec2(middle) + Vec2(0, 200)).graphic, nullptr);
}

}  // namespace
