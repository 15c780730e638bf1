#!/usr/bin/env bash
# Instructions per race frame of the whole-race benchmark, exact under Callgrind: the benchmark
# collects only its race frames. Usage: tools/race_instructions.sh [build/release]
set -euo pipefail
build=${1:-build/release}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.out" \
  "$build/bench/bench_whole_race" >"$out/bench.txt" 2>&1 || { cat "$out/bench.txt"; exit 1; }
if grep -q "ERROR OCCURRED" "$out/bench.txt"; then cat "$out/bench.txt"; exit 1; fi
frames=$(grep -o 'in [0-9]* frames' "$out/bench.txt" | awk '{s += $2} END {print s}')
instructions=$(awk '/^summary:/ {print $2}' "$out/cg.out")
grep "race of" "$out/bench.txt"
awk -v i="$instructions" -v f="$frames" 'BEGIN {printf "%.0f instructions in %d race frames: %.0f a frame\n", i, f, i / f}'
