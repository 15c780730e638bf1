#!/usr/bin/env bash
# Instructions per second of audio of the mix limiter's benchmark, exact under Callgrind: the benchmark
# collects only its limiting. Usage: tools/mix_instructions.sh [build/release]
build=${1:-build/release}
source "$(dirname "$0")/callgrind_bench.sh"
callgrind_bench mix "$build/bench/bench_mix_limiter"
seconds=$(grep -o 'limited [0-9.]* s' "$out/mix.txt" | awk '{s += $2} END {print s}')
awk -v i="$instructions" -v s="$seconds" \
  'BEGIN {printf "%.0f instructions in %.2f s of 44.1 kHz stereo: %.2f M a second of audio\n", i, s, i / s / 1e6}'
