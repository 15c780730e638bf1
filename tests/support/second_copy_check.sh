#!/usr/bin/env bash
# Usage: second_copy_check.sh GAME DATA_DIR
# Two real copies of the game on one data folder: while the first runs, a second start on the folder
# must say so and stop (status 3) before it touches the store; the first goes on and quits cleanly,
# and once it is gone the folder is free for the next start.
set -u
game=$1 data=$2
rm -rf "$data"
coproc FIRST { exec "$game" --headless --ticks 1000000000 --data-dir "$data" 2>&1; }
pid=$FIRST_PID
out=${FIRST[0]}
started=0
while IFS= read -r -t 60 line <&"$out"; do
    echo "first: $line"
    if [[ $line == *"app: running"* ]]; then
        started=1
        break
    fi
done
if ((!started)); then
    echo "FAIL: the first copy never said it was running"
    kill -KILL "$pid" 2>/dev/null
    exit 1
fi
fail=0
second=$("$game" --headless --ticks 30 --data-dir "$data" 2>&1)
code=$?
echo "$second" | sed 's/^/second: /'
if ((code != 3)); then
    echo "FAIL: the second copy exited with $code, not 3"
    fail=1
fi
if [[ $second != *"is in use: another copy of the game is using it (process $pid)"* ]]; then
    echo "FAIL: the second copy did not name the first one"
    fail=1
fi
if [[ $second == *"data folder:"* ]]; then
    echo "FAIL: the second copy opened the data folder's stores"
    fail=1
fi
kill -TERM "$pid"
while IFS= read -r line <&"$out"; do
    echo "first: $line"
done
wait "$pid"
code=$?
if ((code != 0)); then
    echo "FAIL: the first copy exited with $code after SIGTERM"
    fail=1
fi
third=$("$game" --headless --ticks 5 --data-dir "$data" 2>&1)
code=$?
echo "$third" | sed 's/^/third: /'
if ((code != 0)); then
    echo "FAIL: a start after the first copy ended exited with $code"
    fail=1
fi
exit $fail
