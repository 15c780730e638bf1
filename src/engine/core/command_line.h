#pragma once
// Options of the form "--name value" or "--flag", with environment fallbacks.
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
    long long GetInt(const std::string& name, long long fallback) const;
    const std::vector<std::string>& args() const { return args_; }

private:
    std::vector<std::string> args_;
};

}  // namespace engine
