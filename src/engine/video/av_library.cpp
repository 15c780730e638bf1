#include "engine/video/av_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "engine/core/log.h"

namespace engine {

namespace {

#define MC_AV_TEXT(x) #x
#define MC_AV_SONAME(name, major) "lib" name ".so." MC_AV_TEXT(major)

// The major versions of the headers: a library of another major version has another layout.
struct Soname {
    const char* library;
    const char* file;
};
constexpr Soname kSonames[] = {
    {"avutil", MC_AV_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR)},
    {"swresample", MC_AV_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR)},
    {"swscale", MC_AV_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR)},
    {"avcodec", MC_AV_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR)},
    {"avformat", MC_AV_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)},
};

struct Opened {
    AvLibrary library;
    std::string error;
    bool ok = false;
};

Opened OpenAll() {
    Opened out;
    void* handles[std::size(kSonames)] = {};
    auto handleOf = [&](std::string_view library) -> void* {
        for (size_t i = 0; i < std::size(kSonames); ++i)
            if (library == kSonames[i].library) return handles[i];
        return nullptr;
    };
    for (size_t i = 0; i < std::size(kSonames); ++i) {
        handles[i] = dlopen(kSonames[i].file, RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* why = dlerror();
            out.error = std::string("cannot open ") + kSonames[i].file + " (" + (why ? why : "unknown") + ")";
            return out;
        }
    }
#define MC_AV_RESOLVE(lib, fn)                                                      \
    out.library.fn = reinterpret_cast<decltype(&::fn)>(dlsym(handleOf(#lib), #fn)); \
    if (!out.library.fn) {                                                          \
        out.error = "lib" #lib " has no " #fn;                                      \
        return out;                                                                 \
    }
    MC_AV_FUNCTIONS(MC_AV_RESOLVE)
#undef MC_AV_RESOLVE
    // Our one error line says what went wrong; the libraries' own chatter about a broken file would not.
    out.library.av_log_set_level(AV_LOG_QUIET);
    out.library.av_max_alloc(AvLibrary::kMaxAllocation);
    out.ok = true;
    return out;
}

std::atomic<bool> loaded{false};

}  // namespace

const AvLibrary* AvLibrary::Open(std::string& error) {
    static std::once_flag once;
    // Never freed: a stopped decoder's worker may still be closing its file as the process exits.
    static Opened* opened = nullptr;
    std::call_once(once, [] {
        opened = new Opened(OpenAll());
        if (!opened->ok) LOG_ERROR("video") << "no video plays: " << opened->error;
        loaded.store(true, std::memory_order_release);
    });
    if (!opened->ok) error = opened->error;
    return opened->ok ? &opened->library : nullptr;
}

bool AvLibrary::Loaded() {
    return loaded.load(std::memory_order_acquire);
}

}  // namespace engine
