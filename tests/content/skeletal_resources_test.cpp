// The packaged 2D skeletal animations: every one the game instantiates draws a skeleton with the
// animation its layout plays, and the revenge banner has the skin each language's text names.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/content_fixture.h"
#include "data/tables/string_template.h"
#include "engine/anim/skeletal_animation_2d.h"
#include "engine/core/node.h"
#include "engine/engine_components.h"

using namespace contenttest;

namespace {

using SkeletalResources = PackagedContent;

TEST_F(SkeletalResources, EveryAnimationTheGameShowsDrawsWithItsSkins) {
    engine::RegisterEngineComponents(*resources);
    for (const char* path : {"Spine/finger", "Spine/revenge"}) {
        engine::Node* node = resources->Instantiate(path);
        ASSERT_TRUE(node) << path;
        auto* anim = node->GetComponent<engine::SkeletalAnimation2D>();
        ASSERT_TRUE(anim) << path;
        ASSERT_TRUE(anim->skeleton()) << path << " has nothing to draw";
        EXPECT_TRUE(anim->isPlaying()) << path;
        std::vector<engine::SkeletonData2D::Part> parts;
        anim->GetPose(parts);
        EXPECT_FALSE(parts.empty()) << path;
    }
    for (const Language& language : kShippedLanguages) {
        Load(language);
        StringTemplate* row = StringTemplate::Tem("@25001");
        ASSERT_TRUE(row) << language.name;
        auto data = engine::SkeletonData2D::Load(*resources, "Spine/Data/revenge");
        ASSERT_TRUE(data);
        auto skins = data->skinNames();
        EXPECT_NE(std::find(skins.begin(), skins.end(), row->text), skins.end())
            << language.name << ": the revenge banner has no skin '" << row->text << "'";
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

}  // namespace
