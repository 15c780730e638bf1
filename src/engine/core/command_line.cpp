/*
 * Keeps the words of the command line in order and searches them afresh on each query. Has looks
 * for the name alone; Get finds its value, and GetOrEnv and GetInt build on Get with a fallback.
 * GetInt sets both results side by side to tell an absent option from one given without its value.
 */
#include "engine/core/command_line.h"

#include <charconv>
#include <cstdlib>

namespace engine {

CommandLine::CommandLine(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        args_.emplace_back(argv[i]);
}

CommandLine::CommandLine(std::vector<std::string> args) : args_(std::move(args)) {}

bool CommandLine::Has(const std::string& name) const {
    // rfind from position 0 is a prefix test; the "=" keeps "--scene" from matching "--scenery=1".
    for (const auto& a : args_)
        if (a == name || a.rfind(name + "=", 0) == 0) return true;
    return false;
}

std::optional<std::string> CommandLine::Get(const std::string& name) const {
    for (size_t i = 0; i < args_.size(); ++i) {
        const std::string& a = args_[i];
        if (a.rfind(name + "=", 0) == 0) return a.substr(name.size() + 1);
        // A next word starting with "--" is an option, not a value, while "-5" passes, so negative
        // numbers work. After a bare name without a value the scan goes on, and a later "--name=3"
        // still counts.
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
    // A variable that is set but empty counts as unset.
    if (envVar)
        if (const char* e = std::getenv(envVar); e && *e) return e;
    return fallback;
}

std::optional<long long> CommandLine::GetInt(const std::string& name, long long fallback, std::string& error,
                                             long long min, long long max) const {
    auto v = Get(name);
    if (!v) {
        if (!Has(name)) return fallback;
        error = name + " needs a whole number";
        return std::nullopt;
    }
    // from_chars, unlike strtoll, takes no spaces or sign before the digits and says when the value
    // does not fit instead of clamping it.
    long long n = 0;
    const char* first = v->data();
    const char* last = first + v->size();
    auto [end, ec] = std::from_chars(first, last, n);
    if (ec == std::errc::result_out_of_range) {
        error = name + ": '" + *v + "' does not fit in 64 bits";
    } else if (ec != std::errc() || end != last) {
        // Stopping short of the end is refused too: "12ms" parses as 12 with "ms" left over.
        error = name + ": '" + *v + "' is not a whole number";
    } else if (n < min) {
        error = name + ": " + *v + " is less than " + std::to_string(min);
    } else if (n > max) {
        error = name + ": " + *v + " is more than " + std::to_string(max);
    } else {
        return n;
    }
    return std::nullopt;
}

}  // namespace engine
