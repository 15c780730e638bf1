// glTF models: the named node tree with poses and meshes, a textured material, clips that turn a named
// node, a prefab dressed by a model, and a table of broken files that are each refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/engine_components.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/material.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "support/engine_fixture.h"
#include "support/gltf_builder.h"
#include "support/temp_content.h"

using namespace engine;
using testsupport::GltfBuilder;

namespace {

// This is both the sine and the cosine of 45 degrees, so the quaternion (kHalf, 0, 0, kHalf),
// written x, y, z, w, is a 90 degree turn about x.
const float kHalf = std::sqrt(0.5f);

// A rig: "rig" holding "body" (a textured quad) and "wheel" with its "spoke"; the clip "spin" turns the
// wheel a quarter round about x over one second, "hop" steps the body up at 0.5 s.
GltfBuilder Rig() {
    // The order of the calls below matters. Accessors, buffer views and nodes are numbered as they
    // are added, and the table of broken files edits them by those numbers: 0 positions, 1
    // normals, 2 uv, 3 colours, 4 indices. Put new data after the existing calls, or those rows
    // will damage something else.
    GltfBuilder b;
    // Four corners of three floats take 48 bytes, so an accessor count raised to 5 asks for 60 and
    // runs off its view.
    int pos = b.Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3");
    int nrm = b.Floats({0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}, "VEC3");
    int uv = b.Floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2");
    // The last corner is the only one with an alpha other than 1, which lets a test see that the
    // fourth component of the right vertex survived loading.
    int col = b.Floats({1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0.5f}, "VEC4");
    // Two triangles share the diagonal from corner 0 to corner 2. The winding is the one glTF
    // expects, and the loaded mesh should hold them reversed.
    int idx = b.Indices({0, 1, 2, 0, 2, 3});
    b.doc["meshes"] = {
        {{"name", "quad"},
         {"primitives",
          {{{"attributes", {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv}, {"COLOR_0", col}}},
            {"indices", idx},
            {"material", 0}}}}}};
    b.doc["materials"] = {
        {{"name", "skin"},
         {"pbrMetallicRoughness",
          {{"baseColorFactor", {1.0, 0.5, 0.25, 1.0}}, {"baseColorTexture", {{"index", 0}}}}}}};
    b.doc["textures"] = {{{"source", 0}}};
    // The uri is relative to the model's own folder, so it finds the image that SetUp writes as
    // Models/rig_skin.png.
    b.doc["images"] = {{{"uri", "rig_skin.png"}}};
    // Nodes get the numbers 0 rig, 1 body, 2 wheel, 3 spoke. Children are named by number before
    // they are added, so this order must agree with the child lists here and with the clip targets
    // below.
    b.Node({{"name", "rig"}, {"children", {1, 2}}});
    b.Node({{"name", "body"}, {"mesh", 0}, {"translation", {0.0, 1.0, 0.0}}});
    b.Node({{"name", "wheel"}, {"translation", {0.0, 0.3, 0.8}}, {"children", {3}}});
    b.Node({{"name", "spoke"}, {"scale", {2.0, 2.0, 2.0}}});
    b.doc["scenes"] = {{{"nodes", {0}}}};
    b.doc["scene"] = 0;
    int t = b.Floats({0, 1}, "SCALAR");
    // Two keys of four floats, x, y, z, w: no turn at 0 s, then a quarter turn about x at 1 s.
    int q = b.Floats({0, 0, 0, 1, kHalf, 0, 0, kHalf}, "VEC4");
    int ht = b.Floats({0, 0.5f}, "SCALAR");
    // The first key equals the body's resting translation, (0, 1, 0), and the second raises y to
    // 2.
    int hv = b.Floats({0, 1, 0, 0, 2, 0}, "VEC3");
    b.doc["animations"] = {
        {{"name", "spin"},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}},
         {"samplers", {{{"input", t}, {"output", q}, {"interpolation", "LINEAR"}}}}},
        {{"name", "hop"},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}}}},
         {"samplers", {{{"input", ht}, {"output", hv}, {"interpolation", "STEP"}}}}}};
    return b;
}

