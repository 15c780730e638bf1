// trackgen LEVELS.json OUTDIR: writes the track file of every level described in LEVELS.json under OUTDIR
// (at the level's resource path + ".json"). A description gives the theme, the finish z (or, for a boss
// level without a finish, where the road ends), a seed and how many of each feature to lay; the same
// description always gives the same bytes. Mistakes print where and fail without writing.
//
// Layout: the road starts 120 m behind the start and runs well past the finish; features are laid one
// after another from z = 40 (beyond the rivals' grid) to just before the finish, spread over the whole
// stretch, each in lanes that keep the traffic's lanes clear of gems and blocking volumes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr int kRoadBehind = 120;
constexpr int kRunOut = 120;
constexpr double kFirstFeature = 40.0;
constexpr const char* kSegments = "Entities/Map/Segments/";
constexpr const char* kElements = "Entities/MapElement/";

// splitmix64: tiny, and the same on every compiler and library.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    template <class T>
    const T& Pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(Below(static_cast<int>(v.size())))];
    }

private:
    uint64_t s_;
};

// Reals always carry a decimal point; the layout only makes values with at most two decimals.
std::string Real(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    std::string s = buffer;
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.')
        s.pop_back();
    if (s == "-0.0") s = "0.0";
    return s;
}
double Snap(double v) {
    return static_cast<double>(static_cast<long long>(v * 2.0 + (v >= 0 ? 0.5 : -0.5))) / 2.0;
}

struct Element {
    double z;
    std::string text;
};

struct Feature {
    const char* name;
    double length;  // road it takes along z
};
const std::map<std::string, double> kFeatureLength = {
    {"ribbon", 8}, {"gems", 14},   {"ramp", 22}, {"rocket", 30}, {"obstacle", 6},
    {"car", 8},    {"walker", 10}, {"block", 8}, {"slow", 12},   {"blimp", 10}};

std::string SlowZoneOf(const std::string& theme) {
    if (theme == "canyon") return "sand_soft";
    if (theme == "frost" || theme == "newyear") return "snow_deep";
    return "mud";
}

std::string Entry(const std::string& path, const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string s = "{\"path\": \"" + path + "\"";
    for (const auto& [k, v] : keys)
        s += ", \"" + k + "\": " + v;
    return s + "}";
}

// Lays one feature whose stretch starts at z; appends its elements.
void Lay(const std::string& feature, double z, const std::string& theme, Rng& rng,
         std::vector<Element>& out) {
    const std::string E = kElements;
    if (feature == "ribbon") {
        double x = rng.Pick(std::vector<double>{-2.5, 0.0, 2.5});
        out.push_back({z + 3, Entry(E + "Accelerator/ribbon", {{"px", Real(x)}, {"pz", Real(z + 3)}})});
    } else if (feature == "gems") {
        double x = rng.Pick(std::vector<double>{-1.5, 0.0, 1.5});
        for (int i = 0; i < 5; ++i)
            out.push_back(
                {z + 1 + 3 * i, Entry(E + "Treasure/gem",
                                      {{"px", Real(x)}, {"py", Real(0.8)}, {"pz", Real(z + 1 + 3 * i)}})});
    } else if (feature == "ramp" || feature == "rocket") {
        double x = feature == "rocket" ? 0.0 : rng.Pick(std::vector<double>{-2.0, 0.0, 2.0});
        std::string name = feature == "rocket" ? "ramp_rocket" : "ramp";
        out.push_back({z + 2.5, Entry(E + "Accelerator/" + name, {{"px", Real(x)}, {"pz", Real(z + 2.5)}})});
    } else if (feature == "obstacle") {
        double x = rng.Pick(std::vector<double>{-3.0, -1.5, 0.0, 1.5, 3.0});
        std::string name = rng.Below(2) ? "crate" : "barrel";
        out.push_back({z + 3, Entry(E + "Obstacle/" + name, {{"px", Real(x)}, {"pz", Real(z + 3)}})});
    } else if (feature == "car") {
        // Traffic keeps to the outer lanes, going our way on the right and coming on the left.
        bool oncoming = rng.Below(2) == 1;
        double x = oncoming ? -3.6 : 3.6;
        out.push_back({z + 3, Entry(E + "Vehicle/car",
                                    {{"px", Real(x)}, {"pz", Real(z + 3)}, {"ry", oncoming ? "180" : "0"}})});
    } else if (feature == "walker") {
        bool fromRight = rng.Below(2) == 1;
        out.push_back({z + 5, Entry(E + "Walker/walker", {{"px", Real(fromRight ? 4.2 : -4.2)},
                                                          {"pz", Real(z + 5)},
                                                          {"ry", fromRight ? "270" : "90"}})});
    } else if (feature == "block") {
        double x = rng.Pick(std::vector<double>{-1.5, 0.0, 1.5});
        out.push_back({z + 1, Entry(E + "AirBlock/block", {{"px", Real(x)},
                                                           {"pz", Real(z + 1)},
                                                           {"sx", Real(1.5)},
                                                           {"sy", Real(2.0)},
                                                           {"sz", Real(2.0)}})});
    } else if (feature == "slow") {
        out.push_back(
            {z + 6, Entry(E + "SlowZone/" + SlowZoneOf(theme), {{"px", Real(0.0)}, {"pz", Real(z + 6)}})});
    } else if (feature == "blimp") {
        double x = rng.Below(2) ? 12.0 : -12.0;
        out.push_back({z, Entry(E + "Animated/blimp", {{"px", Real(x)},
                                                       {"py", Real(12.0)},
                                                       {"pz", Real(z)},
                                                       {"rx", "0"},
                                                       {"ry", "90"},
                                                       {"rz", "0"}})});
    }
}

