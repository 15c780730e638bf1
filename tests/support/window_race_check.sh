#!/usr/bin/env bash
# Usage: window_race_check.sh GAME DATA_DIR OUT_DIR [--keep-data]   (inside its own X server: xvfb-run -a)
# Plays a first-level race in the game's window as a player does, with the X pointer: a click on the
# free area of the home page, then drags left and right with a lift now and then, until the race ends
# at the finish or in a death. It waits on the game's log lines and takes three screenshots of the X
# screen: OUT_DIR/window_home.png, window_race.png and window_end.png. It says which end the race
# came to, and fails when a line never comes, the game logs an error, a screenshot is missing or
# blank, or two of them are the same; exit status 77 (a skip) when the game gets no OpenGL window here.
# DATA_DIR starts empty unless --keep-data keeps what it holds (the soak's store of a later level).
set -u
game=$1 data=$2 out=$3 keep=${4:-}
for tool in xdotool import identify compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: no $tool (tools/install-deps.sh installs it)"
        exit 77
    fi
done
[[ $keep == --keep-data ]] || rm -rf "$data"
mkdir -p "$data" "$out"
log=$out/window_race.log
home=$out/window_home.png race=$out/window_race.png end=$out/window_end.png
rm -f "$log" "$home" "$race" "$end"
# A machine under test has no sound card: SDL's silent driver stands in, so the mixer opens and any
# error line the game logs is a fault of the game.
SDL_AUDIODRIVER=dummy "$game" --data-dir "$data" >"$log" 2>&1 &
pid=$!
stop() {
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
fail() {
    echo "FAIL: $*"
    echo "--- the game's log ---"
    tail -n 60 "$log"
    stop
    exit 1
}
# Waits up to $2 seconds for a log line holding $1; 0 when it came.
await() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        grep -qF -- "$1" "$log" 2>/dev/null && return 0
        if ! kill -0 "$pid" 2>/dev/null; then return 1; fi
        sleep 0.1
    done
    return 1
}
shoot() {
    import -window root "$1" || fail "no screenshot $1"
}
spread() {
    identify -format '%[fx:standard_deviation]' "$1"
}
# A loaded machine draws its first frames late: the screen is taken again until it shows something
# (for up to 60 s), so a slow frame is no blank picture.
shoot_shown() {
    local i
    for ((i = 0; i < 60; i++)); do
        shoot "$1"
        awk -v s="$(spread "$1")" 'BEGIN { exit !(s < 0.02) }' || return 0
        sleep 1
    done
}

if ! await "'GameScene' shown" 120; then
    if grep -q "no window (" "$log"; then
        echo "SKIP: no OpenGL window here: $(grep -m1 'no window (' "$log")"
        stop
        exit 77
    fi
    fail "the home page never came"
fi
wid=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
[[ -n $wid ]] || fail "no window of the game on the X screen"
eval "$(xdotool getwindowgeometry --shell "$wid")"
# The loading cover fades out over the home page.
sleep 3
shoot_shown "$home"

if [[ $keep == --keep-data ]]; then
    # A later level's home page opens the daily tasks over itself on a run's first visit, once it is
    # ready to (late in a sanitizer build): clicked at the panel's close button, top right, until the
    # race starts (with none open, that click is on the free area).
    for ((i = 0; i < 30; i++)); do
        grep -qF "GameScene: the race starts" "$log" && break
        xdotool mousemove --window "$wid" $((WIDTH * 93 / 100)) $((HEIGHT * 203 / 1000)) click 1
        sleep 2
    done
fi
# The free area: the upper middle of the window, where no button is.
cx=$((WIDTH / 2)) cy=$((HEIGHT * 27 / 100))
xdotool mousemove --window "$wid" "$cx" "$cy" click 1
await "GameScene: the race starts" 10 || fail "the click on the free area did not start the race"
started=$SECONDS
shot_taken=0
x=$cx
dir=1
while ! grep -qF "GameScene: the race ends" "$log"; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended during the race"
    ((SECONDS - started < 240)) || fail "the race did not end in 240 s"
    # One drag across a third of the window and back, then a lift.
    xdotool mousemove --window "$wid" "$x" "$cy" mousedown 1
    for ((step = 0; step < 12; step++)); do
        x=$((x + dir * WIDTH / 36))
        ((x < WIDTH / 6)) && dir=1
        ((x > WIDTH * 5 / 6)) && dir=-1
        xdotool mousemove --window "$wid" "$x" "$cy"
        sleep 0.08
    done
    xdotool mouseup 1
    if ((!shot_taken && SECONDS - started >= 4)); then
        shoot_shown "$race"
        shot_taken=1
    fi
    sleep 0.2
done
((shot_taken)) || shoot_shown "$race"
ending=$(grep -m1 "GameScene: the race ends" "$log")
case $ending in
    *"at the finish"*) echo "the race ended at the finish: $ending" ;;
    *"in a death"*) echo "the race ended in a death: $ending" ;;
    *) fail "the race ended neither at the finish nor in a death: $ending" ;;
esac
# The end's camera and its first panel.
sleep 3
shoot_shown "$end"
stop

fail=0
if grep -q '^\[error\]' "$log"; then
    echo "FAIL: the game logged errors:"
    grep '^\[error\]' "$log" | head -n 20
    fail=1
fi
for f in "$home" "$race" "$end"; do
    if [[ ! -s $f ]]; then
        echo "FAIL: $f is missing"
        fail=1
        continue
    fi
    spread=$(spread "$f")
    if awk -v s="$spread" 'BEGIN { exit !(s < 0.02) }'; then
        echo "FAIL: $f is blank (spread $spread)"
        fail=1
    fi
done
((fail)) && exit 1
pairs=("$home $race" "$race $end" "$home $end")
for pair in "${pairs[@]}"; do
    read -r a b <<<"$pair"
    differ=$(compare -metric AE "$a" "$b" null: 2>&1 | cut -d' ' -f1)
    total=$(identify -format '%[fx:w*h]' "$a")
    if awk -v d="$differ" -v t="$total" 'BEGIN { exit !(d < t / 100) }'; then
        echo "FAIL: $(basename "$a") and $(basename "$b") are the same picture ($differ pixels differ)"
        fail=1
    fi
done
exit $fail
