#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Arguments go to ctest
# (for example: ./test.sh -L engine, or ./test.sh -R Scheduler).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)" "$@"
