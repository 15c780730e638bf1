// Every packaged PNG (the content folders and the generated UI atlas) decoded from memory as the game
// reads it, through image::DecodePng, beside the same files read by libpng's own simplified reader
// straight from memory: the price the reader is held to (about 1.1 times libpng's at most). The files
// are read from disk once, before the first iteration.
//
// Counters: mpixels_per_s and pixels. Both benchmarks print a hash of every pixel they decoded; the
// reader's must be libpng's, and one that differs is an error. Wall time moves with the machine; under
// Callgrind only the decodes are collected (tools/picture_instructions.sh prints instructions a pixel).
#include <benchmark/benchmark.h>
#include <png.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources/image_decode.h"

namespace {

struct Picture {
    std::string path, bytes;
};

// Sorted, so that every run hashes the same pixels in the same order.
const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures = [] {
        std::vector<Picture> found;
        std::stringstream folders(MC_CONTENT_DIR);
        for (std::string folder; std::getline(folders, folder, ':');) {
            if (!std::filesystem::is_directory(folder)) continue;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
                if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
                std::ifstream in(entry.path(), std::ios::binary);
                found.push_back({entry.path().string(), std::string(std::istreambuf_iterator<char>(in), {})});
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const Picture& a, const Picture& b) { return a.path < b.path; });
        return found;
    }();
    return pictures;
}

// FNV-1a over the pixels of one run.
uint64_t Hash(uint64_t h, const std::vector<uint8_t>& rgba) {
    for (const uint8_t byte : rgba)
        h = (h ^ byte) * 0x100000001b3ull;
    return h;
}

uint64_t gReaderHash = 0, gLibpngHash = 0;

// Each iteration decodes every picture with `decode`; the first that does not decode is an error.
template <typename Decode>
void Run(benchmark::State& state, Decode decode, const char* name, uint64_t& runHash) {
    const std::vector<Picture>& pictures = Pictures();
    if (pictures.empty()) {
        state.SkipWithError("no packaged PNG found under MC_CONTENT_DIR");
        return;
    }
    std::vector<std::vector<uint8_t>> pixels(pictures.size());
    uint64_t decoded = 0;
    for (auto _ : state) {
        std::string why;
        bool good = true;
        CALLGRIND_TOGGLE_COLLECT;
        for (size_t i = 0; i < pictures.size() && good; ++i)
            good = decode(pictures[i].bytes, pixels[i], why);
        CALLGRIND_TOGGLE_COLLECT;
        if (!good) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.PauseTiming();
        uint64_t hash = 0xcbf29ce484222325ull, count = 0;
        for (const std::vector<uint8_t>& rgba : pixels) {
            hash = Hash(hash, rgba);
            count += rgba.size() / 4;
        }
        runHash = hash;
        decoded += count;
        std::fprintf(stderr, "%s: %zu pictures, %llu pixels decoded, pixels hash %016llx\n", name,
                     pictures.size(), static_cast<unsigned long long>(count),
                     static_cast<unsigned long long>(hash));
        state.ResumeTiming();
    }
    state.counters["pixels"] =
        double(decoded) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["mpixels_per_s"] = benchmark::Counter(double(decoded) / 1e6, benchmark::Counter::kIsRate);
}

void BM_PackagedPngsThroughTheReader(benchmark::State& state) {
    Run(
        state,
        [](const std::string& bytes, std::vector<uint8_t>& rgba, std::string& why) {
            const std::optional<engine::image::Size> size = engine::image::PngSize(bytes);
            if (!size) {
                why = "not a PNG";
                return false;
            }
            return engine::image::DecodePng(bytes, *size, rgba, why);
        },
        "reader", gReaderHash);
    if (gLibpngHash != 0 && gReaderHash != gLibpngHash)
        state.SkipWithError("the reader's pixels are not libpng's own");
}

// libpng as the reader once called it: the whole file, from memory, 8-bit RGBA.
void BM_PackagedPngsThroughLibpngFromMemory(benchmark::State& state) {
    Run(
        state,
        [](const std::string& bytes, std::vector<uint8_t>& rgba, std::string& why) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
                why = image.message;
                return false;
            }
            image.format = PNG_FORMAT_RGBA;
            image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
            rgba.assign(PNG_IMAGE_SIZE(image), 0);
            if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
                why = image.message;
                return false;
            }
            return true;
        },
        "libpng", gLibpngHash);
    if (gReaderHash != 0 && gReaderHash != gLibpngHash)
        state.SkipWithError("the reader's pixels are not libpng's own");
}

BENCHMARK(BM_PackagedPngsThroughTheReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackagedPngsThroughLibpngFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
