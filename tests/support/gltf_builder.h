/*
 * Assembles a glTF document in memory: Floats and Indices append their bytes to bin through View,
 * describe them through Accessor and return the accessor's index for other JSON to refer to. The
 * buffers entry is added only on the copy of doc that Gltf or Glb serialises, so a test can go on
 * editing and serialise again.
 */
#pragma once
// Small glTF 2.0 files built in a test: accessors over one binary buffer, written as .gltf (the buffer
// as a data URI) or .glb. The document stays open to edits, so a test can break one thing at a time.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

class GltfBuilder {
public:
    nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};
    std::vector<uint8_t> bin;

    // A view and accessor of floats; type "SCALAR", "VEC2", "VEC3" or "VEC4". The accessor's index.
    int Floats(const std::vector<float>& values, const char* type) {
        // The fourth character is the component count: "VEC3" gives 3, so 12 floats make 4
        // elements.
        const size_t n = std::string(type) == "SCALAR" ? 1 : static_cast<size_t>(type[3] - '0');
        int view = View(values.data(), values.size() * 4);
        return Accessor(view, 5126, values.size() / n, type);
    }
    int Indices(const std::vector<uint16_t>& values) {
        int view = View(values.data(), values.size() * 2);
        return Accessor(view, 5123, values.size(), "SCALAR");
    }
    int View(const void* data, size_t bytes) {
        // Keeps float data aligned after 16-bit indices: three indices take 6 bytes, so the next
        // view starts at 8.
        while (bin.size() % 4)
            bin.push_back(0);
        const size_t offset = bin.size();
        bin.resize(offset + bytes);
        std::memcpy(bin.data() + offset, data, bytes);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        return static_cast<int>(doc["bufferViews"].size()) - 1;
    }
    int Accessor(int view, int componentType, size_t count, const char* type) {
        doc["accessors"].push_back(
            {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    int Node(nlohmann::json node) {
        doc["nodes"].push_back(std::move(node));
        return static_cast<int>(doc["nodes"].size()) - 1;
    }

    std::string Gltf() const {
        nlohmann::json d = doc;
        d["buffers"] = {
            {{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
        return d.dump(1);
    }
    std::string Glb() const {
        nlohmann::json d = doc;
        // Without a uri the buffer is the binary chunk below, which padding may make up to 3 bytes
        // longer than this length.
        d["buffers"] = {{{"byteLength", bin.size()}}};
        std::string json = d.dump();
        while (json.size() % 4)
            json.push_back(' ');
        std::vector<uint8_t> b = bin;
        while (b.size() % 4)
            b.push_back(0);
        std::string out;
        // GLB numbers are little-endian, so this copy relies on a host of that order.
        auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        out = "glTF";
        u32(2);
        // A 12-byte header, then 8 bytes ahead of each chunk: 100 bytes of JSON and 8 of data give
        // 136.
        u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + b.size()));
        u32(static_cast<uint32_t>(json.size()));
        out += "JSON";
        out += json;
        u32(static_cast<uint32_t>(b.size()));
        // The explicit length keeps the zero byte that ends the chunk type.
        out += std::string("BIN\0", 4);
        out.append(reinterpret_cast<const char*>(b.data()), b.size());
        return out;
    }

    static std::string Base64(const std::vector<uint8_t>& data) {
        static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < data.size(); i += 3) {
            // Missing bytes count as zero and their digits become '=': the single byte 0x4D gives
            // "TQ==".
            uint32_t v = data[i] << 16;
            if (i + 1 < data.size()) v |= data[i + 1] << 8;
            if (i + 2 < data.size()) v |= data[i + 2];
            out += abc[(v >> 18) & 63];
            out += abc[(v >> 12) & 63];
            out += i + 1 < data.size() ? abc[(v >> 6) & 63] : '=';
            out += i + 2 < data.size() ? abc[v & 63] : '=';
        }
        return out;
    }
};

}  // namespace testsupport