class Models : public testsupport::EngineTest {
protected:
    testsupport::TempContent content;
    // Points at the subsystem that the engine was given in SetUp; it is null until then, and the
    // fixture does not delete it.
    Resources* res = nullptr;

    void SetUp() override {
        res = &engine.AddSubsystem<Resources>(engine, std::vector<std::filesystem::path>{content.root()});
        RegisterEngineComponents(*res);
        // Pixels are packed as red, green, blue, alpha from the high byte down: the left column is
        // opaque red, the right one opaque green. Both rows are alike, so a test that reads a
        // pixel does not depend on which row comes first.
        content.WriteImage("Models/rig_skin.png", 2, 2,
                           [](int x, int) { return x ? 0x00FF00FFu : 0xFF0000FFu; });
    }
};

TEST_F(Models, NamedHierarchyKeepsPosesAndMeshes) {
    // The same rig goes through both containers, JSON text and binary, and has to come out
    // identical.
    for (const char* ext : {".gltf", ".glb"}) {
        GltfBuilder b = Rig();
        content.Write(std::string("Models/rig") + ext, std::string(ext) == ".gltf" ? b.Gltf() : b.Glb());
        // Both passes use one asset path, so the model from the first pass has to be dropped or
        // the second load could return it without reading the new file.
        res->UnloadAsset(AssetKind::Model, "Models/rig");
        // The path is loaded without an extension. With the .gltf gone, only the .glb can answer
        // to it.
        if (std::string(ext) == ".glb") std::filesystem::remove(content.root() / "Models/rig.gltf");
        auto model = res->Load<Model>("Models/rig");
        ASSERT_TRUE(model) << ext;
        ASSERT_EQ(model->nodes().size(), 4u);
        const auto& n = model->nodes();
        EXPECT_EQ(n[0].name, "rig");
        // Parents are indices into the node list, so they are compared with what FindNode returns.
        EXPECT_EQ(n[model->FindNode("spoke")].parent, model->FindNode("wheel")) << ext;
        EXPECT_EQ(n[model->FindNode("wheel")].parent, 0);
        EXPECT_EQ(n[model->FindNode("wheel")].position, Vec3(0, 0.3f, 0.8f));
        EXPECT_EQ(n[model->FindNode("spoke")].scale, Vec3(2.f));
        const auto& body = n[model->FindNode("body")];
        ASSERT_EQ(body.parts.size(), 1u);
        const Mesh& mesh = *body.parts[0].mesh;
        EXPECT_EQ(mesh.vertices().size(), 4u);
        // Mirrored into our left-handed world: x turns round, and so does every triangle.
        EXPECT_EQ(mesh.vertices()[1], Vec3(-1, 0, 0));
        EXPECT_EQ(mesh.triangles(), (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));
        // The mirror changes only the sign of x, so a normal along z stays as it was.
        EXPECT_EQ(mesh.normals()[2], Vec3(0, 0, -1));
        // glTF's v runs down the image; ours runs up.
        EXPECT_EQ(mesh.uv()[0], Vec2(0, 0));
        // The file gives this corner uv (1, 0), and v becomes 1 - 0 = 1.
        EXPECT_EQ(mesh.uv()[2], Vec2(1, 1));
        EXPECT_FLOAT_EQ(mesh.colors()[3].a, 0.5f);
    }
}

