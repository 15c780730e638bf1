/*
 * Answers the game's questions about the desktop it runs on and passes its requests on to SDL, the
 * engine loop and the input layer. Helpers read the environment, /proc, /sys and /etc, and fall
 * back to fixed words when a source is absent, so queries return text instead of failing. The
 * device id and the clipboard text are kept between calls; the id is read or made at the first
 * request and then reused. Addresses must pass the web check before they reach the replaceable
 * opener.
 */
#include "engine/services/device.h"

#include <SDL.h>
#include <openssl/rand.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/services/files.h"
#include "engine/services/service_settings.h"
#include "engine/services/web_url.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// LanguageName lowers its input before comparing, so a code with a capital here would never match.
// Chinese has no row because it needs the region as well.
struct Language {
    const char* code;
    const char* name;
};

// ISO 639-1 codes (and the old codes some systems still use) to the names the text tables know.
constexpr Language kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"bs", "SerboCroatian"}, {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
    {"de", "German"},        {"el", "Greek"},      {"en", "English"},    {"es", "Spanish"},
    {"et", "Estonian"},      {"eu", "Basque"},     {"fi", "Finnish"},    {"fo", "Faroese"},
    {"fr", "French"},        {"he", "Hebrew"},     {"hi", "Hindi"},      {"hr", "SerboCroatian"},
    {"hu", "Hungarian"},     {"id", "Indonesian"}, {"in", "Indonesian"}, {"is", "Icelandic"},
    {"it", "Italian"},       {"iw", "Hebrew"},     {"ja", "Japanese"},   {"ko", "Korean"},
    {"lt", "Lithuanian"},    {"lv", "Latvian"},    {"nb", "Norwegian"},  {"nl", "Dutch"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},    {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"sr", "SerboCroatian"}, {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return Trim(line);
}

// The value of KEY=... in a shell-style file such as /etc/os-release.
std::string ValueIn(const fs::path& file, std::string_view key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The character after the key must be '=', so asking for NAME does not match a NAME_EXTRA
        // line.
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=')
            continue;
        std::string value = Trim(line.substr(key.size() + 1));
        // One matching pair of quotes is removed. The length test keeps a lone quote from counting
        // as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

std::string ProcessorType() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0)
            if (size_t colon = line.find(':'); colon != std::string::npos)
                return Trim(line.substr(colon + 1));
    return "unknown";
}

// Capitals are refused too: NewDeviceId writes lower case, and deviceId() replaces stored text
// that fails here.
bool IsDeviceId(std::string_view text) {
    if (text.size() != 32) return false;
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string NewDeviceId() {
    unsigned char bytes[16];
    // If libcrypto's generator reports failure, std::random_device fills the whole array instead,
    // one draw per byte.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device rd;
        for (unsigned char& b : bytes)
            b = static_cast<unsigned char>(rd());
    }
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        // High half, then low half: 0xa7 gives 'a' and '7', so 16 bytes make the 32 digits
        // IsDeviceId expects.
        id += kHex[b >> 4];
        id += kHex[b & 0xf];
    }
    return id;
}

bool OpenWithSystem(const std::string& url) {
    // The desktop handler is started with the address as its one argument; no shell sees it.
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    LOG_WARN("device") << "the system could not open " << RedactUrl(url) << ": " << SDL_GetError();
    return false;
}

}  // namespace

Device::Device(Engine& engine, const ServiceSettings& settings)
    : engine_(engine),
      dataDir_(settings.dataDir),
      bundleIdentifier_(settings.bundleIdentifier),
      appVersion_(settings.appVersion),
      productName_(settings.productName),
      urlOpener_(OpenWithSystem) {}

std::string Device::LanguageName(std::string_view locale) {
    // language[_REGION][.charset][@modifier]
    const size_t end = locale.find_first_of("_.@");
    // Without a separator, end is npos and the whole text is the language. In "pt_BR.UTF-8" end is
    // 2, the language "pt" and the region "br".
    const std::string language = Lower(locale.substr(0, end));
    std::string region, modifier;
    if (end != std::string_view::npos && locale[end] == '_') {
        std::string_view rest = locale.substr(end + 1);
        region = Lower(rest.substr(0, rest.find_first_of(".@")));
    }
    if (size_t at = locale.find('@'); at != std::string_view::npos) modifier = Lower(locale.substr(at + 1));
    // Chinese depends on region or modifier: "zh_TW.UTF-8" gives region "tw" and the traditional
    // name, while "zh_CN" and a bare "zh" fall to the simplified one.
    if (language == "zh") {
        const bool traditional = region == "tw" || region == "hk" || region == "mo" || region == "hant" ||
                                 modifier == "hant" || modifier == "traditional";
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    for (const Language& l : kLanguages)
        if (language == l.code) return l.name;
    return "Unknown";
}

std::string Device::systemLanguage() const {
    // The first variable that is set and not empty decides, even when its language is unknown:
    // LC_ALL=C with LANG=fr_FR gives "Unknown", not "French".
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(var); value && *value) return LanguageName(value);
    return "Unknown";
}

