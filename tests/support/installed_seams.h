#pragma once
// The platform and the presentation a fixture or a test installs for its own lifetime, as main installs
// the game's for the run: in place once made, and taken out when it goes (if still the installed one),
// so that a failed assertion leaves nothing dangling for the next test.
#include <utility>

#include "data/state/game_platform.h"
#include "data/state/game_presentation.h"

namespace testsupport {

template <class Platform>
class InstalledPlatform : public Platform {
public:
    template <class... Args>
    explicit InstalledPlatform(Args&&... args) : Platform(std::forward<Args>(args)...) {
        GamePlatform::Install(this);
    }
    ~InstalledPlatform() override {
        if (&GamePlatform::Installed() == this) GamePlatform::Install(nullptr);
    }
    InstalledPlatform(const InstalledPlatform&) = delete;
    InstalledPlatform& operator=(const InstalledPlatform&) = delete;
};

template <class Presentation>
class InstalledPresentation : public Presentation {
public:
    template <class... Args>
    explicit InstalledPresentation(Args&&... args) : Presentation(std::forward<Args>(args)...) {
        GamePresentation::Install(this);
    }
    ~InstalledPresentation() override {
        if (&GamePresentation::Installed() == this) GamePresentation::Install(nullptr);
    }
    InstalledPresentation(const InstalledPresentation&) = delete;
    InstalledPresentation& operator=(const InstalledPresentation&) = delete;
};

}  // namespace testsupport
