// The packaged curve maps and stamp brushes read the way the race reads them: the bend must change along
// the track and run on smoothly past its end, and a brush must leave the mark map alone outside its marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/resources_manager.h"
#include "engine/core/command_line.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "support/engine_fixture.h"
#include "world/curved_map_controller.h"

using namespace engine;

namespace {

class PackagedWorldArt : public testsupport::EngineTest {
protected:
    RenderSystem* render = nullptr;
    std::vector<std::filesystem::path> roots;

    void SetUp() override {
        engine::ResetProcess();
        roots = Resources::FindContentRoots(CommandLine{}, Resources::SplitRoots(MC_CONTENT_DIR));
        engine.AddSubsystem<Resources>(engine, roots);
        render = &engine.AddSubsystem<RenderSystem>(engine);
    }
    void TearDown() override { engine::ResetProcess(); }

    // "Textures/CurvedMap/<name>" for every packaged curve map.
    std::set<std::string> CurveMaps() const {
        std::set<std::string> names;
        for (const auto& root : roots) {
            const auto folder = root / "Textures/CurvedMap";
            if (!std::filesystem::is_directory(folder)) continue;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (entry.path().extension() == ".png")
                    names.insert("Textures/CurvedMap/" + entry.path().stem().string());
        }
        return names;
    }
};

struct Bend {
    float x, z;
};

}  // namespace

TEST_F(PackagedWorldArt, EveryCurveMapBendsAlongTheTrackAndRunsOnPastItsEnd) {
    const auto names = CurveMaps();
    ASSERT_GE(names.size(), 5u);
    const float mapLength = 1200.f;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Node* camera = engine.CreateNode("camera");
        ASSERT_NE(CurvedMapController::Append(camera, name, mapLength), nullptr);
        auto bendAt = [&](float z) {
            camera->transform().SetPosition(Vec3(0.f, 2.f, z));
            Frames(1);
            return Bend{render->globals().GetFloat("_Global_WorldCurved_X", -9.f),
                        render->globals().GetFloat("_Global_WorldCurved_Z", -9.f)};
        };
        // One read at every texel centre up the map, then the first one a lap later.
        const int rows = 256;
        const float texel = mapLength / float(rows);
        std::vector<Bend> bends;
        for (int i = 0; i <= rows; ++i)
            bends.push_back(bendAt((float(i) + 0.5f) * texel));
        float minX = 1.f, maxX = -1.f, minZ = 1.f, maxZ = -1.f, largestStep = 0.f;
        for (int i = 0; i < rows; ++i) {
            minX = std::min(minX, bends[i].x), maxX = std::max(maxX, bends[i].x);
            minZ = std::min(minZ, bends[i].z), maxZ = std::max(maxZ, bends[i].z);
            if (i > 0)
                largestStep = std::max({largestStep, std::abs(bends[i].x - bends[i - 1].x),
                                        std::abs(bends[i].z - bends[i - 1].z)});
        }
        EXPECT_GT(maxX - minX, 0.03f) << "the sideways bend barely changes along the track";
        EXPECT_GT(maxZ - minZ, 0.03f) << "the vertical bend barely changes along the track";
        EXPECT_LT(std::max({-minX, maxX, -minZ, maxZ}), 0.5f);
        // Over the seam the bend moves no more than between any two rows, and a lap on it repeats.
        const Bend end = bends[rows - 1], next = bends[rows];
        EXPECT_LE(std::abs(next.x - end.x), largestStep + 1.5f / 255.f);
        EXPECT_LE(std::abs(next.z - end.z), largestStep + 1.5f / 255.f);
        EXPECT_NEAR(next.x, bends[0].x, 1e-4f);
        EXPECT_NEAR(next.z, bends[0].z, 1e-4f);
        engine.Destroy(camera);
        Frames(1);
    }
}

TEST_F(PackagedWorldArt, EveryBrushIsTransparentAtItsBorderAndCoversItsMarks) {
    for (const char* name : {"Brush/tyre", "Brush/hoof", "Brush/sled"}) {
        SCOPED_TRACE(name);
        const auto brush = ResourcesManager::Load<Texture>(name);
        ASSERT_TRUE(brush);
        ASSERT_TRUE(brush->isReadable());
        const int w = brush->width(), h = brush->height();
        ASSERT_GE(std::min(w, h), 8);
        float borderAlpha = 0.f, mostAlpha = 0.f;
        int marked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color c = brush->GetPixel(x, y);
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) borderAlpha = std::max(borderAlpha, c.a);
                mostAlpha = std::max(mostAlpha, c.a);
                if (c.a > 0.5f) ++marked;
            }
        // Alpha 0 keeps what the map holds under the quad; the blend pass premultiplies the colour itself.
        EXPECT_EQ(borderAlpha, 0.f) << "the empty border would erase older marks";
        EXPECT_GT(mostAlpha, 0.9f);
        EXPECT_GT(marked, w * h / 20) << "the brush has almost no marks";
        EXPECT_LT(marked, w * h * 3 / 4) << "the brush is a solid block";
        // The stretched middle column of a stroke must carry the mark across.
        float middle = 0.f;
        for (int y = 0; y < h; ++y)
            middle = std::max(middle, brush->GetPixel(w / 2, y).a);
        EXPECT_GT(middle, 0.5f);
    }
}
