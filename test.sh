#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Arguments go to ctest
# (for example: ./test.sh -L engine, or ./test.sh -R Scheduler).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release
ctest --test-dir build/release --output-on-failure -j "$(nproc)" "$@"