TEST_F(Models, TexturedMaterialUsesTheBuiltInShaders) {
    content.Write("Models/rig.gltf", Rig().Gltf());
    auto model = res->Load<Model>("Models/rig");
    ASSERT_TRUE(model);
    const Material& m = *model->nodes()[model->FindNode("body")].parts[0].material;
    EXPECT_EQ(m.shader(), "Lit/Vertex Color");
    // This is the second number of the file's baseColorFactor, (1.0, 0.5, 0.25, 1.0).
    EXPECT_FLOAT_EQ(m.color().g, 0.5f);
    auto texture = m.GetTexture("_MainTex");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_FLOAT_EQ(texture->GetPixel(1, 0).g, 1.f);

    struct Case {
        const char* alphaMode;
        bool unlit;
        const char* shader;
    };
    // The three alpha modes are crossed with lit and unlit, so each of the six pairs names its own
    // shader.
    const Case cases[] = {
        {"OPAQUE", false, "Lit/Vertex Color"}, {"MASK", false, "Lit/Cutout"},
        {"BLEND", false, "Lit/Transparent"},   {"OPAQUE", true, "Unlit/Vertex Color"},
        {"MASK", true, "Unlit/Cutout"},        {"BLEND", true, "Unlit/Transparent"},
    };
    for (const Case& c : cases) {
        GltfBuilder b = Rig();
        b.doc["materials"][0]["alphaMode"] = c.alphaMode;
        // The cutoff is set for each mode but read back only for MASK. It differs from glTF's
        // default of 0.5, so a loader that ignored the field would fail the check.
        b.doc["materials"][0]["alphaCutoff"] = 0.25;
        if (c.unlit)
            b.doc["materials"][0]["extensions"] = {{"KHR_materials_unlit", nlohmann::json::object()}};
        content.Write("Models/rig.gltf", b.Gltf());
        // The file was rewritten under the same path, so the model loaded before must go first for
        // this case's material to be read.
        res->UnloadAsset(AssetKind::Model, "Models/rig");
        auto loaded = res->Load<Model>("Models/rig");
        ASSERT_TRUE(loaded) << c.alphaMode;
        const Material& mat = *loaded->nodes()[loaded->FindNode("body")].parts[0].material;
        EXPECT_EQ(mat.shader(), c.shader) << c.alphaMode << " unlit " << c.unlit;
        if (std::string(c.alphaMode) == "MASK") {
            EXPECT_FLOAT_EQ(mat.GetFloat("_Cutoff"), 0.25f);
        }
    }
}

TEST_F(Models, ClipsTurnAndStepTheirNamedNodes) {
    content.Write("Models/rig.gltf", Rig().Gltf());
    auto model = res->Load<Model>("Models/rig");
    ASSERT_TRUE(model);
    const AnimationClip* spin = model->FindClip("spin");
    ASSERT_TRUE(spin);
    // The length comes out equal to the time of the last key.
    EXPECT_FLOAT_EQ(spin->length, 1.f);
    ASSERT_EQ(spin->curves.size(), 1u);
    EXPECT_EQ(spin->curves[0].node, "wheel");
    ClipPose pose;
    AnimationClip::Apply(spin->curves[0], 0.5f, pose);
    // Half way between 0 and 90 degrees a spherical blend gives 45. Mirroring x leaves a turn
    // about x with the same sign, so the axis checked next is still +x.
    EXPECT_NEAR(glm::degrees(glm::angle(pose.rotation)), 45.f, 0.01f);
    EXPECT_NEAR(glm::axis(pose.rotation).x, 1.f, 1e-4f);
    AnimationClip::Apply(spin->curves[0], 3.f, pose);  // holds after the last key
    EXPECT_NEAR(glm::degrees(glm::angle(pose.rotation)), 90.f, 0.01f);
    // Comparisons with NaN are false, so a plain clamp or key search could let it through. The
    // expected answer is the first key, which is no turn at all; the axis is not checked because a
    // zero turn has no meaningful one.
    AnimationClip::Apply(spin->curves[0], std::numeric_limits<float>::quiet_NaN(), pose);
    EXPECT_NEAR(glm::degrees(glm::angle(pose.rotation)), 0.f, 0.01f) << "no time reads the first key";

    const AnimationClip* hop = model->FindClip("hop");
    ASSERT_TRUE(hop);
    // A step key holds its value until the next key's time and changes exactly on it: 0.49 s still
    // reads 1, 0.5 s already reads 2, and 2 s keeps the last value.
    for (auto [time, y] : {std::pair{0.f, 1.f}, {0.49f, 1.f}, {0.5f, 2.f}, {2.f, 2.f}}) {
        AnimationClip::Apply(hop->curves[0], time, pose);
        EXPECT_FLOAT_EQ(pose.position.y, y) << "step key at " << time;
    }
}