std::string Device::platformName() const {
    return "linux";
}

std::string Device::operatingSystem() const {
    std::string text = "Linux";
    utsname u{};
    if (::uname(&u) == 0) text = std::string(u.sysname) + " " + u.release;
    std::string distribution = ValueIn("/etc/os-release", "PRETTY_NAME");
    if (!distribution.empty()) text += " (" + distribution + ")";
    return text;
}

std::string Device::model() const {
    std::string name = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    return name.empty() ? "PC" : name;
}

std::vector<std::pair<std::string, std::string>> Device::properties() const {
    char host[256] = {};
    // The buffer starts zeroed and the call is told one byte less, so the name stays terminated
    // even when it is cut.
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    // Widened before multiplying, as the byte count can exceed a 32-bit long. 4194304 pages of
    // 4096 bytes give 16384; a failed sysconf gives 0.
    long long memoryMb =
        pages > 0 && pageSize > 0 ? static_cast<long long>(pages) * pageSize / (1024 * 1024) : 0;
    return {
        {"deviceModel", model()},
        {"deviceName", host},
        {"deviceType", "Desktop"},
        {"operatingSystem", operatingSystem()},
        {"processorType", ProcessorType()},
        {"processorCount", std::to_string(std::thread::hardware_concurrency())},
        {"systemMemorySize", std::to_string(memoryMb)},
    };
}

std::string Device::deviceId() {
    if (!deviceId_.empty()) return deviceId_;
    const fs::path file = dataDir_.empty() ? fs::path() : dataDir_ / kDeviceIdFile;
    if (!file.empty()) {
        if (auto text = Files::ReadAll(file)) {
            std::string stored = Trim(*text);
            if (IsDeviceId(stored)) return deviceId_ = stored;
            LOG_WARN("device") << file.string() << " does not hold a device id; making a new one";
        }
    }
    deviceId_ = NewDeviceId();
    // The folder must exist before the file is written, and 0600 keeps the file to its owner. If
    // either step fails the new id is still returned, but it will not outlast this object.
    if (!file.empty() && !(Files::CreateFolder(dataDir_) && Files::WriteAll(file, deviceId_ + "\n", 0600)))
        LOG_WARN("device") << "the device id is kept for this run only";
    return deviceId_;
}

void Device::SetClipboardText(std::string_view text) {
    // Stored before SDL is asked: the member supplies the terminated string SDL needs, and
    // clipboardText() returns it while video is not initialised.
    clipboard_.assign(text);
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(clipboard_.c_str()) != 0)
        LOG_WARN("device") << "the system clipboard refused the text: " << SDL_GetError();
}

std::string Device::clipboardText() const {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return clipboard_;
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

bool Device::OpenUrl(std::string_view url) {
    // The check comes before the opener, so a replacement opener is held to it as well.
    if (!IsWebUrl(url)) {
        LOG_WARN("device") << "refused to open '" << RedactUrl(url.substr(0, 200))
                           << "': only http and https addresses are opened";
        return false;
    }
    LOG_INFO("device") << "opening " << RedactUrl(url);
    // Calling an empty std::function would throw; testing it first turns that into false.
    return urlOpener_ && urlOpener_(std::string(url));
}

void Device::Quit() {
    LOG_INFO("device") << "quit requested";
    engine_.RequestQuit();
}

void Device::OpenAppSettings() {
    LOG_INFO("device") << "the app settings page exists on phones only";
}

void Device::SetTargetFrameRate(int fps) {
    engine_.time().SetTargetFrameRate(fps);
}

int Device::targetFrameRate() const {
    return engine_.time().targetFrameRate();
}

void Device::SetMultiTouchEnabled(bool enabled) {
    // Whoever needs input later (window, UI) finds this one, switch included.
    Input* input = Input::Of(engine_);
    if (!input) input = &engine_.AddSubsystem<Input>(engine_);
    input->SetMultiTouchEnabled(enabled);
}

bool Device::multiTouchEnabled() const {
    // Asking does not create the input layer; without one the answer is true.
    const Input* input = Input::Of(engine_);
    return input ? input->multiTouchEnabled() : true;
}

}  // namespace engine
