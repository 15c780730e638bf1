#!/usr/bin/env bash
# Instructions per second of audio of the mix limiter's benchmark, exact under Callgrind: the benchmark
# collects only its limiting. Usage: tools/mix_instructions.sh [build/release]
set -euo pipefail
build=${1:-build/release}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg.out" \
  "$build/bench/bench_mix_limiter" >"$out/bench.txt" 2>&1 || { cat "$out/bench.txt"; exit 1; }
if grep -q "ERROR OCCURRED" "$out/bench.txt"; then cat "$out/bench.txt"; exit 1; fi
seconds=$(grep -o 'limited [0-9.]* s' "$out/bench.txt" | awk '{s += $2} END {print s}')
instructions=$(awk '/^summary:/ {print $2}' "$out/cg.out")
awk -v i="$instructions" -v s="$seconds" \
  'BEGIN {printf "%.0f instructions in %.2f s of 44.1 kHz stereo: %.2f M a second of audio\n", i, s, i / s / 1e6}'
