// A single line sits in the middle of its box in each script: the ink of a middle-aligned line, as the
// rasterizer draws it, is centred on the box, whichever face's line box is the tallest (the Arabic
// face's is far taller than the Latin one's, and its line drew high in it).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/text_rasterizer.h"
#include "engine/resources/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/ui_fixture.h"

using namespace engine;

namespace {

struct Script {
    const char* name;
    const char* text;
};

void PrintTo(const Script& s, std::ostream* os) {
    *os << s.name;
}

class TextCentring : public uitest::UiTest, public ::testing::WithParamInterface<Script> {
protected:
    // How far below its box's middle the ink of a middle-aligned line of that size is drawn.
    float InkBelowMiddle(const std::string& text, int size) {
        Node* n = canvas->CreateChild("label");
        auto* rt = n->AddComponent<RectTransform>();
        rt->SetSizeDelta(Vec2(600.f, 200.f));
        auto* t = n->AddComponent<Text>();
        t->SetText(text);
        t->SetFontSize(size);
        t->alignment = TextAnchor::MiddleCenter;
        t->horizontalOverflow = HorizontalWrapMode::Overflow;
        ui->UpdateLayout();
        TextRasterizer raster;
        const RasterizedText& drawn = raster.Rasterize(*t, 1.f);
        if (!drawn.texture) {
            ADD_FAILURE() << "nothing drawn for " << text;
            return 0.f;
        }
        const Texture& tex = *drawn.texture;
        int top = -1, bottom = -1;  // raster rows, from the top
        for (int y = 0; y < tex.height(); ++y)
            for (int x = 0; x < tex.width(); ++x)
                if (tex.GetPixel(x, y).a > 0.3f) {
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
        if (top < 0) ADD_FAILURE() << "no ink for " << text;
        // The rect's middle is 0 in its own space, its pivot in the middle.
        return (float(top) + float(bottom) + 1.f) * 0.5f - drawn.box.yMax();
    }
    void SetUp() override {
        UiTest::SetUp();
        canvas = Load("UI/Prefabs/TestPanels");
    }
    Node* canvas = nullptr;
};

// Ideographs fill their line's middle, Latin ink sits a little low in its line (the box holds the
// accents above the capitals): any line's ink is at most a twentieth of its size above its box's middle
// and little more than a fifth below (the Farsi line sat a fifth above).
TEST_P(TextCentring, AMiddleAlignedLinesInkSitsInTheMiddleOfItsBox) {
    ASSERT_NE(canvas, nullptr);
    for (int size : {21, 32, 40}) {
        const float below = InkBelowMiddle(GetParam().text, size);
        EXPECT_GE(below, -0.05f * float(size)) << "size " << size;
        EXPECT_LE(below, 0.22f * float(size)) << "size " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, TextCentring,
                         ::testing::Values(Script{"Latin", "Sign-in"}, Script{"Chinese", "签到"},
                                           Script{"Farsi", "ورود روزانه"}, Script{"FarsiLevel", "مرحلهٔ 3"}),
                         [](const ::testing::TestParamInfo<Script>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