TEST_F(Models, PrefabEntryNamingAModelKeepsItsCollidersAndLayers) {
    content.Write("Models/rig.gltf", Rig().Gltf());
    // The entry sets layer 11 at the root and names the model, then repeats part of the model's
    // tree, rig and body, to add a collider and a layer of its own. "extra" has no counterpart in
    // the model.
    content.Write("Entities/rig.prefab", R"({"layer": 11, "model": "Models/rig", "children": [
        {"name": "rig", "children": [{"name": "body", "layer": 12, "components": [{"type": "BoxCollider"}]}]},
        {"name": "extra"}]})");
    Node* root = res->Instantiate("Entities/rig");
    ASSERT_TRUE(root);
    Node* rig = root->Find("rig");
    ASSERT_TRUE(rig);
    // The two children are the merged "rig" and "extra"; a failed merge would leave a second "rig"
    // and a count of 3.
    EXPECT_EQ(root->childCount(), 2u) << "the entry's own \"rig\" merges with the model's";
    Node* body = root->Find("rig/body");
    ASSERT_TRUE(body);
    EXPECT_EQ(rig->childCount(), 2u);
    // The collider comes from the prefab and the renderer from the model, so finding both on one
    // node shows that the two sources were joined.
    EXPECT_TRUE(body->GetComponent<BoxCollider>());
    EXPECT_TRUE(body->GetComponent<MeshRenderer>());
    EXPECT_EQ(body->layer(), 12);
    EXPECT_EQ(root->Find("rig/wheel/spoke")->layer(), 11) << "model nodes take their parent's layer";
    EXPECT_EQ(body->transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_TRUE(root->Find("extra"));

    LogCapture log;
    content.Write("Entities/bad.prefab", R"({"model": "Models/none"})");
    // Unlike a model load, a prefab whose model cannot be read still gives a node, and the fault
    // is only logged.
    EXPECT_TRUE(res->Instantiate("Entities/bad"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "model 'Models/none' could not be read"));
}

// One row of the table: a change that spoils a sound rig and a piece of the message that its
// refusal should log.
struct Broken {
    const char* name;
    // Runs on a freshly built Rig before it is turned into bytes, so rows cannot affect one
    // another.
    std::function<void(GltfBuilder&)> edit;
    const char* says;
    // Rows that leave this out are written as .gltf text.
    bool glb = false;
};

