// A track file with a fault is refused whole: the load answers false, one error names the file, the line
// and the entry, and nothing of the file is left under the map root, however far the build had come.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <new>
#include <string>
#include <vector>

#include "support/address_space_limit.h"
#include "world/map_element.h"
#include "world/world_fixture.h"

namespace {

using worldtest::WorldTest;

// Feeds faulty track texts to the map's loader and checks that each is refused with the error its
// row expects. Refusals builds one row per fault, many of them by adding one bad entry to a good
// track, and the first test loads all rows into the same map. Further tests cover a document
// parsed beforehand, a file that does not exist, the memory ceiling itself, and unusual numbers
// that must be accepted. Each test that reads a track holds an AddressSpaceLimit to its end.
struct Refusal {
    const char* name;
    std::string text;
    std::string error;  // what the one error line must hold
};

// Elements that build fine, so each fault comes after part of the level was made.
std::vector<std::string> GoodElements() {
    return {WorldTest::Element("Accelerator/ribbon", "10.0"),
            WorldTest::Element("Treasure/gem", "20.0", R"(, "py": 1.0)"),
            WorldTest::Element("Vehicle/car", "30.0", R"(, "ry": 180)")};
}
std::string WithElement(const std::string& element) {
    std::vector<std::string> elements = GoodElements();
    elements.push_back(element);
    return WorldTest::Track({WorldTest::Segment(-40), WorldTest::Segment(0)}, elements);
}
std::string WithSegment(const std::string& segment) {
    return WorldTest::Track({WorldTest::Segment(-40), segment}, GoodElements());
}

// Each name also becomes the track's path under Tracks/, so it should differ from the others. The
// error is only a part of the logged line, and some rows leave out the line number.
std::vector<Refusal> Refusals() {
    // Needed by the row without pz: Element is given a z value in each call, so that entry is
    // spelled out by hand.
    const std::string T = "Entities/MapElement/";
    // The kind of a number comes from its spelling: 0.0 and 4e1 are reals though their values are
    // whole, and 12 is an integer even where a real is wanted. 99999999999999999999 is past 2^64,
    // about 1.8e19, and is still refused for its kind. 1.0e39 fits a double but not a float, whose
    // largest value is about 3.4e38, while 1e999 is beyond a double too.
    return {
        {"SyntaxError", "{\n\"MapSegments\": [\n{\"path\": 1,,}\n]}", "line 3"},
        {"NotAnObject", "[1, 2]", "not an object"},
        {"NoSegmentsKey", R"({"MapElements": []})", "MapSegments: required, missing"},
        {"EmptySegments", R"({"MapSegments": [], "MapElements": []})", "MapSegments: at least one segment"},
        {"NoElementsKey", R"({"MapSegments": [)" + WorldTest::Segment(0) + "]}",
         "MapElements: required, missing"},
        {"SegmentPosZReal",
         WithSegment(R"({"path": "Entities/Map/Segments/test/straight40", "posZ": 0.0, "length": 40})"),
         "line 4: MapSegments[1].posZ: an integer is required, found 0.0"},
        {"SegmentLengthExponent",
         WithSegment(R"({"path": "Entities/Map/Segments/test/straight40", "posZ": 0, "length": 4e1})"),
         "line 4: MapSegments[1].length: an integer is required, found 4e1"},
        {"SegmentLengthMissing",
         WithSegment(R"({"path": "Entities/Map/Segments/test/straight40", "posZ": 0})"),
         "line 4: MapSegments[1].length: required, missing"},
        {"SegmentLengthZero", WithSegment(WorldTest::Segment(0, 0)),
         "MapSegments[1].length: a length above 0"},
        {"SegmentPathNamesNothing",
         WithSegment(R"({"path": "Entities/Map/Segments/test/nowhere", "posZ": 0, "length": 40})"),
         "line 4: MapSegments[1].path: 'Entities/Map/Segments/test/nowhere' names no template"},
        {"SegmentPathNotText", WithSegment(R"({"path": 7, "posZ": 0, "length": 40})"),
         "MapSegments[1].path: a resource path is required, found 7"},
        {"ElementRealWrittenAsInteger", WithElement(WorldTest::Element("Obstacle/barrel", "12")),
         "line 10: MapElements[3].pz: a real is required, found 12"},
        {"ElementRealPast64Bits", WithElement(WorldTest::Element("Obstacle/barrel", "99999999999999999999")),
         "MapElements[3].pz: a real is required, found 99999999999999999999"},
        {"ElementRealNotFinite", WithElement(WorldTest::Element("Obstacle/barrel", "1e999")),
         "line 10: MapElements[3].pz: a finite number is required, found 1e999"},
        {"NumberPastDoubleThenAStrayBracket", "{\n\"MapSegments\": [\n1e999 }\n], \"MapElements\": []}",
         "line 3: MapSegments[0]: a finite number is required, found 1e999"},
        {"NestedTooDeep",
         "{\"MapSegments\": [" + std::string(100000, '[') + std::string(100000, ']') +
             "], \"MapElements\": []}",
         "nested more than"},
        {"ElementRealPastFloat", WithElement(WorldTest::Element("Obstacle/barrel", "1.0e39")),
         "MapElements[3].pz: a finite real is required, found 1.0e39"},
        {"ElementRealAsText", WithElement(WorldTest::Element("Obstacle/barrel", "\"12.0\"")),
         "MapElements[3].pz: a real is required, found the text \"12.0\""},
        {"ElementAngleReal", WithElement(WorldTest::Element("Walker/walker", "40.0", R"(, "ry": 90.0)")),
         "line 10: MapElements[3].ry: an integer is required, found 90.0"},
        {"WalkerWithoutAngle", WithElement(WorldTest::Element("Walker/walker", "40.0")),
         "MapElements[3].ry: required, missing"},
        {"GemWithoutHeight", WithElement(WorldTest::Element("Treasure/gem", "40.0")),
         "MapElements[3].py: required, missing"},
        {"AirBlockWithoutScale",
         WithElement(WorldTest::Element("AirBlock/block", "40.0", R"(, "sx": 1.0, "sy": 1.0)")),
         "MapElements[3].sz: required, missing"},
        {"AnimatedWithoutRoll",
         WithElement(WorldTest::Element("Animated/blimp", "40.0", R"(, "py": 5.0, "rx": 0, "ry": 0)")),
         "MapElements[3].rz: required, missing"},
        {"ElementWithoutPosition", WithElement(R"({"path": ")" + T + R"(Obstacle/barrel", "px": 0.0})"),
         "MapElements[3].pz: required, missing"},
        {"ElementPathNamesNothing", WithElement(WorldTest::Element("Obstacle/nowhere", "40.0")),
         "line 10: MapElements[3].path: 'Entities/MapElement/Obstacle/nowhere' names no template"},
        {"TemplateWithoutElement",
         WithElement(WorldTest::Element("Treasure/Treasure", "40.0", R"(, "py": 1.0)")),
         "MapElements[3].path: the template 'Entities/MapElement/Treasure/Treasure' carries no track "
         "element"},
        {"FinishWithoutMeshRenderer", WithElement(WorldTest::Element("Terminal/bare", "40.0")),
         "has no mesh renderer"},
        {"GemWithoutCollider", WithElement(WorldTest::Element("Treasure/hollow", "40.0", R"(, "py": 1.0)")),
         "the gem has no collider"},
        {"BlockWithoutCollider",
         WithElement(WorldTest::Element("AirBlock/hollow", "40.0", R"(, "sx": 1.0, "sy": 1.0, "sz": 1.0)")),
         "the blocking volume has no collider"},
        {"DecorationWithoutChild",
         WithElement(
             WorldTest::Element("Animated/empty", "40.0", R"(, "py": 5.0, "rx": 0, "ry": 0, "rz": 0)")),
         "no child to animate"},
        {"ShadowMapWidthInteger",
         WorldTest::Track(
             {WorldTest::Segment(0)}, {},
             R"(, "ShadowMap": {"path": "Maps/shadow", "width": 15, "height": 200.0, "offset": 0.0})"),
         "ShadowMap.width: a real is required, found 15"},
    };
}

TEST_F(WorldTest, AFaultyTrackFileIsRefusedWholeWithOneErrorNamingFileLineAndEntry) {
    const testsupport::AddressSpaceLimit limit;
    for (const Refusal& c : Refusals()) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, because the count below must see this row's error alone.
        log.Clear();
        EXPECT_FALSE(Load(c.text, std::string("Tracks/") + c.name));
        std::vector<std::string> errors = Errors();
        // A second error would mean that the load went on reporting after the fault. The assert
        // also guards errors[0] below, and the test for empty keeps back() off an empty vector.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? std::string("no error") : errors.back());
        EXPECT_NE(errors[0].find(std::string("Tracks/") + c.name), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        // A frame runs before the count, so nodes whose removal takes effect with the frame are
        // not taken for leftovers.
        Frames(1);
        EXPECT_EQ(mapRoot->childCount(), 0u) << "something of the refused file was left";
        EXPECT_TRUE(map->mapElements().empty());
        EXPECT_TRUE(map->mapSegmentBuffer().empty());
        // All rows share one map, so a length kept from a refused file would show here.
        EXPECT_EQ(map->mapLength, 0.f);
        EXPECT_EQ(map->length, GameWorldMap::kNoFinish);
    }
}

TEST_F(WorldTest, ADocumentWithoutItsTextIsRefusedTheSameWayWithoutALine) {
    const testsupport::AddressSpaceLimit limit;
    // Parsing here leaves values without their place in the text, so the loader has no line to
    // name, but it must still name the entry and what it found.
    nlohmann::json document = nlohmann::json::parse(WithElement(WorldTest::Element("Obstacle/barrel", "12")));
    EXPECT_FALSE(map->Serialize(document, false));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("MapElements[3].pz: a real is required, found 12"), std::string::npos)
        << Errors()[0];
    EXPECT_EQ(Errors()[0].find("line"), std::string::npos);
    EXPECT_EQ(mapRoot->childCount(), 0u);
}

