#!/usr/bin/env bash
# Usage: signal_check.sh GAME DATA_DIR SIGNAL
# Starts a headless run far longer than the test, sends SIGNAL once the game says it is running, and
# fails unless the run ended through the game's quit: exit status 0 and the store closed after its
# final save (a clean close of the store removes its write-ahead log; a killed run leaves it).
set -u
game=$1 data=$2 signal=$3
rm -rf "$data"
coproc RUN { exec "$game" --headless --ticks 1000000000 --data-dir "$data" 2>&1; }
pid=$RUN_PID
out=${RUN[0]}
started=0
while IFS= read -r -t 60 line <&"$out"; do
    echo "$line"
    if [[ $line == *"app: running"* ]]; then
        started=1
        break
    fi
done
if ((!started)); then
    echo "FAIL: the game never said it was running"
    kill -KILL "$pid" 2>/dev/null
    exit 1
fi
kill -s "$signal" "$pid"
while IFS= read -r line <&"$out"; do
    echo "$line"
done
wait "$pid"
code=$?
fail=0
if ((code != 0)); then
    echo "FAIL: exit status $code after $signal"
    fail=1
fi
if [[ ! -f $data/keyvalue.db ]]; then
    echo "FAIL: no store in $data"
    fail=1
elif [[ -e $data/keyvalue.db-wal ]]; then
    echo "FAIL: the store was not closed (its write-ahead log is still there)"
    fail=1
fi
exit $fail
