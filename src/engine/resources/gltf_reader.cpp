// glTF 2.0 through tinygltf, which parses the document and loads the buffers; every index and byte
// range is checked here before anything is read from a buffer, since the parser leaves that to us.
//
// glTF is right-handed and our world left-handed (x right, y up, z forward), so x is mirrored on the
// way in: positions, normals and translations negate x, rotations (x, y, z, w) become (x, -y, -z, w),
// and every triangle turns round to stay front-facing.
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/resources/material.h"
#include "engine/resources/model.h"
#include "engine/resources/texture.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// A refusal: what is wrong, for the one log line.
struct Refused {
    // Not a std::exception, so Model::FromBytes catches it by its own type and adds the file name
    // in front.
    std::string what;
};

// Being noreturn, it can end a branch that yields no value, such as the default case in Floats;
// nothing after a call to it runs.
[[noreturn]] void Refuse(std::string what) {
    throw Refused{std::move(what)};
}

// Filled from two sides: DecodeImage during parsing, then GltfReader::ReadViewImages. An entry's
// place is the image's index in the document, and a null entry is an image not decoded yet.
struct ImageSink {
    std::string file;
    std::vector<std::shared_ptr<Texture>> images;
};

// Embedded images have no file name of their own, so one is made up from the model's file and the
// image index. Its ending follows the leading bytes: PNG by its signature, anything else is named
// .jpg.
std::shared_ptr<Texture> DecodeBytes(std::string_view data, const std::string& file, int index) {
    const bool png = data.size() >= 8 && std::memcmp(data.data(), "\x89PNG", 4) == 0;
    return Texture::DecodeOnRead(data, file + ": image " + std::to_string(index) + (png ? ".png" : ".jpg"));
}

// Images go through the engine's own decoder; the texture is kept by image index. The parser hands an
// image in a buffer view over without checking the view against its buffer, so those bytes are left
// alone here and decoded once the views are checked.
bool DecodeImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* user) {
    // Reports success without a texture; the gap left in the sink is what ReadViewImages later
    // looks for.
    if (image->bufferView != -1) return true;
    auto* sink = static_cast<ImageSink*>(user);
    std::string_view data(reinterpret_cast<const char*>(bytes), size > 0 ? static_cast<size_t>(size) : 0);
    auto texture = DecodeBytes(data, sink->file, index);
    if (!texture) {
        if (err) *err += "image " + std::to_string(index) + " does not decode";
        return false;
    }
    // Images left for later leave holes, so the list grows to the index at hand: if image 0 sits
    // in a view and image 1 in a file, index 1 makes it two long with a null in front.
    if (sink->images.size() <= static_cast<size_t>(index)) sink->images.resize(index + 1);
    sink->images[index] = texture;
    // The parser's record gets only the size and format; the pixels stay in the texture and are
    // not copied into the document.
    image->width = texture->width();
    image->height = texture->height();
    image->component = 4;
    image->bits = 8;
    return true;
}

// Buffers and images named by URI are read from the model's own folder only.
struct Folder {
    // The canonical form of the model's folder, set once in Model::FromBytes; Inside compares
    // against it, so both sides must be resolved the same way.
    fs::path base;
};

// Resolves links and dots before comparing, so a path is judged by where it ends up. With the base
// /m/car, /m/car/../bus/a.bin becomes /m/bus/a.bin, which is ../bus/a.bin from the base and is
// turned down. An empty relative path means the two share no root, and that fails too.
bool Inside(const std::string& path, void* user) {
    const auto* folder = static_cast<Folder*>(user);
    std::error_code ec;
    fs::path real = fs::weakly_canonical(path, ec);
    if (ec) return false;
    fs::path rel = real.lexically_relative(folder->base);
    return !rel.empty() && *rel.begin() != "..";
}

// A file outside the folder is reported as not existing; directories do not count as files either.
bool FileExists(const std::string& path, void* user) {
    std::error_code ec;
    return Inside(path, user) && fs::is_regular_file(path, ec);
}

// Paths are taken literally: no home directory or environment variables are filled in.
std::string ExpandFilePath(const std::string& path, void*) {
    return path;
}

// Checks the folder itself instead of relying on an earlier FileExists, so each read through this
// callback passes Inside.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    if (!Inside(path, user)) {
        if (err) *err += "'" + path + "' is outside the model's folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (err) *err += "cannot read '" + path + "'";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The parser's callback table has a slot for writing; this fills it with a plain failure.
bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written";
    return false;
}

// A right-handed rotation as the same turn seen in the x-mirrored, left-handed world.
Quat Mirrored(const Quat& q) {
    return Quat(q.w, q.x, -q.y, -q.z);
}

// Bytes in one component; 0 stands for a type this reader does not know, which Accessor turns into
// a refusal. Signed types have a size here, yet Floats and Indices still refuse them.
size_t ComponentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
    }
    return 0;
}

// Components in one element; matrix types fall through to 0 and are refused by Accessor.
size_t ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
    }
    return 0;
}

}  // namespace

// Turns one parsed document into a Model, a single time per instance. Every problem is thrown
// through Refuse, so a half-built model is dropped on the way out and the caller sees either a
// whole model or none. Meshes and materials are remembered by index, so nodes that name the same
// one share it.
class GltfReader {
public:
    GltfReader(const tinygltf::Model& doc, ImageSink& images) : doc_(doc), images_(images) {}

    // The order matters. CheckViews comes first because Bytes and ReadViewImages follow a view to
    // its buffer without testing it again; the images must be there before ReadNodes reaches the
    // materials; and ReadAnimations needs the map_ and node names that ReadNodes fills in.
    std::shared_ptr<Model> Read() {
        auto model = std::make_shared<Model>();
        CheckViews();
        ReadViewImages();
        ReadNodes(*model);
        ReadAnimations(*model);
        return model;
    }

private:
    // An accessor's elements as floats (normalized integers to 0..1, plain integers as they are), after
    // checking its view and buffer hold every byte it reads.
    std::vector<float> Floats(int index, const std::string& what, std::initializer_list<int> types,
                              size_t& components) const {
        // Accessor has ruled out a bad index, an unknown type and a count of 0, so components is
        // at least 1 and callers may divide by it.
        const tinygltf::Accessor& a = Accessor(index, what);
        components = ComponentCount(a.type);
        if (std::find(types.begin(), types.end(), a.type) == types.end())
            Refuse(what + ": accessor " + std::to_string(index) + " has the wrong element type");
        const unsigned char* base = nullptr;
        size_t stride = 0;
        // Runs before the allocation below: it limits the count to the view's byte length, so a
        // made-up count cannot ask for a huge array.
        Bytes(a, index, what, base, stride);
        const size_t size = ComponentSize(a.componentType);
        std::vector<float> out(a.count * components);
        for (size_t i = 0; i < a.count; ++i)
            for (size_t c = 0; c < components; ++c) {
                // Elements are stride bytes apart, components packed within one: with stride 16
                // and floats, component 2 of element 3 lies at 3 * 16 + 2 * 4 = 56. The address
                // may be unaligned, hence the memcpy for anything wider than a byte.
                const unsigned char* p = base + i * stride + c * size;
                float v = 0.f;
                switch (a.componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT:
                        std::memcpy(&v, p, 4);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                        // Normalized 255 becomes 1 and 51 becomes 0.2; without the flag 51 stays
                        // 51.
                        v = a.normalized ? p[0] / 255.f : p[0];
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        uint16_t u;
                        std::memcpy(&u, p, 2);
                        v = a.normalized ? u / 65535.f : u;
                        break;
                    }
                    default:
                        Refuse(what + ": accessor " + std::to_string(index) +
                               " has an unsupported component type");
                }
                out[i * components + c] = v;
            }
        return out;
    }

    // Widens 8, 16 and 32 bit indices to 32 bits and refuses any that is not below vertexCount, so
    // the mesh gets no index past its vertices. With 4 vertices, 3 passes and 4 is refused.
    std::vector<uint32_t> Indices(int index, const std::string& what, size_t vertexCount) const {
        const tinygltf::Accessor& a = Accessor(index, what);
        if (a.type != TINYGLTF_TYPE_SCALAR || (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                               a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                               a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
            Refuse(what + ": indices should be unsigned whole numbers");
        const unsigned char* base = nullptr;
        size_t stride = 0;
        Bytes(a, index, what, base, stride);
        std::vector<uint32_t> out(a.count);
        for (size_t i = 0; i < a.count; ++i) {
            const unsigned char* p = base + i * stride;
            uint32_t v = 0;
            if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) {
                v = p[0];
            } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                uint16_t u;
                std::memcpy(&u, p, 2);
                v = u;
            } else {
                std::memcpy(&v, p, 4);
            }
            if (v >= vertexCount)
                Refuse(what + ": index " + std::to_string(v) + " at " + std::to_string(i) + " is past the " +
                       std::to_string(vertexCount) + " vertices");
            out[i] = v;
        }
        return out;
    }

    // The common gate for Floats and Indices, which look up accessors only through here. Refusing
    // an empty accessor is relied on further on: Bytes subtracts 1 from the count, and
    // ReadAnimations takes the last key time.
    const tinygltf::Accessor& Accessor(int index, const std::string& what) const {
        if (index < 0 || static_cast<size_t>(index) >= doc_.accessors.size())
            Refuse(what + ": accessor " + std::to_string(index) + " does not exist");
        const tinygltf::Accessor& a = doc_.accessors[index];
        if (a.sparse.isSparse) Refuse(what + ": sparse accessors are not supported");
        if (ComponentSize(a.componentType) == 0 || ComponentCount(a.type) == 0)
            Refuse(what + ": accessor " + std::to_string(index) + " has an unsupported type");
        if (a.count == 0) Refuse(what + ": accessor " + std::to_string(index) + " is empty");
        return a;
    }

    // Where an accessor's elements start and how far apart they are, once its last byte is known to lie
    // inside its view, and the view inside its buffer.
    void Bytes(const tinygltf::Accessor& a, int index, const std::string& what, const unsigned char*& base,
               size_t& stride) const {
        const std::string name = what + ": accessor " + std::to_string(index);
        // A glTF accessor may leave out its view, which the parser gives as -1; that is refused
        // here as well.
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= doc_.bufferViews.size())
            Refuse(name + " names buffer view " + std::to_string(a.bufferView) + ", which does not exist");
        const tinygltf::BufferView& view = doc_.bufferViews[a.bufferView];
        const uint64_t element = ComponentSize(a.componentType) * ComponentCount(a.type);
        // A stride of 0 means the elements are packed without gaps, so the step is one element's
        // size.
        stride = view.byteStride ? view.byteStride : element;
        if (stride < element) Refuse(name + ": its view's stride is shorter than one element");
        // Each bound is checked on its own so that no sum of file values can wrap round.
        if (a.count > view.byteLength || a.byteOffset > view.byteLength)
            Refuse(name + " reads past the end of buffer view " + std::to_string(a.bufferView));
        // The last element needs only its own bytes, not a full stride: three float VEC3s at
        // offset 4 and stride 16 end at 4 + 16 * 2 + 12 = 48, so a view of 48 bytes is enough and
        // one of 47 is refused.
        const uint64_t last =
            static_cast<uint64_t>(a.byteOffset) + static_cast<uint64_t>(stride) * (a.count - 1) + element;
        if (last > view.byteLength)
            Refuse(name + " reads past the end of buffer view " + std::to_string(a.bufferView));
        // The view's buffer index and offset are used as they are, since CheckViews has gone over
        // every view before this. The pointer goes into the document's own bytes, so it lasts only
        // as long as doc_.
        base = doc_.buffers[view.buffer].data.data() + view.byteOffset + a.byteOffset;
    }

    // Covers every view, used or not, so one bad view refuses the whole file.
    void CheckViews() const {
        for (size_t i = 0; i < doc_.bufferViews.size(); ++i) {
            const tinygltf::BufferView& v = doc_.bufferViews[i];
            const std::string name = "buffer view " + std::to_string(i);
            if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= doc_.buffers.size())
                Refuse(name + " names buffer " + std::to_string(v.buffer) + ", which does not exist");
            const uint64_t size = doc_.buffers[v.buffer].data.size();
            // Only for the message. The test below subtracts instead of adding, so large file
            // values cannot wrap: in a buffer of 120 bytes, offset 100 leaves 20, and a length of
            // 50 is refused.
            const uint64_t end = static_cast<uint64_t>(v.byteOffset) + v.byteLength;
            if (v.byteOffset > size || v.byteLength > size - v.byteOffset)
                Refuse(name + " runs past the end of buffer " + std::to_string(v.buffer) + " (" +
                       std::to_string(end) + " of " + std::to_string(doc_.buffers[v.buffer].data.size()) +
                       " bytes)");
            // glTF allows strides from 4 to 252; 0 is the parser's value for none given.
            if (v.byteStride != 0 && (v.byteStride < 4 || v.byteStride > 252))
                Refuse(name + " has a stride outside 4..252");
        }
    }

    // Fills the holes DecodeImage left. Afterwards every image in the document has a texture, or
    // the model has been refused.
    void ReadViewImages() {
        for (size_t i = 0; i < doc_.images.size(); ++i) {
            const tinygltf::Image& image = doc_.images[i];
            if (i < images_.images.size() && images_.images[i]) continue;
            // Neither a texture nor a view: the parser went on without this image, for instance
            // because its file could not be found.
            if (image.bufferView < 0)
                Refuse("image " + std::to_string(i) + " ('" + image.uri + "') is missing");
            const tinygltf::BufferView& v = doc_.bufferViews[image.bufferView];
            std::string_view bytes(
                reinterpret_cast<const char*>(doc_.buffers[v.buffer].data.data()) + v.byteOffset,
                v.byteLength);
            auto texture = DecodeBytes(bytes, images_.file, static_cast<int>(i));
            if (!texture) Refuse("image " + std::to_string(i) + " does not decode");
            if (images_.images.size() <= i) images_.images.resize(i + 1);
            images_.images[i] = texture;
        }
    }

    std::shared_ptr<Material> ReadMaterial(int index, bool vertexColors) {
        auto m = std::make_shared<Material>();
        // A primitive without a material gets a fresh plain one on each call; these are not kept
        // in materials_.
        if (index < 0) {
            m->SetShader(vertexColors ? "Lit/Vertex Color" : "Lit");
            return m;
        }
        if (static_cast<size_t>(index) >= doc_.materials.size())
            Refuse("material " + std::to_string(index) + " does not exist");
        // The flag is part of the key because it can change the shader: one material on a mesh
        // with vertex colours and on one without becomes two Material objects.
        if (auto it = materials_.find({index, vertexColors}); it != materials_.end()) return it->second;
        const tinygltf::Material& src = doc_.materials[index];
        // Only a complete set of four is taken over; otherwise the material keeps its own default
        // colour.
        const auto& f = src.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4)
            m->SetColor(Color(static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                              static_cast<float>(f[3])));
        const bool unlit = src.extensions.count("KHR_materials_unlit") > 0;
        // The alpha mode picks the shader family and the unlit extension the half: BLEND with the
        // extension gives "Unlit/Transparent", and OPAQUE without it gives "Lit", or "Lit/Vertex
        // Color" on a coloured mesh. An unknown mode is refused instead of drawn as opaque.
        if (src.alphaMode == "MASK") {
            m->SetShader(unlit ? "Unlit/Cutout" : "Lit/Cutout");
            // Set before the extras are read, so a number named "_Cutoff" there is written after
            // this one.
            m->SetFloat("_Cutoff", static_cast<float>(src.alphaCutoff));
        } else if (src.alphaMode == "BLEND") {
            m->SetShader(unlit ? "Unlit/Transparent" : "Lit/Transparent");
        } else if (src.alphaMode == "OPAQUE" || src.alphaMode.empty()) {
            m->SetShader(unlit ? (vertexColors ? "Unlit/Vertex Color" : "Unlit/Texture")
                               : (vertexColors ? "Lit/Vertex Color" : "Lit"));
        } else {
            Refuse("material " + std::to_string(index) + " has the alpha mode '" + src.alphaMode + "'");
        }
        // Two steps lead to the picture: the material names a texture, the texture names an image.
        // -1 means the material has no base texture, which is fine; a texture whose image is
        // absent is not.
        if (int t = src.pbrMetallicRoughness.baseColorTexture.index; t >= 0) {
            if (static_cast<size_t>(t) >= doc_.textures.size())
                Refuse("material " + std::to_string(index) + " names texture " + std::to_string(t) +
                       ", which does not exist");
            int source = doc_.textures[t].source;
            if (source < 0 || static_cast<size_t>(source) >= images_.images.size() || !images_.images[source])
                Refuse("texture " + std::to_string(t) + " has no image");
            m->SetTexture("_MainTex", images_.images[source]);
        }
        // Numbers in the material's extras are shader floats the built-in shaders read ("_StampStrength").
        if (src.extras.IsObject())
            for (const std::string& key : src.extras.Keys())
                if (const tinygltf::Value& v = src.extras.Get(key); v.IsNumber())
                    m->SetFloat(key, static_cast<float>(v.GetNumberAsDouble()));
        materials_[{index, vertexColors}] = m;
        return m;
    }

    // One part per primitive, each with its own Mesh and Material. The result is kept by mesh
    // index, and since parts hold shared pointers, a second node with the same mesh gets copies of
    // the list but the same meshes.
    std::vector<Model::Part> ReadMesh(int index) {
        if (index < 0 || static_cast<size_t>(index) >= doc_.meshes.size())
            Refuse("mesh " + std::to_string(index) + " does not exist");
        if (auto it = meshes_.find(index); it != meshes_.end()) return it->second;
        const tinygltf::Mesh& src = doc_.meshes[index];
        std::vector<Model::Part> parts;
        for (size_t p = 0; p < src.primitives.size(); ++p) {
            const tinygltf::Primitive& prim = src.primitives[p];
            const std::string what = "mesh " + std::to_string(index) + " primitive " + std::to_string(p);
            // -1 is an unset mode, which counts as triangles, glTF's default.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
                Refuse(what + ": only triangles are drawn");
            // -1 for an attribute the primitive does not have, so absent and negative indices are
            // treated alike.
            auto attr = [&](const char* name) {
                auto it = prim.attributes.find(name);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            if (attr("POSITION") < 0) Refuse(what + " has no POSITION");
            // Floats has to report a component count; for the attributes with a single allowed
            // type it is known beforehand and n goes unread.
            size_t n = 0;
            std::vector<float> pos = Floats(attr("POSITION"), what + " POSITION", {TINYGLTF_TYPE_VEC3}, n);
            // The positions set the vertex count that the other attributes and the indices are
            // held to.
            const size_t count = pos.size() / 3;
            auto mesh = std::make_shared<Mesh>(src.name.empty() ? what : src.name);
            std::vector<Vec3> v(count);
            for (size_t i = 0; i < count; ++i)
                v[i] = Vec3(-pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]);
            mesh->SetVertices(std::move(v));
            // A shorter attribute would leave the loops below reading past its end, so each one is
            // compared before its loop. 24 normals' floats make 8 normals and fit only 8
            // positions.
            auto sameCount = [&](const std::vector<float>& values, size_t comps, const char* name) {
                if (values.size() / comps != count)
                    Refuse(what + ": " + name + " has another count than POSITION");
            };
            if (int a = attr("NORMAL"); a >= 0) {
                auto nr = Floats(a, what + " NORMAL", {TINYGLTF_TYPE_VEC3}, n);
                sameCount(nr, 3, "NORMAL");
                std::vector<Vec3> out(count);
                for (size_t i = 0; i < count; ++i)
                    out[i] = Vec3(-nr[i * 3], nr[i * 3 + 1], nr[i * 3 + 2]);
                mesh->SetNormals(std::move(out));
            }
            if (int a = attr("TEXCOORD_0"); a >= 0) {
                auto uv = Floats(a, what + " TEXCOORD_0", {TINYGLTF_TYPE_VEC2}, n);
                sameCount(uv, 2, "TEXCOORD_0");
                std::vector<Vec2> out(count);
                // glTF puts v = 0 at the image's top; our textures sample from the bottom.
                for (size_t i = 0; i < count; ++i)
                    out[i] = Vec2(uv[i * 2], 1.f - uv[i * 2 + 1]);
                mesh->SetUVs(std::move(out));
            }
            const int colorAttr = attr("COLOR_0");
            if (colorAttr >= 0) {
                // Colours may come with three or four components, so here the count decides the
                // step through the values; with three, alpha is 1.
                size_t comps = 0;
                auto col =
                    Floats(colorAttr, what + " COLOR_0", {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, comps);
                sameCount(col, comps, "COLOR_0");
                std::vector<Color> out(count);
                for (size_t i = 0; i < count; ++i)
                    out[i] = Color(col[i * comps], col[i * comps + 1], col[i * comps + 2],
                                   comps == 4 ? col[i * comps + 3] : 1.f);
                mesh->SetColors(std::move(out));
            }
            std::vector<uint32_t> tris;
            if (prim.indices >= 0) {
                tris = Indices(prim.indices, what + " indices", count);
            } else {
                // Without indices the vertices are taken in order, every three a triangle.
                tris.resize(count);
                for (size_t i = 0; i < count; ++i)
                    tris[i] = static_cast<uint32_t>(i);
            }
            if (tris.size() % 3 != 0) Refuse(what + ": the triangles' indices are not a multiple of 3");
            // Swapping the last two corners turns the triangle round, (0, 1, 2) to (0, 2, 1),
            // which makes up for the mirrored x. The multiple of 3 checked above keeps t + 2
            // within the list.
            for (size_t t = 0; t < tris.size(); t += 3)
                std::swap(tris[t + 1], tris[t + 2]);
            mesh->SetTriangles(std::move(tris));
            // Comes after SetTriangles so that the normals are worked out from the mirrored
            // positions and the turned triangles.
            if (mesh->normals().empty()) mesh->RecalculateNormals();
            parts.push_back({mesh, ReadMaterial(prim.material, colorAttr >= 0)});
        }
        // Stored only once every primitive has been read; a refusal leaves by exception before
        // this.
        meshes_[index] = parts;
        return parts;
    }

    // Checks the hierarchy first, then copies the nodes that can be reached from the roots. Nodes
    // outside the chosen scene are left out, so model indices differ from file indices and map_
    // ties the two together.
    void ReadNodes(Model& model) {
        const size_t count = doc_.nodes.size();
        std::vector<int> parent(count, -1);
        for (size_t i = 0; i < count; ++i)
            for (int c : doc_.nodes[i].children) {
                if (c < 0 || static_cast<size_t>(c) >= count)
                    Refuse("node " + std::to_string(i) + " names child " + std::to_string(c) +
                           ", which does not exist");
                // With one parent at most and no node its own child, what hangs below a root is a
                // tree, and no node can be reached along two branches.
                if (parent[c] != -1 || static_cast<size_t>(c) == i)
                    Refuse("node " + std::to_string(c) + " has more than one parent");
                parent[c] = static_cast<int>(i);
            }
        std::vector<int> roots;
        // The file's default scene is used, or the first if none is named. A document without
        // scenes shows every node that has no parent.
        if (!doc_.scenes.empty()) {
            int s = doc_.defaultScene >= 0 ? doc_.defaultScene : 0;
            if (static_cast<size_t>(s) >= doc_.scenes.size())
                Refuse("scene " + std::to_string(s) + " does not exist");
            for (int r : doc_.scenes[s].nodes) {
                if (r < 0 || static_cast<size_t>(r) >= count)
                    Refuse("scene " + std::to_string(s) + " names node " + std::to_string(r) +
                           ", which does not exist");
                if (parent[r] != -1) Refuse("scene root " + std::to_string(r) + " is another node's child");
                roots.push_back(r);
            }
        } else {
            for (size_t i = 0; i < count; ++i)
                if (parent[i] == -1) roots.push_back(static_cast<int>(i));
        }
        // Depth first from the roots, parents before children; a cycle never reaches a root.
        map_.assign(count, -1);
        // A std::function because the lambda calls itself. With root 2 whose child is node 0, file
        // node 2 becomes model node 0 and file node 0 becomes model node 1, so a parent's index is
        // below its children's.
        std::function<void(int, int, int)> add = [&](int src, int parentOut, int depth) {
            // Each level is a nested call, so the limit also bounds the stack a deep file can use.
            if (depth > 256) Refuse("nodes nested more than 256 deep");
            const tinygltf::Node& n = doc_.nodes[src];
            Model::NodeDef def;
            def.name = n.name.empty() ? "node" + std::to_string(src) : n.name;
            def.parent = parentOut;
            // A matrix takes the place of separate translation, rotation and scale, which are then
            // not looked at.
            if (n.matrix.size() == 16) {
                // The file lists the matrix column by column, as glm stores it, so values 12, 13
                // and 14 end up in m[3] as the translation.
                Mat4 m(1.f);
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r)
                        m[c][r] = static_cast<float>(n.matrix[c * 4 + r]);
                def.position = Vec3(m[3]);
                // The length of each axis column is the scale along it; dividing it out leaves the
                // pure rotation. A column (0, 2, 0) gives scale 2 and the axis (0, 1, 0). The
                // small floor keeps a zero scale from dividing by zero.
                def.scale = Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
                glm::mat3 rot(Vec3(m[0]) / std::max(def.scale.x, 1e-12f),
                              Vec3(m[1]) / std::max(def.scale.y, 1e-12f),
                              Vec3(m[2]) / std::max(def.scale.z, 1e-12f));
                def.rotation = glm::quat_cast(rot);
            } else {
                if (n.translation.size() == 3)
                    def.position =
                        Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                             static_cast<float>(n.translation[2]));
                // glTF stores x, y, z, w while Quat takes w first, hence index 3 in front.
                // Normalized because the file's values may be slightly off unit length.
                if (n.rotation.size() == 4)
                    def.rotation = glm::normalize(
                        Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                             static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
                if (n.scale.size() == 3)
                    def.scale = Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                                     static_cast<float>(n.scale[2]));
            }
            // Mirrored here once for both ways of giving the transform. The scale stays as it is,
            // since mirroring x does not change sizes along the axes.
            def.position.x = -def.position.x;
            def.rotation = Mirrored(def.rotation);
            // -1 means no mesh; anything lower is passed on so that ReadMesh refuses it.
            if (n.mesh >= 0 || n.mesh < -1) def.parts = ReadMesh(n.mesh);
            // Taken before the push, so it is the index the node is about to get.
            const int out = static_cast<int>(model.nodes_.size());
            map_[src] = out;
            model.nodes_.push_back(std::move(def));
            // Reached by index, not by a kept reference: the push above may have moved the whole
            // vector.
            if (parentOut >= 0) model.nodes_[parentOut].children.push_back(out);
            for (int c : n.children)
                add(c, out, depth + 1);
        };
        for (int r : roots) {
            // add pushes the root before its children, so the current size is the root's index.
            model.roots_.push_back(static_cast<int>(model.nodes_.size()));
            add(r, -1, 0);
        }
    }

    // One clip per animation and one curve per channel. Any channel that cannot be played as
    // written refuses the whole model instead of being dropped.
    void ReadAnimations(Model& model) {
        for (size_t i = 0; i < doc_.animations.size(); ++i) {
            const tinygltf::Animation& src = doc_.animations[i];
            AnimationClip clip;
            clip.name = src.name.empty() ? "clip" + std::to_string(i) : src.name;
            for (size_t c = 0; c < src.channels.size(); ++c) {
                const tinygltf::AnimationChannel& ch = src.channels[c];
                const std::string what = "animation '" + clip.name + "' channel " + std::to_string(c);
                if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= src.samplers.size())
                    Refuse(what + " names sampler " + std::to_string(ch.sampler) + ", which does not exist");
                if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= doc_.nodes.size())
                    Refuse(what + " targets node " + std::to_string(ch.target_node) +
                           ", which does not exist");
                ClipCurve curve;
                if (ch.target_path == "translation")
                    curve.property = ClipProperty::Translation;
                else if (ch.target_path == "rotation")
                    curve.property = ClipProperty::Rotation;
                else if (ch.target_path == "scale")
                    curve.property = ClipProperty::Scale;
                else
                    Refuse(what + " animates '" + ch.target_path +
                           "'; only translation, rotation and scale are");
                // Two channels may name the same sampler; its keys are then read again, and each
                // curve owns its copy.
                const tinygltf::AnimationSampler& s = src.samplers[ch.sampler];
                if (s.interpolation == "STEP")
                    curve.step = true;
                else if (s.interpolation != "LINEAR" && !s.interpolation.empty())
                    Refuse(what + ": interpolation '" + s.interpolation +
                           "' is not supported (STEP, LINEAR)");
                size_t n = 0;
                curve.times = Floats(s.input, what + " input", {TINYGLTF_TYPE_SCALAR}, n);
                // Written as !(a >= b) so that NaN fails too, since any comparison with it is
                // false. Equal neighbours pass: 0, 0.5, 0.5, 1 is accepted, 0, 0.5, 0.4 is not.
                for (size_t k = 0; k < curve.times.size(); ++k)
                    if (!(curve.times[k] >= 0.f) || !std::isfinite(curve.times[k]) ||
                        (k > 0 && !(curve.times[k] >= curve.times[k - 1])))
                        Refuse(what + ": key times should be finite and ascending from 0");
                // A rotation key has four numbers, a translation or scale key three; the allowed
                // element type and the indexing below both depend on it.
                const bool rotation = curve.property == ClipProperty::Rotation;
                auto values = Floats(s.output, what + " output",
                                     {rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3}, n);
                // n now holds the output's components: 8 floats of a rotation make 2 keys and need
                // 2 times. This also keeps the indexing below inside values.
                if (values.size() / n != curve.times.size())
                    Refuse(what + ": the output has another count than the input");
                for (float v : values)
                    if (!std::isfinite(v)) Refuse(what + ": the output holds a value that is not finite");
                // The keys go through the same mirroring as the nodes: the rotation line is
                // Mirrored written in x, y, z, w order, translation negates x, scale is unchanged.
                // Unless both agree, an animated node would jump away from its rest pose. The
                // unused fourth number is 0.
                for (size_t k = 0; k < curve.times.size(); ++k)
                    curve.values.push_back(
                        rotation
                            ? Vec4(values[k * 4], -values[k * 4 + 1], -values[k * 4 + 2], values[k * 4 + 3])
                        : curve.property == ClipProperty::Translation
                            ? Vec4(-values[k * 3], values[k * 3 + 1], values[k * 3 + 2], 0.f)
                            : Vec4(values[k * 3], values[k * 3 + 1], values[k * 3 + 2], 0.f));
                // The node exists in the document, but ReadNodes did not reach it from the scene's
                // roots, so there is no model node to move.
                if (map_[ch.target_node] < 0) Refuse(what + " targets a node outside the scene");
                // Curves refer to nodes by name, so a target the file left unnamed is found by the
                // name ReadNodes made up, such as "node7".
                curve.node = model.nodes_[map_[ch.target_node]].name;
                // Times ascend, so the last is a curve's latest; the clip runs as long as its
                // longest curve. There is at least one time because Accessor refuses empty
                // accessors.
                clip.length = std::max(clip.length, curve.times.back());
                clip.curves.push_back(std::move(curve));
            }
            model.clips_.push_back(std::move(clip));
        }
    }

    // Borrowed from Model::FromBytes, like images_; both must outlive the reader.
    const tinygltf::Model& doc_;
    ImageSink& images_;
    std::vector<int> map_;  // file node → model node
    // Keyed by material index and whether the mesh has vertex colours.
    std::map<std::pair<int, bool>, std::shared_ptr<Material>> materials_;
    // Finished parts by mesh index, with their materials already attached.
    std::map<int, std::vector<Model::Part>> meshes_;
};

