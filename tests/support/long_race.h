#pragma once
// One long race of the game as a player runs it, headless: the game booted as main boots it (an
// in-memory store, null audio, the null renderer that makes no draw lists, a fixed local clock and
// language), a long normal level (about 70 s) with the player and nine rivals (the level's list
// lengthened from the packaged riders), played by the race driver's finger from its first press to
// the finish in frames of one 0.02 s fixed step. Shared by the whole-race benchmark and the test that
// holds its finish fingerprint, so both play the very same race. On another frame pattern (a window's
// clock) the race is played from the press on in frames of that pattern: the same level and racers,
// another race.
//
// Everything the set-up changes lives in process-wide singletons and tables; the destructor puts the
// process back as it found it, so a second LongRace is the same race again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/application_platform.h"
#include "data/state/local_clock.h"
#include "data/state/time_base.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"
#include "results/results_presentation.h"
#include "support/frame_pattern.h"
#include "support/installed_seams.h"
#include "support/race_driver.h"

class GameScene;

namespace testsupport {

class LongRace {
public:
    static constexpr double kFrame = 0.02;
    static constexpr uint64_t kSeed = 7;
    static constexpr size_t kRivals = 9;
    // The campaign's level 1028: 1,550 m of the third theme with crossing cars, walkers and obstacles.
    static constexpr int kPlayTimes = 27;
    // How the race ends, every racer on every frame summed in (Fingerprint). A change that means to
    // change the race writes the new fingerprint here on purpose; one that only makes it cheaper leaves it.
    static constexpr const char* kFinish =
        "frame 3460 host -0.977021039 -0.0242540967 1551.00781 rank 0 hp 150 kills 0; "
        "all x -6453.33657067288 z 21595856.670698836 hp 4138235";
    // That finish's race time, in seconds: its frames of one step.
    static constexpr double kFinishTime = 3460 * kFrame;
    // Start-up and the race together may take this much game time at most.
    static constexpr int kStartupFrames = 60 * 50;
    static constexpr int kRaceFrames = 300 * 50;
    static constexpr double kRaceSeconds = kRaceFrames * kFrame;

    // The home page's daily rules read this day, whatever day the machine has.
    class FixedClock : public LocalClock {
    public:
        int64_t NowTicks() const override { return time_base::TicksOf(2026, 6, 10, 12, 0, 0); }
    };

    // Boots the game and enters the level; `error` says what went wrong, if anything did. The sound
    // goes to `audio`, else to the null backend as in any headless run. The race's frames follow
    // `pattern`.
    explicit LongRace(std::unique_ptr<engine::AudioBackend> audio = nullptr,
                      FramePattern pattern = FramePattern::stepped);
    ~LongRace();
    LongRace(const LongRace&) = delete;
    LongRace& operator=(const LongRace&) = delete;

    // Answers the home page's popups, counts the racers and presses to start; false (with `error`)
    // when the race cannot start as it should.
    bool Start();

    // One frame of the race: the finger, then the engine. False once the race is over or broken
    // (`error` says which when it is broken).
    bool Frame();

    // The race from the first press to the finish; its number of frames, 0 when it never finished.
    int Run();

    // What the finish looks like, exact to the bit: the frame, the player's position, rank, HP and
    // kills, and sums over every racer on every frame. Any change to how the race plays changes it.
    std::string Fingerprint() const;

    // Seconds since the press that started the race, on the race's own (scaled) clock.
    double raceTime() const;

    static bool InGameScene();
    template <class Fn>
    bool Until(Fn done, int n) {
        for (int i = 0; i < n && !done(); ++i)
            e.Step(kFrame);
        return done();
    }

    // As main installs them, for the race's whole life (after the engine is gone).
    InstalledPlatform<ApplicationPlatform> platform;
    InstalledPresentation<ResultsPresentation> presentation;
    engine::Engine e;
    GameScene* scene = nullptr;
    size_t racers = 0;
    int frames = 0;
    bool finished = false;
    std::string error;
    // How far behind the player the rival furthest back rode: the map drops what lies 25 m behind the
    // player, whoever still rides on it.
    float rivalBehind = 0.f;

private:
    FixedClock clock_;
    FrameClock pace_;
    RaceDriver driver_{e};
    double startedAt_ = 0;
    double sumX_ = 0, sumZ_ = 0;
    long long sumHP_ = 0;
};

}  // namespace testsupport
