#!/bin/sh
# Soak run: many pictures received in a row in multi-window mode from the
# software converter's demo at high speed, on a virtual display and driven by
# keys as an operator would. After every 20 pictures: reception off,
# "Alle löschen", reception on. Prints the program's resident memory after
# the first picture, after every round and after the last one; the figures
# are for a person to judge, nothing here passes or fails on them.
#   scripts/soak.sh [PICTURES] [SPEED]     200 pictures at speed 16 unless given
# Takes the programs from PELMAR_BUILD_DIR (default: build). Not part of ./test.sh.
set -eu
cd "$(dirname "$0")/.."
. ./scripts/converter.sh
. ./scripts/display.sh

pictures=${1:-200}
speed=${2:-16}
round=20
bin=$(cd "${PELMAR_BUILD_DIR:-build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pelmar-soak.XXXXXX")
mkdir -p "$work/session"
failure_shot=${TMPDIR:-/tmp}/pelmar-soak-failure.png

pelmar_pid=""
cleanup() {
    [ -z "$pelmar_pid" ] || kill "$pelmar_pid" 2>/dev/null || true
    stop_converter
    stop_display
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
    echo "soak: $*" >&2
    [ -z "$converter_dir" ] || { echo "soak: converter log:" >&2; tail -20 "$converter_dir/kt9modem.log" >&2; }
    [ ! -s "$work/pelmar.log" ] || { echo "soak: program log:" >&2; tail -20 "$work/pelmar.log" >&2; }
    if [ -n "${DISPLAY:-}" ] && import -display "$DISPLAY" -window root "$failure_shot" 2>/dev/null; then
        echo "soak: the screen at the failure: $failure_shot" >&2
    fi
    exit 1
}

# wait_for <seconds> <what> <command…>: polls the command until it succeeds.
wait_for() {
    limit=$(( $1 * 10 )); what=$2; shift 2
    n=0
    until "$@" >/dev/null 2>&1; do
        kill -0 "$pelmar_pid" 2>/dev/null || fail "the program ended while waiting for $what"
        n=$((n + 1))
        [ "$n" -lt "$limit" ] || fail "timed out waiting for $what"
        sleep 0.1
    done
}
pictures_ended() { grep -c "picture end" "$converter_dir/kt9modem.log" || true; }
at_least_ended() { [ "$(pictures_ended)" -ge "$1" ]; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pelmar_pid/status"; }
report() { echo "soak: after picture $1: resident memory $(rss_kb) kB, converter says $(pictures_ended) pictures ended"; }
keys() {
    xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers "$@"
    sleep 0.5
}

# The settings file (374 bytes, little-endian): port COM1, call sign DL0SOAK,
# multi-window on, normal window size, the program's banner, grey shadow.
zeros() { head -c "$1" /dev/zero; }
banner="Pelmar 3.0 - SSTV mit dem KT9"
{
    zeros 4; printf '\144\000'
    printf '\007DL0SOAK'; zeros 8
    zeros 81
    printf '\000\001\144\000\000\000\000'
    printf '\035%s' "$banner"; zeros $((255 - ${#banner}))
    printf '\200\200\200\000'; zeros 4
} >"$work/session/PELMAR.KT9"
[ "$(wc -c <"$work/session/PELMAR.KT9")" -eq 374 ] || fail "the settings record is not 374 bytes"

start_display || fail "the virtual display or its window manager did not start"

start_converter --demo --speed "$speed" -v
(cd "$work/session" && exec "$bin/pelmar") >"$work/pelmar.log" 2>&1 &
pelmar_pid=$!

wait_for 20 "the start-up dialog" xdotool search --onlyvisible --name '^Setup'
setup=$(xdotool search --onlyvisible --name '^Setup' | head -1)
xdotool windowfocus --sync "$setup"
xdotool key --clearmodifiers Return
wait_for 20 "the main window" xdotool search --onlyvisible --name 'Pelmar 3.0'
main=$(xdotool search --onlyvisible --name 'Pelmar 3.0' | head -1)
echo "soak: $pictures pictures at speed $speed, reception on in multi-window mode"

# One picture of Martin 1 takes about 114 s of air time, plus the demo's pause.
per_picture=$(( 300 / speed + 60 ))
received=0
first_rss=""
first_full_rss=""    # after the first round, its windows still open
first_clear_rss=""   # after the first clearing, one window open
clear_rss=""
while [ "$received" -lt "$pictures" ]; do
    wait_for "$per_picture" "picture $((received + 1))" at_least_ended $((received + 1))
    received=$((received + 1))
    if [ "$received" -eq 1 ]; then
        sleep 1
        first_rss=$(rss_kb)
        report 1
    fi
    if [ $((received % round)) -eq 0 ] && [ "$received" -lt "$pictures" ]; then
        report "$received"
        [ -n "$first_full_rss" ] || first_full_rss=$(rss_kb)
        keys F4                 # reception off
        keys alt+f a Return     # Fenster / Alle löschen (a also picks Arbeitsfenster)
        # A refusal would show its message box; answer it and go on.
        if xdotool search --onlyvisible --name '^Information$' >/dev/null 2>&1; then
            echo "soak: \"Alle löschen\" was refused after picture $received" >&2
            keys Return
        fi
        keys F4                 # reception on, in a new window
        sleep 1
        clear_rss=$(rss_kb)
        [ -n "$first_clear_rss" ] || first_clear_rss=$clear_rss
        echo "soak: after clearing: resident memory $clear_rss kB with one window"
        # The picture cut by the stop, if any, does not count; go on from what the converter says.
        received=$(pictures_ended)
    fi
done
sleep 1
last_rss=$(rss_kb)
report "$received"
echo "soak: resident memory after the first picture ${first_rss} kB, after the last ${last_rss} kB, difference $((last_rss - first_rss)) kB"
# Every round ends with its windows open; the first round's end is the fair comparison.
if [ -n "$first_full_rss" ]; then
    echo "soak: after the first round ${first_full_rss} kB, after the last ${last_rss} kB, difference $((last_rss - first_full_rss)) kB"
    echo "soak: after the first clearing ${first_clear_rss} kB, after the last ${clear_rss} kB, difference $((clear_rss - first_clear_rss)) kB"
fi

keys F4
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+F4
n=0
while kill -0 "$pelmar_pid" 2>/dev/null; do
    n=$((n + 1)); [ "$n" -lt 200 ] || fail "the program did not quit"
    sleep 0.1
done
wait "$pelmar_pid" || fail "the program ended with an error"
pelmar_pid=""
echo "soak: the program quit in order"
