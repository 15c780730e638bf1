#!/usr/bin/env bash
# Usage: xvfb_server.sh start STATE_DIR SCREEN | xvfb_server.sh stop STATE_DIR
# The one Xvfb server the picture tests share, started by the test fixture's first test and stopped by its
# last; one server for all of them is cheaper than one per test. Its display number goes to
# STATE_DIR/display, where on_xvfb.sh finds it. Should ctest die before the stop, the server stops by
# itself once ctest is gone.
set -euo pipefail
what=$1 state=$2
stop() {
    if [[ -s $state/pid ]]; then
        kill "$(cat "$state/pid")" 2>/dev/null || true
    fi
    rm -f "$state/pid" "$state/display"
}
case $what in
start)
    screen=$3
    mkdir -p "$state"
    stop
    rm -f "$state/ready"
    mkfifo "$state/ready"
    # Its own session and no handle of ours, so ctest does not wait on it as part of this test.
    setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp </dev/null >"$state/log" 2>&1 3>"$state/ready" &
    server=$!
    display=
    read -r -t 60 display <"$state/ready" || true
    rm -f "$state/ready"
    if [[ -z $display ]]; then
        kill "$server" 2>/dev/null || true
        echo "Xvfb did not start:"
        cat "$state/log"
        exit 1
    fi
    echo "$server" >"$state/pid"
    echo "$display" >"$state/display"
    # The janitor: gone with ctest (this test's parent), the server goes too.
    parent=$PPID
    setsid bash -c "while kill -0 $parent 2>/dev/null && kill -0 $server 2>/dev/null; do sleep 2; done
                    kill $server 2>/dev/null" </dev/null >/dev/null 2>&1 &
    echo "Xvfb on :$display ($screen)"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start STATE_DIR SCREEN | stop STATE_DIR"
    exit 2
    ;;
esac
