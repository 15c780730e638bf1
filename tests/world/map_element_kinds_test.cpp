// The one table of track element kinds: a row per number, each row's component registered for templates
// under its name and of its kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/prefab/component_registry.h"
#include "engine/resources/resources.h"
#include "world/map_element.h"
#include "world/map_element_kinds.h"
#include "world/world_components.h"

namespace {

// The kinds there are: one more with each new kind, so that a row left out of the table is seen.
constexpr size_t kKindCount = 10;

TEST(MapElementKinds, RowsFollowTheNumbersAndNameTheirKind) {
    const auto kinds = MapElementKinds();
    ASSERT_EQ(kinds.size(), kKindCount);
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(kinds[i].type), i) << kinds[i].name;
        EXPECT_EQ(FindMapElementKind(kinds[i].type), &kinds[i]);
        EXPECT_STREQ(MapElementTypeName(kinds[i].type), kinds[i].name);
        EXPECT_EQ(track::ElementKeys(kinds[i].type).data(), kinds[i].keys.data()) << kinds[i].name;
    }
    EXPECT_EQ(FindMapElementKind(static_cast<MapElementType>(kKindCount)), nullptr);
    EXPECT_STREQ(MapElementTypeName(static_cast<MapElementType>(kKindCount)), "Unknown");
}

TEST(MapElementKinds, EveryRowsComponentIsRegisteredAndOfItsKind) {
    engine::Resources resources(std::vector<std::filesystem::path>{});
    RegisterWorldComponents(resources);
    for (const MapElementKind& kind : MapElementKinds()) {
        const std::string component = kind.ComponentName();
        const engine::ComponentRegistry::Entry* entry = resources.components().Find(component);
        ASSERT_NE(entry, nullptr) << component;
        std::unique_ptr<engine::Component> made = entry->factory();
        auto* element = dynamic_cast<MapElement*>(made.get());
        ASSERT_NE(element, nullptr) << component;
        EXPECT_EQ(element->type(), kind.type) << component;
    }
}

}  // namespace