// Each row breaks one thing, so the logged text can be tied to that fault. The overflowing count
// is 2^62: times 12 bytes per position it is 3 * 2^64, which wraps to 0 in 64 bits and would look
// as if it fitted.
const Broken kBroken[] = {
    {"ViewPastItsBuffer", [](GltfBuilder& b) { b.doc["bufferViews"][0]["byteLength"] = 4096; },
     "buffer view 0 runs past the end of buffer 0"},
    {"ViewOfAMissingBuffer", [](GltfBuilder& b) { b.doc["bufferViews"][1]["buffer"] = 3; },
     "names buffer 3, which does not exist"},
    {"AccessorPastItsView", [](GltfBuilder& b) { b.doc["accessors"][0]["count"] = 5; },
     "accessor 0 reads past the end of buffer view 0"},
    {"AccessorOffsetPastItsView", [](GltfBuilder& b) { b.doc["accessors"][1]["byteOffset"] = 8; },
     "accessor 1 reads past the end of buffer view 1"},
    {"AccessorCountThatOverflows",
     [](GltfBuilder& b) { b.doc["accessors"][0]["count"] = 4611686018427387904ull; }, "reads past the end"},
    // Offsets near 2^64 that would wrap a sum of offset and length back inside the buffer.
    {"ViewOffsetThatWrapsRound",
     [](GltfBuilder& b) {
         // The offset is 2^64 - 2^40 and the length 2^40 + 48. Added in 64 bits they wrap to 48,
         // which lies inside the buffer, so a check on the plain sum would accept the view.
         b.doc["bufferViews"][0]["byteOffset"] = 18446742974197923840ull;
         b.doc["bufferViews"][0]["byteLength"] = 1099511627824ull;
     },
     "buffer view 0 runs past the end of buffer 0"},
    {"AccessorOffsetThatWrapsRound",
     [](GltfBuilder& b) { b.doc["accessors"][0]["byteOffset"] = 18446744073441116160ull; },
     "accessor 0 reads past the end of buffer view 0"},
    {"StrideShorterThanAnElement", [](GltfBuilder& b) { b.doc["bufferViews"][0]["byteStride"] = 8; },
     "stride is shorter than one element"},
    {"AccessorOfAMissingView", [](GltfBuilder& b) { b.doc["accessors"][2]["bufferView"] = 40; },
     "names buffer view 40, which does not exist"},
    {"MissingAccessor", [](GltfBuilder& b) { b.doc["meshes"][0]["primitives"][0]["indices"] = 77; },
     "indices accessor out of bounds"},
    {"IndexPastTheVertices",
     [](GltfBuilder& b) {
         uint16_t bad = 9;
         // View 4 holds the 16-bit indices. Skipping 2 bytes lands on the second one, which is why
         // the message says "at 1"; the valid vertices are 0 to 3.
         std::memcpy(b.bin.data() + b.doc["bufferViews"][4]["byteOffset"].get<size_t>() + 2, &bad, 2);
     },
     "index 9 at 1 is past the 4 vertices"},
    {"NormalsOfAnotherCount",
     [](GltfBuilder& b) {
         // One normal is given for four positions.
         b.doc["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = b.Floats({0, 0, 1}, "VEC3");
     },
     "NORMAL has another count than POSITION"},
    {"NoPositions",
     [](GltfBuilder& b) { b.doc["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); },
     "has no POSITION"},
    {"Lines", [](GltfBuilder& b) { b.doc["meshes"][0]["primitives"][0]["mode"] = 1; },
     "only triangles are drawn"},
    {"MissingImageFile", [](GltfBuilder& b) { b.doc["images"][0]["uri"] = "nowhere.png"; },
     "image 0 ('nowhere.png') is missing"},
    {"ImageOutsideTheModelsFolder", [](GltfBuilder& b) { b.doc["images"][0]["uri"] = "../secret.png"; },
     "image 0 ('../secret.png') is missing"},
    {"ImageThatDoesNotDecode",
     [](GltfBuilder& b) {
         const char junk[] = "not an image at all";
         // The image is embedded through a buffer view instead of a uri, so its bytes are found
         // and the failure comes from decoding them.
         b.doc["images"][0] = {{"bufferView", b.View(junk, sizeof junk)}, {"mimeType", "image/png"}};
     },
     "image 0 does not decode"},
    {"ImageViewPastItsBuffer",
     [](GltfBuilder& b) {
         const char junk[] = "abcd";
         int v = b.View(junk, sizeof junk);
         // The offset is 2^30, far beyond the small buffer. Only the image uses this view, so no
         // accessor check can catch the fault.
         b.doc["bufferViews"][v]["byteOffset"] = 1u << 30;
         b.doc["images"][0] = {{"bufferView", v}, {"mimeType", "image/png"}};
     },
     "runs past the end of buffer 0"},
    {"TextureWithoutImage", [](GltfBuilder& b) { b.doc["textures"][0]["source"] = 5; },
     "texture 0 has no image"},
    {"MissingMaterial", [](GltfBuilder& b) { b.doc["meshes"][0]["primitives"][0]["material"] = 4; },
     "material 4 does not exist"},
    {"MissingMesh", [](GltfBuilder& b) { b.doc["nodes"][3]["mesh"] = 2; }, "mesh 2 does not exist"},
    {"MissingChild", [](GltfBuilder& b) { b.doc["nodes"][2]["children"] = {9}; },
     "node 2 names child 9, which does not exist"},
    {"NodeWithTwoParents", [](GltfBuilder& b) { b.doc["nodes"][1]["children"] = {3}; },
     "node 3 has more than one parent"},
    {"SceneOfAMissingNode", [](GltfBuilder& b) { b.doc["scenes"][0]["nodes"] = {12}; },
     "names node 12, which does not exist"},
    {"ClipOfAMissingNode",
     [](GltfBuilder& b) { b.doc["animations"][0]["channels"][0]["target"]["node"] = 8; },
     "targets node 8, which does not exist"},
    {"ClipOfANodeOutsideTheScene",
     [](GltfBuilder& b) {
         // The scene now holds only the new node. The rig's nodes still exist in the file, so the
         // clip targets are valid numbers but lie outside the scene.
         b.doc["scenes"][0]["nodes"] = {b.Node({{"name", "alone"}})};
     },
     "targets a node outside the scene"},
    {"ClipOfAMissingSampler", [](GltfBuilder& b) { b.doc["animations"][1]["channels"][0]["sampler"] = 2; },
     "names sampler 2, which does not exist"},
    {"ClipKeysOutOfOrder",
     [](GltfBuilder& b) {
         // There are still two keys, matching the output, so only their order is wrong.
         b.doc["animations"][0]["samplers"][0]["input"] = b.Floats({1, 0}, "SCALAR");
     },
     "key times should be finite and ascending"},
    {"ClipKeyTimeInfinite",
     [](GltfBuilder& b) {
         b.doc["animations"][0]["samplers"][0]["input"] =
             b.Floats({0, std::numeric_limits<float>::infinity()}, "SCALAR");
     },
     "key times should be finite and ascending"},
    {"ClipValueNotANumber",
     [](GltfBuilder& b) {
         b.doc["animations"][1]["samplers"][0]["output"] =
             b.Floats({0, 1, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0}, "VEC3");
     },
     "holds a value that is not finite"},
    {"ClipOutputShort",
     [](GltfBuilder& b) {
         // One rotation is given for two key times.
         b.doc["animations"][0]["samplers"][0]["output"] = b.Floats({0, 0, 0, 1}, "VEC4");
     },
     "the output has another count than the input"},
    {"CubicClip",
     [](GltfBuilder& b) { b.doc["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE"; },
     "interpolation 'CUBICSPLINE' is not supported"},
    {"GlbChunkPastTheFile", [](GltfBuilder& b) { b.bin.resize(b.bin.size() + 64); }, "", true},
};

// GoogleTest finds this through the argument's namespace and prints the row's name in place of the
// raw bytes of the struct.
void PrintTo(const Broken& b, std::ostream* os) {
    *os << b.name;
}

class BrokenModels : public Models, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenModels, AreRefusedWithTheirPathAndFault) {
    const Broken& c = GetParam();
    GltfBuilder b = Rig();
    c.edit(b);
    std::string bytes;
    if (c.glb) {
        bytes = b.Glb();
        // The row added 64 bytes to the end of the binary data, so cutting 40 removes only filler
        // and the JSON before it stays whole.
        bytes.resize(bytes.size() - 40);  // the binary chunk says more than the file holds
    } else {
        bytes = b.Gltf();
    }
    content.Write(std::string("Models/broken") + (c.glb ? ".glb" : ".gltf"), bytes);
    // This file sits one folder above Models, exactly where "../secret.png" points. The row for an
    // image outside the folder is therefore refused for where the image lies, not because it does
    // not exist.
    content.WriteImage("secret.png", 1, 1, [](int, int) { return 0xFFFFFFFFu; });
    // Capture starts just before the load, so the messages checked below come from it.
    LogCapture log;
    EXPECT_EQ(res->Load<Model>("Models/broken"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Models/broken")) << "the line names the file";
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.says)) << "the line says " << c.says;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused"));
    // A refused model must not stay behind as a loaded asset.
    EXPECT_FALSE(res->IsLoaded(AssetKind::Model, "Models/broken"));
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, BrokenModels, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Models, NotAGltfFileIsRefused) {
    // The first file is JSON cut off inside an object. The second starts with the binary
    // container's magic but ends within its 12-byte header.
    for (auto [file, bytes] :
         {std::pair{"Models/junk.gltf", "{\"asset\": "}, {"Models/junk2.glb", "glTF\x02"}}) {
        content.Write(file, bytes);
        std::string path = file;
        // Load takes the path without its extension, so "Models/junk.gltf" is asked for as
        // "Models/junk".
        path = path.substr(0, path.rfind('.'));
        LogCapture log;
        EXPECT_EQ(res->Load<Model>(path), nullptr) << file;
        EXPECT_TRUE(log.Contains(LogLevel::Error, path)) << file;
    }
}

}  // namespace
