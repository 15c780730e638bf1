// The item tag strip on its packaged layout: the weapon tags by kind and targets, the vehicle's ability
// with its length written plainly ("5", "1.5"), its icon and the colour it borrows, and nothing left of
// an item shown before.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "garage/garage_fixture.h"
#include "garage/shop_tag_box.h"
#include "ui/widget_atlas.h"

using namespace garagetest;

namespace {

// Gives weapons and vehicles in turn to a single tag strip and reads back its active nodes, text,
// sprite and colour. The strip is kept for the whole table, so a tag left on by one row fails the
// next, and the row order matters. No frame is stepped between setting an item and checking it, so
// the strip has to be up to date when SetShopData returns.
class TagBoxTest : public GarageTest {
protected:
    ShopTagBox* box = nullptr;
    void SetUp() override {
        GarageTest::SetUp();
        box = ShopTagBox::Create(canvas);
        ASSERT_NE(box, nullptr);
    }
    // Gives false for a missing node too; each of the four tags is expected to be shown in some
    // row, which catches a wrong name.
    bool Shown(const char* name) {
        engine::Node* n = ZPUtils::FindSceneNodeByNameInAllChildren(box->node(), name);
        return n && n->activeInHierarchy();
    }
};

TEST_F(TagBoxTest, EachItemShowsTheTagsOfItsKind) {
    struct Case {
        const char* name;
        std::function<ShopData*()> item;
        bool weaponTag, remote, multiple, capacity;
        const char* text;  // the ability's line, when shown
        const char* icon;
        const char* colourOf;  // the weapon tag whose colour the ability tag wears
    };
    const Case cases[] = {
        {"a gun that hits several targets",
         [&] {
             // Set on the template just before the row runs. The later row for 1004 then checks
             // that the tag goes away again.
             Weapon("1002")->template_->attackMultipleTargets = true;
             return Weapon("1002");
         },
         true, true, true, false, "", "", ""},
        {"a stick that hits one", [&] { return Weapon("1001"); }, true, false, false, false, "", "", ""},
        {"a gun after the gun that hit several: only its own tags", [&] { return Weapon("1004"); }, true,
         true, false, false, "", "", ""},
        {"a vehicle without an ability", [&] { return Motor("1001"); }, false, false, false, false, "", "",
         ""},
        {"invincibility for 5 s", [&] { return Motor("1006"); }, false, false, false, true,
         "Starts with 5s of invincibility", "capacity_fever", "multipleTag"},
        {"a boost of 1.5 s",
         [&] {
             // A fraction has to keep its decimal, giving 1.5s, while the whole number in the row
             // above reads 5s and not 5.0s.
             Motor("1002")->template_->capacityDuration = 1.5f;
             return Motor("1002");
         },
         false, false, false, true, "Starts with a 1.5s boost", "capacity_acc", "remoteTag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetShopData(c.item());
        EXPECT_EQ(Shown("weaponTag"), c.weaponTag);
        EXPECT_EQ(Shown("remoteTag"), c.remote);
        EXPECT_EQ(Shown("multipleTag"), c.multiple);
        EXPECT_EQ(Shown("capacityTag"), c.capacity);
        // Rows without an ability leave the text, icon and colour fields empty, so there is
        // nothing further to compare.
        if (!c.capacity) continue;
        EXPECT_EQ(box->cccapacityDes_Text->text(), c.text);
        EXPECT_EQ(box->cccapacityIcon_Image->sprite(), WidgetAtlas::GetSprite(c.icon));
        // The comparison above would also hold if the atlas lookup and the image both gave null.
        EXPECT_NE(box->cccapacityIcon_Image->sprite(), nullptr);
        // The colour comes from a weapon tag that stays hidden for a vehicle, so the lookup has to
        // find inactive nodes as well.
        auto* from = ZPUtils::FindComponent<engine::Image>(box->node(), c.colourOf);
        ASSERT_NE(from, nullptr);
        EXPECT_EQ(box->cccapacityTag_Image->color(), from->color());
    }
    // Without this, the colour checks would pass even if the abilities borrowed from the wrong
    // tags, as long as both tags looked alike.
    EXPECT_NE(ZPUtils::FindComponent<engine::Image>(box->node(), "remoteTag")->color(),
              ZPUtils::FindComponent<engine::Image>(box->node(), "multipleTag")->color())
        << "the two abilities wear different colours";
}

}  // namespace
