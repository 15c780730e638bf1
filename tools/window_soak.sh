#!/usr/bin/env bash
# Usage: tools/window_soak.sh [RACES] [BUILD_DIR]      (RACES 12, BUILD_DIR build/asan by default)
# Plays RACES races of the game's real window, each a fresh run of BUILD_DIR/motocombat in an X server
# of its own (xvfb-run), with the X pointer as the window test plays (tests/support/window_race_check.sh:
# a click on the free area, then drags across the window with lifts, to the finish or a death). The
# races go round the levels of MC_SOAK_LEVELS (the campaign's level numbers, "1 3 5 6 9 12" unless set;
# a level past the first starts from a store whose campaign stands there) and three screens (540x960,
# 540x1170, 720x1280). Built with AddressSanitizer (docs/testing.md), the game stops at the first
# sanitizer report; the soak fails when any race printed one, or a race did not end. One line a race,
# then what it ran: races, minutes of play, levels, reports. The logs stay in OUT (MC_SOAK_OUT,
# build/asan/soak unless set).
set -u
cd "$(dirname "$0")/.."
races=${1:-12}
build=${2:-build/asan}
game=$build/motocombat
out=${MC_SOAK_OUT:-$build/soak}
read -r -a levels <<<"${MC_SOAK_LEVELS:-1 3 5 6 9 12}"
screens=(540x960 540x1170 720x1280)
for tool in xvfb-run sqlite3; do
    command -v "$tool" >/dev/null || { echo "no $tool (tools/install-deps.sh installs it)"; exit 2; }
done
[[ -x $game ]] || { echo "no game at $game: build it first (docs/testing.md)"; exit 2; }
if ! nm -D "$game" 2>/dev/null | grep -q __asan_init && ! ldd "$game" | grep -q libasan; then
    echo "note: $game is not an AddressSanitizer build; the soak only plays"
fi
mkdir -p "$out"
# A report stops the game at once; the leak check at exit is left out (the software OpenGL driver keeps
# a few allocations to the end, as the window test knows).
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

reports=0 failed=0 played=0
started=$SECONDS
declare -A byLevel=()
for ((i = 0; i < races; i++)); do
    level=${levels[i % ${#levels[@]}]}
    screen=${screens[i % ${#screens[@]}]}
    run=$out/race_$((i + 1))
    rm -rf "$run"
    mkdir -p "$run/data"
    if ((level > 1)); then
        sqlite3 "$run/data/keyvalue.db" \
            "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);
             INSERT INTO kv VALUES ('gamePlayTimes', 0, $((level - 1)));"
    fi
    from=$SECONDS
    xvfb-run -a -s "-screen 0 ${screen}x24" \
        bash tests/support/window_race_check.sh "$game" "$run/data" "$run" --keep-data >"$run/check.txt" 2>&1
    status=$?
    seconds=$((SECONDS - from))
    found=$(grep -cE "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior)Sanitizer" \
        "$run/window_race.log" "$run/check.txt" 2>/dev/null | awk -F: '{s += $NF} END {print s + 0}')
    ending=$(grep -m1 -o "the race ended [a-z ]*" "$run/check.txt")
    line="race $((i + 1)): level $level on $screen, ${seconds}s"
    if ((found > 0)); then
        reports=$((reports + 1))
        echo "$line: SANITIZER REPORT (see $run/window_race.log)"
        grep -m3 -E "ERROR: AddressSanitizer|runtime error:|^    #[0-3] " "$run/window_race.log"
    elif ((status == 77)); then
        echo "$line: skipped ($(grep -m1 SKIP "$run/check.txt"))"
        continue
    elif [[ -z $ending ]]; then
        failed=$((failed + 1))
        echo "$line: FAILED: $(grep -m1 FAIL "$run/check.txt")"
    else
        ((status == 0)) || ending+=" (the window test failed after it: $(grep -m1 FAIL "$run/check.txt"))"
        echo "$line: $ending"
    fi
    played=$((played + 1))
    byLevel[$level]=$((${byLevel[$level]:-0} + 1))
done
summary=""
for level in "${!byLevel[@]}"; do summary+=" $level:${byLevel[$level]}"; done
echo "soak: $played races in $(((SECONDS - started + 30) / 60)) minutes on $game; races by level:$summary;" \
    "$reports with a sanitizer report, $failed that did not end"
((reports == 0 && failed == 0))
