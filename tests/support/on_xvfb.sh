#!/usr/bin/env bash
# Usage: on_xvfb.sh STATE_DIR COMMAND...
# Runs COMMAND on the shared Xvfb server of xvfb_server.sh. Listing a test binary's cases needs no display.
set -euo pipefail
state=$1
shift
for arg in "$@"; do
    [[ $arg == --gtest_list_tests ]] && exec "$@"
done
if [[ ! -s $state/display ]]; then
    echo "no shared Xvfb server is running (the test Xvfb.Start starts it)"
    exit 1
fi
DISPLAY=:$(cat "$state/display")
export DISPLAY
exec "$@"
