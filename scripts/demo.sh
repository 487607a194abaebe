#!/bin/sh
# The guided demo for a machine without a display: the program and the
# software converter on a virtual display, driven by keys as an operator
# would, with the converter's front panel beside it. It confirms the start-up
# dialog, lets one whole picture arrive, transmits it back, saves a screenshot
# and the received picture under demo-output/, quits the program in order and
# says where the files are.
# Nothing waits for a person; every step has a time limit.
# PELMAR_DEMO_SPEED (default 4) is how much faster than real time the air
# runs; PELMAR_DEMO_OUTPUT names another directory for the results, which
# must be empty or not exist yet.
set -eu
cd "$(dirname "$0")/.."
. ./scripts/converter.sh
. ./scripts/display.sh

speed=${PELMAR_DEMO_SPEED:-4}
bin=$(cd "${PELMAR_BUILD_DIR:-build}" && pwd)
if [ -n "${PELMAR_DEMO_OUTPUT:-}" ]; then
    out=$PELMAR_DEMO_OUTPUT
    if [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then
        echo "demo: $out is not empty; give an empty or new directory" >&2
        exit 2
    fi
else
    out=$(pwd)/demo-output
    rm -rf "$out"
fi
mkdir -p "$out/session"
out=$(cd "$out" && pwd)

pelmar_pid=""
cleanup() {
    [ -z "$pelmar_pid" ] || kill "$pelmar_pid" 2>/dev/null || true
    stop_converter
    stop_display
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "demo: $*" >&2
    if [ -n "$converter_dir" ] && [ -f "$converter_dir/kt9modem.log" ]; then
        echo "demo: converter log:" >&2
        tail -20 "$converter_dir/kt9modem.log" >&2
    fi
    [ ! -s "$out/pelmar.log" ] || { echo "demo: program output:" >&2; tail -20 "$out/pelmar.log" >&2; }
    exit 1
}

# wait_for <seconds> <what> <command…>: polls the command until it succeeds.
wait_for() {
    limit=$(( $1 * 10 )); what=$2; shift 2
    n=0
    until "$@" >/dev/null 2>&1; do
        n=$((n + 1))
        [ "$n" -lt "$limit" ] || fail "timed out waiting for $what"
        sleep 0.1
    done
}
converter_said() { grep -q "$1" "$converter_dir/kt9modem.log"; }
window() { xdotool search --onlyvisible --name "^$1\$" | head -1; }
shown() { [ -n "$(window "$1")" ]; }
gone() { [ -z "$(window "$1")" ]; }
main_keys() {
    xdotool windowfocus --sync "$main"
    for key in "$@"; do xdotool key --clearmodifiers "$key"; sleep 0.2; done
}

start_display || fail "the virtual display or its window manager did not start"

start_converter --demo --speed "$speed" --tx-wav "$out/transmitted" --fsk-id-from "$out/session/PELMAR.KT9" -v

echo "demo: starting the program on the virtual display $DISPLAY"
(cd "$out/session" && exec "$bin/pelmar") >"$out/pelmar.log" 2>&1 &
pelmar_pid=$!

# A fresh start directory has no settings file yet: the program says so first.
wait_for 20 "the start-up dialog" sh -c 'xdotool search --onlyvisible --name "^(Information|Setup)\$"'
if shown Information; then
    xdotool windowfocus --sync "$(window Information)" key --clearmodifiers Return
    wait_for 10 "the settings message to close" gone Information
fi
wait_for 20 "the start-up dialog" shown Setup
setup=$(window Setup)
# The call sign edit lies under the label "Rufzeichen"; Return presses OK.
xdotool mousemove --sync --window "$setup" 229 139 click 1
xdotool windowfocus --sync "$setup" key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 20 "DL0DEMO"
xdotool key --clearmodifiers Return
wait_for 20 "the start-up dialog to close" gone Setup
main=$(window " Pelmar 3.0 - KT9  by Tolvek electronic")
[ -n "$main" ] || fail "no main window"
# The converter's front panel beside the program's picture windows.
panel=$(window KT9)
[ -n "$panel" ] || fail "no front panel of the converter"
xdotool windowmove --sync "$panel" 760 80
echo "demo: start-up confirmed (call sign DL0DEMO); reception is on"

wait_for 30 "the demo picture to start" converter_said "picture start"
echo "demo: a picture is arriving ($(grep -o 'picture start in [^(]*[^ (]' "$converter_dir/kt9modem.log" | head -1))"
wait_for 300 "the demo picture to end" converter_said "picture end"
sleep 1.5
# The next picture goes to a new window; reception off there, and
# "&Nächstes" (Alt+F, N) brings back the window with the finished picture.
main_keys F4 alt+f n
echo "demo: the picture has arrived; transmitting it back (F5)"
main_keys F5
wait_for 20 "the transmission to start" converter_said "transmission started"
sleep 5
xdotool windowraise "$panel"
sleep 0.5
import -display "$DISPLAY" -window root "$out/screenshot.png"
wait_for 300 "the transmission to end" converter_said "transmission complete"
sleep 1

echo "demo: saving the received picture (Strg+S)"
main_keys ctrl+s
wait_for 20 "the save dialog" shown 'Speichern unter\.\.\.\.\.'
xdotool windowfocus --sync "$(window 'Speichern unter\.\.\.\.\.')"
xdotool type --delay 10 "$out/received.bmp"
xdotool key --clearmodifiers Return
wait_for 20 "the saved picture" test -s "$out/received.bmp"
wait_for 10 "the save dialog to close" gone 'Speichern unter\.\.\.\.\.'

echo "demo: quitting in order"
main_keys alt+F4
n=0
while kill -0 "$pelmar_pid" 2>/dev/null; do
    n=$((n + 1)); [ "$n" -lt 200 ] || fail "the program did not quit"
    sleep 0.1
done
status=0
wait "$pelmar_pid" || status=$?
pelmar_pid=""
[ "$status" -eq 0 ] || fail "the program ended with code $status"
wait_for 10 "the converter to see the shutdown" converter_said "shut the box down"
cp "$converter_dir/kt9modem.log" "$out/kt9modem.log"

echo "demo: done. Files in $out:"
ls -1 "$out" | sed 's/^/  /'
echo "  screenshot.png  the program while it transmits the received picture, and the"
echo "                  converter's front panel beside it"
echo "  received.bmp    the picture as it arrived"
echo "  session/        the program's start directory (its settings file PELMAR.KT9)"
