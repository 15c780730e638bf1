#!/usr/bin/env bash
# Instructions a pixel of the pictures' benchmark, exact under Callgrind: the benchmark collects only
# its decodes. The engine's reader, then libpng's own from memory, over every packaged PNG.
# Usage: tools/picture_instructions.sh [build/release]
build=${1:-build/release}
source "$(dirname "$0")/callgrind_bench.sh"
declare -A per_pixel
for run in reader:BM_PackagedPngsThroughTheReader libpng:BM_PackagedPngsThroughLibpngFromMemory; do
  name=${run%%:*}
  callgrind_bench "$name" "$build/bench/bench_picture_decode" --benchmark_filter="${run#*:}" \
    --benchmark_min_time=0.000001
  pixels=$(grep -o '[0-9]* pixels decoded' "$out/$name.txt" | awk '{s += $1} END {print s}')
  grep -m1 "pixels hash" "$out/$name.txt"
  per_pixel[$name]=$(awk -v i="$instructions" -v p="$pixels" 'BEGIN {printf "%.2f", i / p}')
  awk -v n="$name" -v i="$instructions" -v p="$pixels" \
    'BEGIN {printf "%s: %.0f instructions for %d pixels: %.2f a pixel\n", n, i, p, i / p}'
done
awk -v r="${per_pixel[reader]}" -v l="${per_pixel[libpng]}" 'BEGIN {printf "the reader costs %.3f times libpng\n", r / l}'