TEST_F(WorldTest, AMissingTrackFileIsRefused) {
    const testsupport::AddressSpaceLimit limit;
    EXPECT_FALSE(map->Serialize("Tracks/none", true));
    ASSERT_FALSE(Errors().empty());
    // Only the last error has to name the file; unlike in the table test, the number of errors is
    // left open.
    EXPECT_NE(Errors().back().find("Tracks/none"), std::string::npos);
    EXPECT_EQ(mapRoot->childCount(), 0u);
}

// Under the ceiling these tests read with, a reader that runs away fails at once: an allocation far
// past it is refused, where without it the machine would hand it out and run short later.
TEST(AddressSpaceLimit, RefusesAnAllocationPastItAndLiftsWithTheTest) {
    if (!testsupport::AddressSpaceLimit::kApplies)
        GTEST_SKIP() << "the sanitizers' shadow memory needs terabytes";
    // 1 GiB (2^30 bytes) above the ceiling, so the request alone cannot fit, however little the
    // process already uses.
    const size_t past = testsupport::AddressSpaceLimit::kBytes + (size_t{1} << 30);
    // Stays null when operator new throws, as the assignment is then not reached, and deleting
    // null does nothing. If the allocation succeeds after all, the memory is still released.
    void* volatile taken = nullptr;
    {
        // The inner scope makes the limit's destructor run before getrlimit reads the value back.
        const testsupport::AddressSpaceLimit limit;
        EXPECT_THROW(taken = ::operator new(past), std::bad_alloc);
    }
    ::operator delete(taken);
    rlimit now{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &now), 0);
    // The process may have had a finite limit from the start, so a value above kBytes passes as
    // well as no limit.
    EXPECT_TRUE(now.rlim_cur == RLIM_INFINITY || now.rlim_cur > testsupport::AddressSpaceLimit::kBytes)
        << "the ceiling is lifted again";
}

TEST_F(WorldTest, NumberKindsFollowTheText) {
    const testsupport::AddressSpaceLimit limit;
    // Exponents make reals; integers past 32 bits keep their low 32 bits; unknown keys are ignored.
    ASSERT_TRUE(Load(Track(
        {R"({"path": "Entities/Map/Segments/test/straight40", "posZ": 4294967256, "length": 40, "note": "x"})"},
        {Element("Obstacle/barrel", "1.5e1", R"(, "colour": 3)"),
         Element("Vehicle/car", "20.0", R"(, "ry": 4294967386)")})));
    // The segment ends at posZ + length = -40 + 40 = 0; without the cut to 32 bits the end would
    // lie past four thousand million.
    EXPECT_EQ(map->mapLength, 0.f) << "posZ 2^32 - 40 reads as -40";
    ASSERT_EQ(map->mapElements().size(), 2u);
    EXPECT_FLOAT_EQ(map->mapElements()[0]->transform().localPosition().z, 15.f);
    // 4294967386 is 2^32 + 90, so its low 32 bits are 90.
    EXPECT_EQ(map->mapElements()[1]->ToJson()["ry"], 90);
    // The unknown keys note and colour must not be reported as errors either.
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
