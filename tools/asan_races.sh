#!/usr/bin/env bash
# The whole races of the suite under AddressSanitizer and UBSan, on every frame pattern: configures
# build/asan as docs/testing.md says (once), builds test_race and runs the race tests there. Fails on a
# failed race or on any sanitizer report (each stops its test). Arguments go to ctest.
# Usage: tools/asan_races.sh [ctest arguments]      (JOBS=4 unless set: builds and tests at most that wide)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/asan
jobs=${JOBS:-4}
if [[ ! -f $build/CMakeCache.txt ]]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined" \
        "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target test_race
# UBSan only prints and goes on unless told to stop: a report must fail its test.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --test-dir "$build" -R '^((Levels|Clocks|OnceStranded)/WholeRace|LongRace|Frames/LongRaceOnAClock|ReviveRace)[.]' -j "$jobs" --output-on-failure "$@"