bool Generate(const Json& d, std::string& text, std::string& error) {
    const std::string theme = d.value("theme", "");
    const uint64_t seed = d.value("seed", 0ull);
    const bool boss = !d.contains("finish");
    const int finish = d.value("finish", 0);
    const int roadEnd = boss ? d.value("road", 0) : finish + kRunOut;
    if (theme.empty() || roadEnd <= 0) {
        error = "needs a theme and a finish (or, for a boss level, a road end)";
        return false;
    }
    Rng rng(seed);

    // Segments, contiguous from well behind the start; long straights only where the description asks.
    const bool longOnly = d.value("segments", "") == "long";
    std::vector<std::string> segments;
    for (int z = -kRoadBehind; z < roadEnd;) {
        int length = (longOnly || rng.Below(4) != 0) ? 40 : 20;
        segments.push_back(Entry(kSegments + theme + "/straight" + std::to_string(length),
                                 {{"posZ", std::to_string(z)}, {"length", std::to_string(length)}}));
        z += length;
    }

    // Features: the leading ones first, the rest in a seeded order, spread over the stretch.
    std::vector<std::string> lead, rest;
    lead = d.value("lead", std::vector<std::string>{});
    const Json mix = d.value("mix", Json::object());
    for (const auto& [name, count] : mix.items()) {
        if (!kFeatureLength.count(name)) {
            error = "mix: unknown feature '" + name + "'";
            return false;
        }
        int n = count.get<int>();
        for (const auto& l : lead)
            if (l == name) --n;
        for (int i = 0; i < n; ++i)
            rest.push_back(name);
    }
    for (size_t i = rest.size(); i > 1; --i)
        std::swap(rest[i - 1], rest[static_cast<size_t>(rng.Below(static_cast<int>(i)))]);
    std::vector<std::string> order = lead;
    order.insert(order.end(), rest.begin(), rest.end());

    const double stretchEnd = boss ? roadEnd - 60.0 : finish - 15.0;
    double taken = 0;
    for (const auto& f : order)
        taken += kFeatureLength.at(f);
    const double free = stretchEnd - kFirstFeature - taken;
    if (free < 0) {
        error =
            "the features need " + std::to_string(static_cast<int>(taken)) + " m, more than the track has";
        return false;
    }
    std::vector<double> weights;
    double sum = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        weights.push_back(0.5 + rng.Unit());
        sum += weights.back();
    }
    std::vector<Element> elements;
    double z = kFirstFeature;
    for (size_t i = 0; i < order.size(); ++i) {
        Lay(order[i], Snap(z), theme, rng, elements);
        z += kFeatureLength.at(order[i]) + free * weights[i] / sum;
    }
    std::stable_sort(elements.begin(), elements.end(),
                     [](const Element& a, const Element& b) { return a.z < b.z; });
    if (!boss)
        elements.push_back({static_cast<double>(finish), Entry(std::string(kElements) + "Terminal/finish",
                                                               {{"px", Real(0.0)}, {"pz", Real(finish)}})});

    std::ostringstream s;
    s << "{\n  \"MapSegments\": [\n";
    for (size_t i = 0; i < segments.size(); ++i)
        s << "    " << segments[i] << (i + 1 < segments.size() ? ",\n" : "\n");
    s << "  ],\n  \"MapElements\": [\n";
    for (size_t i = 0; i < elements.size(); ++i)
        s << "    " << elements[i].text << (i + 1 < elements.size() ? ",\n" : "\n");
    s << "  ]\n}\n";
    text = s.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: trackgen LEVELS.json OUTDIR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    Json levels = Json::parse(in, nullptr, false);
    if (levels.is_discarded() || !levels.contains("tracks")) {
        std::fprintf(stderr, "%s: not a list of track descriptions\n", argv[1]);
        return 1;
    }
    std::vector<std::pair<fs::path, std::string>> out;
    for (const Json& d : levels["tracks"]) {
        const std::string track = d.value("track", "");
        std::string text, error;
        if (track.empty() || !Generate(d, text, error)) {
            std::fprintf(stderr, "%s: %s: %s\n", argv[1], track.c_str(),
                         track.empty() ? "no track" : error.c_str());
            return 1;
        }
        out.emplace_back(fs::path(argv[2]) / (track + ".json"), std::move(text));
    }
    for (const auto& [path, text] : out) {
        fs::create_directories(path.parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush()) {
            std::fprintf(stderr, "%s: cannot write\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
