# Sourced by the *_instructions.sh scripts: a benchmark run under Callgrind that collects only what the
# benchmark itself turns on, so the count is its measured work and not its start-up.
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# callgrind_bench NAME COMMAND...: the run's output in $out/NAME.txt and its count in `instructions`; a
# run that fails, or whose benchmark reports an error, prints its output and ends the script.
callgrind_bench() {
  local name=$1
  shift
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$name.out" "$@" \
    >"$out/$name.txt" 2>&1 || { cat "$out/$name.txt"; exit 1; }
  if grep -q "ERROR OCCURRED" "$out/$name.txt"; then cat "$out/$name.txt"; exit 1; fi
  instructions=$(awk '/^summary:/ {print $2}' "$out/$name.out")
}
