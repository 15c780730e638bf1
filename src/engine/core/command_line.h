#pragma once
// Options of the form "--name value" or "--flag", with environment fallbacks.
#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class CommandLine {
public:
    CommandLine() = default;
    CommandLine(int argc, const char* const* argv);
    explicit CommandLine(std::vector<std::string> args);

    bool Has(const std::string& name) const;
    // The value after --name; empty when absent or when the next word is another option.
    std::optional<std::string> Get(const std::string& name) const;
    std::string Get(const std::string& name, const std::string& fallback) const;
    // The option, else the environment variable, else the fallback.
    std::string GetOrEnv(const std::string& name, const char* envVar, const std::string& fallback) const;
    // The whole number after --name, within [min, max]; the fallback when the option is absent. A
    // value that is missing, not a plain decimal number, past 64 bits or out of bounds is none, with
    // a message naming the option in `error`.
    std::optional<long long> GetInt(const std::string& name, long long fallback, std::string& error,
                                    long long min = LLONG_MIN, long long max = LLONG_MAX) const;
    // Given without the value it needs ("--scene" last, or followed by another option).
    bool MissingValue(const std::string& name) const { return Has(name) && !Get(name); }
    const std::vector<std::string>& args() const { return args_; }

private:
    std::vector<std::string> args_;
};

}  // namespace engine