// Parses, reads and turns every failure into one log line and a null result; no refusal or
// standard exception leaves here. The textures are held by shared pointers, so the model keeps
// them after the sink and the document are gone.
std::shared_ptr<Model> Model::FromBytes(std::string_view bytes, const std::string& file) {
    // Only the exact ending .glb is read as binary; any other name is parsed as JSON text.
    const bool binary = fs::path(file).extension() == ".glb";
    // Declared outside the try, as is folder: the loader gets plain pointers to both and uses them
    // while it parses.
    ImageSink images{file, {}};
    Folder folder;
    std::error_code ec;
    folder.base = fs::weakly_canonical(fs::path(file).parent_path(), ec);
    try {
        tinygltf::TinyGLTF loader;
        loader.SetImageLoader(&DecodeImage, &images);
        tinygltf::FsCallbacks fsCallbacks{&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile,
                                          &folder};
        loader.SetFsCallbacks(fsCallbacks);
        tinygltf::Model doc;
        std::string err, warn;
        const std::string base = fs::path(file).parent_path().string();
        bool ok = binary ? loader.LoadBinaryFromMemory(&doc, &err, &warn,
                                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                                       static_cast<unsigned int>(bytes.size()), base)
                         : loader.LoadASCIIFromString(&doc, &err, &warn, bytes.data(),
                                                      static_cast<unsigned int>(bytes.size()), base);
        if (!ok) {
            // Some failures leave only a warning, so that is used when there is no error text.
            // Trailing breaks and spaces are cut and inner breaks become spaces, which keeps the
            // message on one log line.
            std::string what = err.empty() ? warn : err;
            while (!what.empty() && (what.back() == '\n' || what.back() == ' '))
                what.pop_back();
            std::replace(what.begin(), what.end(), '\n', ' ');
            LOG_ERROR("model") << file << ": " << (what.empty() ? "not a glTF file" : what) << "; refused";
            return nullptr;
        }
        // The reader only borrows doc and images and is gone after this statement; the model it
        // returns owns its data.
        return GltfReader(doc, images).Read();
    } catch (const Refused& r) {
        LOG_ERROR("model") << file << ": " << r.what << "; refused";
    } catch (const std::exception& e) {
        LOG_ERROR("model") << file << ": " << e.what() << "; refused";
    }
    return nullptr;
}

}  // namespace engine
