// What the UI batch adds over plain quads: shadows and outlines drawn beneath what they copy, particle
// systems drawn in the canvas's order (and not again by the world's cameras), raw images that wrap
// their scrolling uv rect, and rich texts that keep their own colour for untagged words and fade
// without being drawn again.
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "engine/render/ui_batcher.h"
#include "engine/render/ui_render_fixture.h"
#include "engine/resources/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/shadow.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

using namespace engine;

namespace {

class UiPresentation : public rendertest::UiRenderTest {
protected:
    // Differs from plain drawing in passing the render system, whose particle texture the bursts
    // use. No camera is given, as the canvases drawn here are on the screen. The result stays in
    // the fixture's batch, where Corners() and the tests read it until the next call.
    const UiBatch& Batch() {
        ui->UpdateLayout();
        batcher.Build(*ui, nullptr, batch, rs);
        return batch;
    }
    // Lower-left corners of the batch's quads, in drawing order.
    std::vector<Vec2> Corners() const {
        std::vector<Vec2> out;
        // A quad is four vertices in a row with its lower left corner first, so steps of four give
        // one corner for each quad.
        for (size_t i = 0; i < batch.mesh.vertices().size(); i += 4)
            out.emplace_back(batch.mesh.vertices()[i]);
        return out;
    }
};

TEST_F(UiPresentation, ShadowsAndOutlinesDrawBeneathInTheirOrder) {
    Node* n = Place("badge", Rect(10, 20, 100, 40));
    auto* img = n->AddComponent<Image>();
    img->SetColor(Color(1, 1, 1, 0.5f));
    auto* outline = n->AddComponent<Outline>();
    outline->effectColor = Color(0, 0, 1, 1);
    outline->effectDistance = Vec2(2, 3);
    Batch();
    // The image's corner (10, 20) moved by 2 across and 3 up or down: (10 + 2, 20 + 3) is (12,
    // 23), and so on. The image itself comes last, so that it covers its copies.
    const std::vector<Vec2> outlined = {{12, 23}, {12, 17}, {8, 23}, {8, 17}, {10, 20}};
    EXPECT_EQ(Corners(), outlined) << "(+x, +y), (+x, -y), (-x, +y), (-x, -y), then the image";
    EXPECT_EQ(batch.mesh.colors()[0], Color(0, 0, 1, 0.5f)) << "the effect's colour, the graphic's alpha";
    // Four copies of four vertices come first, so the image's own vertices begin at index 16.
    EXPECT_EQ(batch.mesh.colors()[16], Color(1, 1, 1, 0.5f));
    EXPECT_EQ(batch.commands.size(), 1u) << "copies share the graphic's texture and its draw call";

    // A shadow before the outline is outlined too; each effect copies what the ones before it made.
    engine.DestroyImmediate(outline);
    // Effects work in the order of their components, which is why the first outline was removed
    // and a new one is added after the shadow.
    auto* shadow = n->AddComponent<Shadow>();
    shadow->useGraphicAlpha = false;
    outline = n->AddComponent<Outline>();
    outline->effectDistance = Vec2(1, 1);
    Batch();
    // Per outline offset, the shadow's copy then the image's.
    const std::vector<Vec2> both = {{12, 20}, {11, 21}, {12, 18}, {11, 19}, {10, 20},
                                    {9, 21},  {10, 18}, {9, 19},  {11, 19}, {10, 20}};
    EXPECT_EQ(Corners(), both);
    // Eight outline quads come first, so vertex 32 starts the shadow itself. Multiplied by the
    // image's alpha of 0.5 it would be 0.25.
    EXPECT_EQ(batch.mesh.colors()[32], Color(0, 0, 0, 0.5f)) << "the shadow: its own alpha only";
    shadow->SetEnabled(false);
    outline->SetEnabled(false);
    Batch();
    EXPECT_EQ(Corners(), std::vector<Vec2>{Vec2(10, 20)}) << "disabled effects draw nothing";
}

TEST_F(UiPresentation, EffectsComeFromPrefabsAndCopyTexts) {
    content.Write("UI/label.prefab", R"({"name": "label", "components": [{"type": "Canvas"}],
        "children": [{"name": "title", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                "anchoredPosition": [40, 40], "sizeDelta": [300, 60]},
          "components": [{"type": "Text", "text": "Victory", "fontSize": 32, "color": "#FFCC00"},
                         {"type": "Shadow", "effectColor": [0, 0, 0, 0.75], "effectDistance": [4, -4]}]}]})");
    // The prefab brings its own canvas. Switching the fixture's one off leaves the prefab's text
    // as the batch's whole content.
    canvas->SetActive(false);
    ASSERT_TRUE(res->Instantiate("UI/label"));
    Frames(1);
    Batch();
    ASSERT_EQ(batch.mesh.vertices().size(), 8u) << "the text's quad twice";
    // The shadow is drawn first, so vertices 0 to 3 are the copy and 4 to 7 the text. The copy
    // lies 4 to the right and 4 down.
    EXPECT_EQ(batch.mesh.vertices()[0], batch.mesh.vertices()[4] + Vec3(4, -4, 0));
    EXPECT_EQ(batch.mesh.colors()[0], Color(0, 0, 0, 0.75f));
    // CC is 204, and 204 / 255 = 0.8.
    EXPECT_EQ(batch.mesh.colors()[4], Color(1, 0.8f, 0, 1));
    ASSERT_EQ(batch.commands.size(), 1u);
    EXPECT_TRUE(batch.commands[0].texture);
}

