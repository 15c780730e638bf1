#!/usr/bin/env bash
# Installs what is missing, builds Release and runs the game. Arguments go to the game.
# With no display the game makes a short headless run and logs what it did.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target motocombat
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  echo "run.sh: no display found, making a short headless run"
  exec build/release/motocombat --headless --ticks 600
fi
exec build/release/motocombat "$@"
