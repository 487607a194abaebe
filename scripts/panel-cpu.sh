#!/bin/sh
# What the converter's front panel costs: two converters receive the demo
# picture at real speed on a virtual display, one with --panel and one
# without, and their processor time over the same stretch is compared.
# Usage: scripts/panel-cpu.sh [SECONDS] (default 60; the picture lasts 115)
set -eu
cd "$(dirname "$0")/.."
. ./scripts/display.sh
seconds=${1:-60}
kt9modem=${PELMAR_BUILD_DIR:-build}/kt9modem
work=$(mktemp -d "${TMPDIR:-/tmp}/panel-cpu.XXXXXX")
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    stop_display
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_display || { echo "panel-cpu: no virtual display" >&2; exit 1; }

# serve NAME [options…]: a converter and, as its program, socat sending the
# initialisation and a receive start and reading what comes.
serve() {
    name=$1; shift
    "$kt9modem" serve --link "$work/$name" --demo "$@" >"$work/$name.log" 2>&1 &
    echo $! >"$work/$name.pid"
    pids="$pids $!"
    n=0
    until [ -e "$work/$name" ]; do
        n=$((n + 1)); [ "$n" -lt 100 ] || { echo "panel-cpu: $name did not start" >&2; exit 1; }
        sleep 0.1
    done
    (printf '\377\013'; sleep 0.1; printf '\377\002'; sleep 0.1; printf '\377\001'; sleep $((seconds + 10))) \
        | socat - "$work/$name,raw,echo=0" >/dev/null &
    pids="$pids $!"
}
serve panel --panel
serve plain

# Processor time so far in clock ticks: of a converter by name, of a process by id.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
converter_ticks() { ticks "$(cat "$work/$1.pid")"; }
sleep 3   # past the start: the picture is on air
p0=$(converter_ticks panel); q0=$(converter_ticks plain); x0=$(ticks "$display_pid")
sleep "$seconds"
p1=$(converter_ticks panel); q1=$(converter_ticks plain); x1=$(ticks "$display_pid")
hz=$(getconf CLK_TCK)
awk -v s="$seconds" -v hz="$hz" -v p=$((p1 - p0)) -v q=$((q1 - q0)) -v x=$((x1 - x0)) 'BEGIN {
    printf "over %d s of a reception at real speed, share of one core:\n", s
    printf "  kt9modem serve --panel   %5.2f %%\n", 100 * p / hz / s
    printf "  kt9modem serve           %5.2f %%\n", 100 * q / hz / s
    printf "  the panel                %5.2f %%  (the difference)\n", 100 * (p - q) / hz / s
    printf "  the X server drawing it  %5.2f %%\n", 100 * x / hz / s
}'