TEST_F(UiPresentation, ParticlesUnderACanvasDrawInItsOrderOnUnscaledTime) {
    Node* panel = Place("panel", Rect(100, 100, 300, 300));
    panel->AddComponent<Image>();
    Node* fx = Place("coins", Rect(150, 150, 10, 10), panel);
    auto* ps = fx->AddComponent<ParticleSystem>();
    // With no loop, no steady rate and a single burst of five at time 0, exactly five particles
    // are alive for the two seconds of their lifetime, which makes the counts below certain.
    ps->main.loop = false;
    ps->main.startSpeed = 100.f;
    ps->main.startSize = 20.f;
    ps->main.startLifetime = 2.f;
    ps->main.useUnscaledTime = true;
    ps->emission.rateOverTime = 0.f;
    ps->emission.bursts = {{0.f, 5}};
    Place("later", Rect(100, 100, 50, 50))->AddComponent<Image>();
    MakeCamera(Vec3(250, 250, -100));  // it would see the burst, were the burst the world's
    // With the time scale at 0 scaled time stands still, so a particle time above 0 can only come
    // from the unscaled clock.
    engine.time().SetTimeScale(0.f);
    Frames(2);
    ASSERT_EQ(ps->particleCount(), 5);
    EXPECT_GT(ps->time(), 0.f) << "frozen game, the effect goes on";

    Batch();
    // The panel and the later image are both untextured, but the burst lies between them. Joining
    // them would change what covers what, so three commands are needed.
    ASSERT_EQ(batch.commands.size(), 3u);
    EXPECT_FALSE(batch.commands[0].texture) << "the panel first";
    EXPECT_EQ(batch.commands[1].texture, rs->particleTexture()) << "then the burst, as soft dots";
    EXPECT_EQ(batch.commands[1].indexCount, 5u * 6u);
    EXPECT_FALSE(batch.commands[2].texture) << "the later sibling over it";
    // In screen pixels around the node, at the size given in canvas units.
    const Vec3 a = batch.mesh.vertices()[4], c = batch.mesh.vertices()[6];
    EXPECT_NEAR(c.x - a.x, 20.f, 1e-3f);
    // The node is placed 150 into a panel that starts at 100, hence 250. The ten pixels leave room
    // for the way a particle has gone in two frames.
    EXPECT_LT(glm::length(Vec2((a + c) * 0.5f) - Vec2(250, 250)), 10.f);

    Build();
    ASSERT_EQ(frame.cameras.size(), 1u);
    for (const RenderItem& item : frame.cameras[0].transparent)
        EXPECT_NE(item.source, ps) << "the world's cameras leave it to the UI";
    EXPECT_EQ(frame.ui.commands.size(), 3u) << "the frame's own UI batch has it";
    // With the canvas off the UI doesn't draw the burst, and the camera is still placed where it
    // would see it; the second loop shows that it isn't picked up there instead.
    canvas->GetComponent<Canvas>()->SetEnabled(false);
    Build();
    for (const RenderItem& item : frame.cameras[0].transparent)
        EXPECT_NE(item.source, ps) << "nor while its canvas is off: its sizes are canvas units";
}

