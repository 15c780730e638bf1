#pragma once
// The local wall clock and the device language of a test, pinned: no daily rule flips at a real
// midnight, a countdown shows the same in every run, and a machine in another language runs the same
// game. The clock starts at noon of a fixed day and goes on with the engine's stepped time, when it has
// an engine to follow.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/state/local_clock.h"
#include "data/state/time_base.h"
#include "engine/core/engine.h"

namespace testsupport {

class PinnedLocalClock : public LocalClock {
public:
    int64_t start = time_base::TicksOf(2026, 6, 10, 12, 0, 0);

    // Follows the real time of that engine, or of the one the pointer holds at each reading.
    void Follow(const engine::Engine& e) {
        seconds_ = [&e] { return e.time().realtimeSinceStartup(); };
    }
    void Follow(const std::unique_ptr<engine::Engine>& owner) {
        seconds_ = [&owner] { return owner ? owner->time().realtimeSinceStartup() : 0.0; };
    }

    int64_t NowTicks() const override {
        const double seconds = seconds_ ? seconds_() : 0.0;
        return start + static_cast<int64_t>(seconds * double(time_base::kTicksPerSecond));
    }

private:
    std::function<double()> seconds_;
};

// English as the device's language (the variables Device::systemLanguage reads) while it lives.
class PinnedLanguage {
public:
    PinnedLanguage() {
        for (Saved& s : saved_) {
            if (const char* v = std::getenv(s.name)) s.value = v;
            ::setenv(s.name, "en_US.UTF-8", 1);
        }
    }
    ~PinnedLanguage() {
        for (const Saved& s : saved_)
            if (s.value)
                ::setenv(s.name, s.value->c_str(), 1);
            else
                ::unsetenv(s.name);
    }
    PinnedLanguage(const PinnedLanguage&) = delete;
    PinnedLanguage& operator=(const PinnedLanguage&) = delete;

private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    Saved saved_[3] = {{"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", {}}};
};

}  // namespace testsupport
