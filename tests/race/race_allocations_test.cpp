// A steady race frame takes nothing from the heap: over a window of the long race, once warmed,
// every operator new is counted with the function that asked for it. What is left is named below
// with why; anything else is a list or a string that should have been kept from the frame before,
// and the test names where it came from.
//
// The counting replaces operator new for this test program only; it counts on the thread that
// opened a window, and nowhere else. Bullet's own allocator (one array a step for its pairs in a
// fixed order) does not go through operator new and is not counted.
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "support/long_race.h"

namespace {

constexpr int kDepth = 32;
constexpr size_t kKept = 1 << 15;  // stacks kept; past that, allocations are only counted

struct Census {
    void* stacks[kKept][kDepth];
    int depths[kKept];
    size_t count = 0;
};
Census gCensus;
thread_local bool tCounting = false;
thread_local bool tInside = false;

void Note() {
    if (!tCounting || tInside) return;
    tInside = true;
    if (gCensus.count < kKept)
        gCensus.depths[gCensus.count] = backtrace(gCensus.stacks[gCensus.count], kDepth);
    ++gCensus.count;
    tInside = false;
}

void* Allocate(std::size_t n) {
    Note();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
    Note();
    const std::size_t align = std::max(std::size_t(a), sizeof(void*));
    void* p = nullptr;
    if (posix_memalign(&p, align, n ? n : 1) == 0) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    Note();
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace racetest {
namespace {

// The functions of this program by address, from its own symbol table: the engine and the game are
// linked in, and most of their functions (the anonymous namespaces' among them) are not exported.
class ProgramSymbols {
public:
    ProgramSymbols() {
        const int fd = open("/proc/self/exe", O_RDONLY);
        if (fd < 0) return;
        Elf64_Ehdr header{};
        if (pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header)) {
            pie_ = header.e_type == ET_DYN;
            std::vector<Elf64_Shdr> sections(header.e_shnum);
            const ssize_t bytes = ssize_t(sections.size() * sizeof(Elf64_Shdr));
            if (pread(fd, sections.data(), size_t(bytes), off_t(header.e_shoff)) == bytes)
                for (const Elf64_Shdr& s : sections)
                    if (s.sh_type == SHT_SYMTAB && s.sh_link < sections.size())
                        Read(fd, s, sections[s.sh_link]);
        }
        close(fd);
        std::sort(functions_.begin(), functions_.end(),
                  [](const Function& a, const Function& b) { return a.start < b.start; });
    }

    // The mangled name of the function holding `address` (an address of this program), or empty.
    std::string_view Find(uintptr_t address, uintptr_t base) const {
        const uintptr_t at = pie_ ? address - base : address;
        auto it = std::upper_bound(functions_.begin(), functions_.end(), at,
                                   [](uintptr_t a, const Function& f) { return a < f.start; });
        if (it == functions_.begin()) return {};
        --it;
        return at < it->start + std::max<uintptr_t>(it->size, 1) ? std::string_view(names_).substr(it->name)
                                                                 : std::string_view();
    }

private:
    struct Function {
        uintptr_t start, size;
        size_t name;
    };
    void Read(int fd, const Elf64_Shdr& table, const Elf64_Shdr& strings) {
        std::vector<Elf64_Sym> symbols(table.sh_size / sizeof(Elf64_Sym));
        std::string text(strings.sh_size, '\0');
        if (pread(fd, symbols.data(), symbols.size() * sizeof(Elf64_Sym), off_t(table.sh_offset)) < 0 ||
            pread(fd, text.data(), text.size(), off_t(strings.sh_offset)) < 0)
            return;
        for (const Elf64_Sym& s : symbols) {
            if (ELF64_ST_TYPE(s.st_info) != STT_FUNC || s.st_value == 0 || s.st_name >= text.size()) continue;
            functions_.push_back({s.st_value, s.st_size, names_.size()});
            names_.append(text.c_str() + s.st_name);
            names_.push_back('\0');
        }
    }
    bool pie_ = false;
    std::vector<Function> functions_;
    std::string names_;  // each name ends with a zero
};

// "engine::UiSystem::Visit" from "void engine::UiSystem::Visit(engine::Node*, ...) const": no return
// type, template arguments or parameters.
std::string ShortName(std::string name) {
    for (size_t at; (at = name.find("(anonymous namespace)")) != std::string::npos;)
        name.replace(at, 21, "{anonymous}");
    std::string out;
    int angle = 0, brace = 0, paren = 0;
    for (char c : name) {
        if (c == '<' || c == '>') {
            angle += c == '<' ? 1 : -1;
            continue;
        }
        if (angle > 0) continue;
        // A return type written as decltype(...), as std::construct_at's, is skipped whole.
        if (paren > 0 || (brace == 0 && c == '(' && (out.empty() || out == "decltype"))) {
            paren += c == '(' ? 1 : c == ')' ? -1 : 0;
            out.clear();
            continue;
        }
        if (c == '{') ++brace;
        if (c == '}') --brace;
        if (brace == 0 && c == '(') break;
        if (brace == 0 && c == ' ') {
            out.clear();  // what came before was the return type
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::string Demangled(std::string_view mangled) {
    const std::string copy(mangled);
    int status = 0;
    char* text = abi::__cxa_demangle(copy.c_str(), nullptr, nullptr, &status);
    std::string name = status == 0 && text ? text : copy;
    std::free(text);
    return name;
}

// Who asked: the first function on the stack that is not the counting, the standard library or the
// JSON library's insides.
std::string Asker(void* const* stack, int depth, const ProgramSymbols& program) {
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&Asker), &self);
    for (int i = 1; i < depth; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(stack[i]) - 1;  // inside the call
        Dl_info info{};
        std::string full;
        if (dladdr(reinterpret_cast<void*>(address), &info) && info.dli_fbase == self.dli_fbase)
            full = Demangled(program.Find(address, uintptr_t(info.dli_fbase)));
        else if (info.dli_sname)
            full = Demangled(info.dli_sname);
        if (full.empty() || full.starts_with("operator new")) continue;
        const std::string name = ShortName(full);
        if (name.starts_with("std::") || name.starts_with("__gnu_cxx::") || name.starts_with("nlohmann::") ||
            name.starts_with("{anonymous}::Note") || name.starts_with("{anonymous}::Allocate"))
            continue;
        return name;
    }
    return "(unknown)";
}

// What is left, by who asks (the start of its name) and why. The frame's own work (physics steps and
// queries, contacts, wheels, marks, animators' poses and IK) is in none of them: what is left is
// what the race does now and then, the UI's, and the animator's state info.
struct Left {
    const char* asker;
    const char* why;
};
constexpr Left kLeft[] = {
    // Things made and unmade as the race goes: effects, wrecks, fly-out numbers, trails.
    {"engine::PrefabInstantiator::", "a prefab instantiated"},
    {"engine::Prefab::", "a prefab instantiated"},
    {"engine::Engine::CreateNode", "a node made"},
    {"engine::Engine::AwakeAndEnable", "a component woken"},
    {"engine::Engine::StartRoutine", "a coroutine started"},
    {"engine::Engine::Destroy", "a node destroyed"},
    {"engine::Engine::ProcessDestroys", "a node destroyed"},
    {"engine::Node::", "a node made, moved or switched on"},
    {"engine::NodePath::", "a node found by path"},
    {"engine::Component::", "a call scheduled by name"},
    {"engine::CachedCast", "the first cast of a type"},
    {"engine::Lent::", "a lent list nested deeper than before"},
    {"engine::NullRenderBackend::DrawImmediate", "more draws in a frame than before"},
    {"engine::Material::Material", "a material of its own for a renderer"},
    {"engine::Renderer::material", "a material of its own for a renderer"},
    {"engine::BoxCollider::BuildShape", "a collider made"},
    {"engine::CapsuleCollider::BuildShape", "a collider made"},
    {"engine::PhysicsImpl::Unplace", "a collider gone"},
    {"engine::Animator::StatePose", "a clip sampled the first time"},
    {"LiteFSM::", "a state machine built"},
    {"Interpolate::", "a path built"},
    {"{anonymous}::MeshParts", "a model's mesh built"},
    // Content read the first time the race needs it.
    {"engine::Resources::", "content read"},
    {"engine::{anonymous}::ResolveIn", "content read"},
    {"engine::{anonymous}::LastSegment", "content read"},
    {"engine::json::", "content read"},
    {"engine::FieldReader::", "content read"},
    {"engine::{anonymous}::Parser::", "content read"},
    {"engine::{anonymous}::ReadParticles", "content read"},
    {"engine::Material::FromJson", "content read"},
    {"engine::AudioClip::", "content read"},
    // Effects, sounds and tweens started by what happens: hits, kills, gems, ramps, strokes.
    {"engine::ParticleSystem::", "a burst started or stopped"},
    {"engine::Particles::", "a burst started"},
    {"engine::tween::", "a tween started"},
    {"engine::Tween::", "a tween started"},
    {"engine::Tweens::", "a tween stopped"},
    {"engine::ShakeTween::", "a tween started"},
    {"engine::NullAudioBackend::", "a sound started"},
    {"engine::AudioSystem::", "a sound started"},
    {"Sound2D", "a sound started"},
    {"SampleSound2D::", "a sound started"},
    {"GameManager::Play", "an effect started"},
    {"GameManager::GetRank", "a rank's text"},
    {"CompositeFormat", "a text filled in"},
    {"GameSceneLevelInfo::", "the HUD's numbers and marks"},
    {"GameWorldMap::LateUpdate", "the road recycled"},
    {"MapElementObstacle::", "an obstacle met"},
    {"MapElementJumpingPlatform::Enter", "a platform's rocket added as its road piece comes up"},
    {"MotorcycleHost::OnCollisionEnter", "a ram"},
    {"Motorcycle::", "a launch, a surface or a tyre effect"},
    {"Player::", "a stroke"},
    {"MeleeWeaponTrail::", "a stroke's trail"},
    // Every frame: a state's info carries its name and path as strings, and the rider's drive check
    // and the state watchers ask for it.
    {"engine::Animator::GetCurrentAnimatorStateInfo", "a state's name and path copied"},
    // The finger and the UI.
    {"engine::Input::", "the finger's presses and moves"},
    {"engine::EventSystem::", "the finger's presses and moves"},
    {"engine::UiSystem::", "the UI's layout and hit lists (the UI's own work)"},
    // The remote configuration's retries and the play-time reports.
    {"engine::HttpClient::", "a request"},
    {"ZPApplication::", "the remote configuration"},
    {"{anonymous}::EscapeForUrl", "a request"},
    {"OnlineTime::", "a play-time report"},
};

TEST(RaceAllocations, ASteadyRaceFrameTakesNothingFromTheHeapButWhatIsNamed) {
    // The same race once before, whole: the lists the engine lends to its queries (by the thread)
    // have then held all they ever hold in this race, as deep as the calls nest in it.
    {
        testsupport::LongRace warmUp;
        ASSERT_GT(warmUp.Run(), 0) << warmUp.error;
    }
    testsupport::LongRace race;
    ASSERT_TRUE(race.Start()) << race.error;
    // Ten seconds in: every racer has met the others, the road and its scenery.
    constexpr int kWarm = 10 * 50, kWindow = 40 * 50;
    for (int i = 0; i < kWarm; ++i)
        ASSERT_TRUE(race.Frame()) << race.error;
    void* warm[4];
    backtrace(warm, 4);  // its first call loads the unwinder
    gCensus.count = 0;
    tCounting = true;
    int frames = 0;
    while (frames < kWindow && race.Frame())
        ++frames;
    tCounting = false;
    ASSERT_EQ(frames, kWindow) << "the race ended inside the window: " << race.error;

    const ProgramSymbols program;
    std::map<std::string, size_t> byAsker;
    for (size_t i = 0; i < std::min(gCensus.count, kKept); ++i)
        ++byAsker[Asker(gCensus.stacks[i], gCensus.depths[i], program)];
    std::string unexpected;
    for (const auto& [asker, n] : byAsker) {
        const bool named = std::any_of(std::begin(kLeft), std::end(kLeft),
                                       [&](const Left& l) { return asker.starts_with(l.asker); });
        if (!named)
            unexpected +=
                "\n  " + asker + ": " + std::to_string(n) + " in " + std::to_string(kWindow) + " frames";
    }
    EXPECT_TRUE(unexpected.empty()) << "allocations in steady racing:" << unexpected;
}

}  // namespace
}  // namespace racetest