TEST_F(UiPresentation, RawImagesThatAskToRepeatWrapTheirScrollingUvRect) {
    auto stripes = std::make_shared<Texture>(2, 1, std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255});
    Node* n = Place("line", Rect(0, 0, 200, 10));
    auto* line = n->AddComponent<RawImage>();
    line->texture = stripes;
    auto* still = Place("still", Rect(0, 20, 10, 10))->AddComponent<RawImage>();
    still->texture = stripes;
    // Both images share one texture, so the wrap mode has to travel with the draw command and
    // can't be a matter of the texture alone.
    line->wrapMode = TextureWrapMode::Repeat;
    // Flowing lines move their uv rect a little every frame and never wrap it back themselves.
    std::vector<float> starts;
    for (int frame = 0; frame < 3; ++frame) {
        // The width of 4 lays the texture four times along the line. The start moves by a quarter
        // of the texture each frame, 1.5, 1.75, 2, and must reach the vertices as it is, not cut
        // back to 0..1.
        line->uvRect = Rect(1.5f + 0.25f * float(frame), 0.f, 4.f, 1.f);
        Batch();
        starts.push_back(batch.mesh.uv()[0].x);
        EXPECT_FLOAT_EQ(batch.mesh.uv()[1].x, starts.back() + 4.f);
    }
    // Quarters are exact in binary floating point, so comparing with plain equality is sound here.
    EXPECT_EQ(starts, (std::vector<float>{1.5f, 1.75f, 2.f}));
    ASSERT_EQ(batch.commands.size(), 2u) << "a wrapping texture draws apart from the clamped one";
    EXPECT_TRUE(batch.commands[0].repeat);
    EXPECT_FALSE(batch.commands[1].repeat) << "clamp stays the default";
    // Read as the renderer samples it: past the edge the stripes come round again.
    EXPECT_EQ(stripes->GetPixelBilinear(1.25f, 0.5f), stripes->GetPixelBilinear(0.25f, 0.5f));
}

TEST_F(UiPresentation, RichTextKeepsItsColourForUntaggedWordsAndFadesWithoutRedrawing) {
    auto* label = Place("label", Rect(20, 100, 400, 60))->AddComponent<Text>();
    label->SetText("<color=#FF0000>red</color> green");
    label->SetFontSize(32);
    label->SetColor(Color(0, 1, 0, 1));
    Batch();
    auto tex = batch.commands.at(0).texture;
    ASSERT_TRUE(tex);
    int red = 0, green = 0, white = 0;
    for (int y = 0; y < tex->height(); ++y)
        for (int x = 0; x < tex->width(); ++x) {
            Color c = tex->GetPixel(x, y);
            // Glyph edges are partly transparent; leaving them out keeps the colour counts to
            // solid ink.
            if (c.a < 0.9f) continue;
            red += c.r > 0.9f && c.g < 0.1f;
            green += c.g > 0.9f && c.r < 0.1f && c.b < 0.1f;
            white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 20) << "the untagged word in the text's own colour";
    // A white pixel would mean that the untagged word was drawn uncoloured, as in plain texts,
    // where the vertex colour does the tinting.
    EXPECT_EQ(white, 0);

    // Only the alpha changes, from 1 to 0.25. The texture must stay the same object, while the
    // quad's vertex colour takes the new alpha.
    label->SetColor(Color(0, 1, 0, 0.25f));
    Batch();
    EXPECT_EQ(batch.commands.at(0).texture, tex) << "a fade is the vertex colour's, not new pixels";
    EXPECT_FLOAT_EQ(batch.mesh.colors()[0].a, 0.25f) << "and it does fade";
}

}  // namespace
