#include "engine/core/command_line.h"

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

CommandLine::CommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        args_.emplace_back(argv[i]);
}

CommandLine::CommandLine(std::vector<std::string> args) : args_(std::move(args)) {}

bool CommandLine::Has(const std::string& name) const {
    for (const auto& a : args_)
        if (a == name || a.rfind(name + "=", 0) == 0) return true;
    return false;
}

std::optional<std::string> CommandLine::Get(const std::string& name) const {
    for (size_t i = 0; i < args_.size(); ++i) {
        const std::string& a = args_[i];
        if (a.rfind(name + "=", 0) == 0) return a.substr(name.size() + 1);
        if (a == name && i + 1 < args_.size() && args_[i + 1].rfind("--", 0) != 0) return args_[i + 1];
    }
    return std::nullopt;
}

std::string CommandLine::Get(const std::string& name, const std::string& fallback) const {
    auto v = Get(name);
    return v ? *v : fallback;
}

std::string CommandLine::GetOrEnv(const std::string& name, const char* envVar,
                                  const std::string& fallback) const {
    if (auto v = Get(name)) return *v;
    if (envVar)
        if (const char* e = std::getenv(envVar); e && *e) return e;
    return fallback;
}

long long CommandLine::GetInt(const std::string& name, long long fallback) const {
    auto v = Get(name);
    if (!v) return fallback;
    char* end = nullptr;
    long long n = std::strtoll(v->c_str(), &end, 10);
    if (end == v->c_str() || *end != '\0') {
        LOG_WARN("cli") << name << ": '" << *v << "' is not a whole number, using " << fallback;
        return fallback;
    }
    return n;
}

}  // namespace engine
