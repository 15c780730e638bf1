#!/usr/bin/env bash
# Instructions per race frame of the whole-race benchmark, exact under Callgrind: the benchmark
# collects only its race frames. Usage: tools/race_instructions.sh [build/release]
build=${1:-build/release}
source "$(dirname "$0")/callgrind_bench.sh"
callgrind_bench race "$build/bench/bench_whole_race"
frames=$(grep -o 'in [0-9]* frames' "$out/race.txt" | awk '{s += $2} END {print s}')
grep "race of" "$out/race.txt"
awk -v i="$instructions" -v f="$frames" 'BEGIN {printf "%.0f instructions in %d race frames: %.0f a frame\n", i, f, i / f}'
